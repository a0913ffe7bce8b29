#include "historyviewmodel.h"

#include "appstate.h"
#include "services.h"

namespace {

// Composed form first, so that one accent written two ways compares the same, then the
// locale's lower case (Turkish dotted and dotless i among others).
QString folded(const QString &text, const QLocale &locale)
{
    return locale.toLower(text.normalized(QString::NormalizationForm_C));
}

} // namespace

HistoryViewModel::HistoryViewModel(QObject *parent)
    : ScreenViewModel(Speech::None, parent)
{
}

void HistoryViewModel::stateAttached()
{
    if (m_state)
        connect(m_state, &AppState::historyChanged, this, &HistoryViewModel::refilter);
    refilter();
}

void HistoryViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    refilter();
}

void HistoryViewModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    refilter();
}

void HistoryViewModel::refilter()
{
    const bool wasEmpty = empty();
    m_rows.setRecords(m_state ? filter(m_state->history(), m_query, m_locale) : QList<DiagnosisRecord>());
    if (empty() != wasEmpty)
        emit emptyChanged();
}

QList<DiagnosisRecord> HistoryViewModel::filter(const QList<DiagnosisRecord> &history, const QString &query,
                                                const QLocale &locale)
{
    if (query.isEmpty())
        return history;
    QList<DiagnosisRecord> found;
    for (const DiagnosisRecord &record : history) {
        const Diagnosis &diagnosis = record.diagnosis;
        if (localizedCaseInsensitiveContains(diagnosis.conditionDetected.value_or(QString()), query, locale)
            || localizedCaseInsensitiveContains(diagnosis.cropDetected.value_or(QString()), query, locale))
            found.append(record);
    }
    return found;
}

bool HistoryViewModel::localizedCaseInsensitiveContains(const QString &text, const QString &query,
                                                        const QLocale &locale)
{
    if (query.isEmpty())
        return false;
    const QString haystack = folded(text, locale);
    const QString needle = folded(query, locale);
    // A match must not split a letter from the marks written on it: "cafe" in "café" with a
    // combining accent that did not compose would otherwise match.
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        const bool splitsAtStart = at > 0 && haystack.at(at).isMark() && !needle.at(0).isMark();
        const bool splitsAtEnd = end < haystack.size() && haystack.at(end).isMark();
        if (!splitsAtStart && !splitsAtEnd)
            return true;
    }
    return false;
}
