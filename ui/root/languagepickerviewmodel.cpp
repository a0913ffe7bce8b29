/*
 * Offers the language table as rows for the view, follows the state's language as the selected
 * code, and on a choice updates the state before it emits done.
 */
#include "languagepickerviewmodel.h"

#include "appstate.h"
#include "records.h"

#include <QVariantMap>

LanguagePickerViewModel::LanguagePickerViewModel(QObject *parent)
    : ScreenViewModel(Speech::None, parent)
{
}

void LanguagePickerViewModel::stateAttached()
{
    if (m_state)
        connect(m_state, &AppState::languageChanged, this, &LanguagePickerViewModel::selectedCodeChanged);
    // The selected code depends on which state is attached, so it can change without a
    // languageChanged.
    emit selectedCodeChanged();
}

QVariantList LanguagePickerViewModel::languages()
{
    QVariantList rows;
    for (const AppLanguage &language : AppLanguage::all()) {
        rows.append(QVariantMap{
            {QStringLiteral("code"), language.code},
            {QStringLiteral("name"), language.name},
            {QStringLiteral("country"), language.country},
            {QStringLiteral("flag"), language.flag},
        });
    }
    return rows;
}

QString LanguagePickerViewModel::selectedCode() const
{
    return m_state ? m_state->language() : QString();
}

void LanguagePickerViewModel::choose(const QString &code)
{
    if (m_state)
        m_state->setLanguage(code);
    // Goes out even without a state, when nothing was stored.
    emit done();
}
