/*
 * Backs the profile tab: builds the picker lists, passes on the place and voice rate from the
 * state, and runs two coroutines, one to translate and speak a sample, one to export the history.
 * Both are static and hold QPointers, because the objects they use can go away during the wait,
 * and they test them again after it. m_exporting spans the whole export and keeps a second from
 * starting.
 */
#include "profileviewmodel.h"

#include "appstate.h"
#include "brotelaapi.h"
#include "historyexport.h"
#include "records.h"
#include "services.h"
#include "speechservice.h"

#include <QCoroFuture>
#include <QStandardPaths>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

ProfileViewModel::ProfileViewModel(QObject *parent)
    : ScreenViewModel(Speech::Own, parent)
{
}

void ProfileViewModel::stateAttached()
{
    if (m_state) {
        connect(m_state, &AppState::displayPlaceChanged, this, &ProfileViewModel::placeLineChanged);
        connect(m_state, &AppState::displayDetailChanged, this, &ProfileViewModel::placeLineChanged);
        connect(m_state, &AppState::voiceRateChanged, this, &ProfileViewModel::voiceRateChanged);
    }
    // Also sent without a state, so that the screen falls back to an empty line and the lowest
    // rate.
    emit placeLineChanged();
    emit voiceRateChanged();
}

namespace {

QVariantMap entry(const QString &text, const QString &value)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
}

} // namespace

QVariantList ProfileViewModel::languageEntries()
{
    QVariantList entries;
    for (const AppLanguage &language : AppLanguage::all())
        entries.append(entry(language.flag + QLatin1Char(' ') + language.name + QStringLiteral(" · ") + language.country,
                             language.code));
    return entries;
}

QVariantList ProfileViewModel::provinceEntries()
{
    QVariantList entries;
    for (const QString &province : AppState::provinces())
        entries.append(entry(province, province));
    return entries;
}

QString ProfileViewModel::placeLine() const
{
    return m_state ? m_state->displayPlace() + QStringLiteral(" · ") + m_state->displayDetail() : QString();
}

double ProfileViewModel::voiceRate() const
{
    // Without a state the slider still gets a value inside its range.
    return m_state ? m_state->voiceRate() : minimumRate();
}

// A rate of 0.8 is stored as 0.65 and 0.2 as 0.35. No signal is sent here; it comes from the
// state's voiceRateChanged.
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
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without being awaited.
    translateThenSpeak(m_state, m_speech.get());
}

QCoro::Task<> ProfileViewModel::translateThenSpeak(QPointer<AppState> state, QPointer<SpeechService> speech)
{
    if (!state)
        co_return;
    const QString translated = co_await BrotelaAPI::translate(voiceSample, state->language());
    // Either object may have been destroyed while the translation was under way; then nothing is
    // spoken.
    if (!state || !speech)
        co_return;
    speech->speak(translated, state->voiceRate(), state->lang().locale);
}

void ProfileViewModel::exportHistory()
{
    if (!m_state || m_exporting)
        return;
    // Set before the work starts, so that a further tap is refused and this text cannot replace
    // the outcome.
    setExportStatus(QStringLiteral("Exportando historial…"), true);
    exportOnWorker(this, m_state->history());
}

// The history comes by value, so the worker writes the list as it was at the tap, whatever the
// state does meanwhile.
QCoro::Task<> ProfileViewModel::exportOnWorker(QPointer<ProfileViewModel> screen, QList<DiagnosisRecord> history)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Named before it is awaited: GCC 12 destroys the temporaries of a co_await expression twice.
    auto writing = QtConcurrent::run(HistoryExport::write, history, documents, QDate::currentDate(),
                                     QTimeZone::systemTimeZone());
    const HistoryExport::Outcome outcome = co_await writing;
    // A screen closed during the export loses only the status text; the writing has already
    // finished.
    if (!screen)
        co_return;
    screen->setExportStatus(outcome.ok() ? QStringLiteral("Historial exportado en Documentos/") + outcome.folderName
                                         : outcome.failure,
                            false);
}

// Both fields change before the one signal they share, so a listener never sees a new text with
// the old flag.
void ProfileViewModel::setExportStatus(const QString &status, bool exporting)
{
    m_exportStatus = status;
    m_exporting = exporting;
    emit exportStatusChanged();
}
