/*
 * Ties the profile screen's controls to the shared app state, which holds the values. Selections
 * travel as positions in lists: a setter turns the position into a language code or province, and
 * a getter finds the position again. The setters emit nothing themselves; stateAttached forwards
 * the state's own change signals. The voice sample is translated first and spoken afterwards, by a
 * coroutine that does not need this object to stay alive.
 */
#include "profileviewmodel.h"

#include "appstate.h"
#include "brotelaapi.h"
#include "records.h"
#include "services.h"
#include "speechservice.h"

#include <algorithm>

void ProfileViewModel::stateAttached()
{
    if (m_state) {
        connect(m_state, &AppState::languageChanged, this, &ProfileViewModel::languageIndexChanged);
        connect(m_state, &AppState::provinceChanged, this, &ProfileViewModel::provinceIndexChanged);
        connect(m_state, &AppState::displayPlaceChanged, this, &ProfileViewModel::placeLineChanged);
        connect(m_state, &AppState::displayDetailChanged, this, &ProfileViewModel::placeLineChanged);
        connect(m_state, &AppState::voiceRateChanged, this, &ProfileViewModel::voiceRateChanged);
    }
    // Sent with or without a state, since the getters then give their fallbacks: -1, an empty line
    // or the minimum rate.
    emit languageIndexChanged();
    emit provinceIndexChanged();
    emit placeLineChanged();
    emit voiceRateChanged();
}

QStringList ProfileViewModel::languageEntries()
{
    QStringList entries;
    for (const AppLanguage &language : AppLanguage::all())
        entries.append(language.flag + QLatin1Char(' ') + language.name + QStringLiteral(" · ") + language.country);
    return entries;
}

int ProfileViewModel::languageIndex() const
{
    if (!m_state)
        return -1;
    const QList<AppLanguage> &all = AppLanguage::all();
    const auto found = std::find_if(all.cbegin(), all.cend(),
                                    [this](const AppLanguage &language) { return language.code == m_state->language(); });
    // A code missing from the list gives -1, just as having no state does.
    return found == all.cend() ? -1 : int(found - all.cbegin());
}

void ProfileViewModel::setLanguageIndex(int index)
{
    // An index such as -1, from a control with nothing selected, leaves the stored language alone.
    if (m_state && index >= 0 && index < AppLanguage::all().size())
        m_state->setLanguage(AppLanguage::all().at(index).code);
}

QStringList ProfileViewModel::provinces()
{
    return AppState::provinces();
}

int ProfileViewModel::provinceIndex() const
{
    return m_state ? int(AppState::provinces().indexOf(m_state->province())) : -1;
}

void ProfileViewModel::setProvinceIndex(int index)
{
    if (m_state && index >= 0 && index < AppState::provinces().size())
        m_state->setProvince(AppState::provinces().at(index));
}

QString ProfileViewModel::placeLine() const
{
    return m_state ? m_state->displayPlace() + QStringLiteral(" · ") + m_state->displayDetail() : QString();
}

double ProfileViewModel::voiceRate() const
{
    return m_state ? m_state->voiceRate() : minimumRate();
}

void ProfileViewModel::setVoiceRate(double rate)
{
    // Whatever a control hands in stays within the slider's range, so its ends store exactly.
    if (m_state)
        m_state->setVoiceRate(std::clamp(rate, minimumRate(), maximumRate()));
}

QStringList ProfileViewModel::crops()
{
    return {
        QStringLiteral("Cacao"), QStringLiteral("Plátano"),    QStringLiteral("Yuca"),
        QStringLiteral("Malanga"), QStringLiteral("Café"), QStringLiteral("Hortalizas"),
    };
}

void ProfileViewModel::tryVoice()
{
    translateThenSpeak(m_state, m_speech.get());
}

// Static, with its pointers held by value in the coroutine, so it touches no member after the
// wait.
QCoro::Task<> ProfileViewModel::translateThenSpeak(QPointer<AppState> state, QPointer<SpeechService> speech)
{
    if (!state)
        co_return;
    const QString translated = co_await BrotelaAPI::translate(voiceSample, state->language());
    // Either object may have been destroyed during the translation, so both are checked again
    // before use.
    if (!state || !speech)
        co_return;
    speech->speak(translated, state->voiceRate(), state->lang().locale);
}
