#include "appstate.h"

std::optional<DiagnosisRecord> AppState::completePending(const QUuid &id, const Diagnosis &diagnosis)
{
    const std::optional<PendingDiagnosis> entry = m_pending.find(id);
    if (!entry)
        return std::nullopt;
    DiagnosisRecord record;
    record.id = entry->id;
    record.date = entry->date;
    record.organ = entry->organ;
    record.province = entry->province;
    record.diagnosis = diagnosis;
    record.imageData = entry->imageData;
    record.applied = false;
    // The entry is written before the photo is forgotten, and the store keeps that order: a run
    // that ends in between leaves both, and the next start drops the photo (see the loader).
    QList<DiagnosisRecord> history = m_history;
    history.prepend(record);
    setHistory(history);
    m_pending.remove(id);
    m_ready.append(id);
    emit readyChanged();
    return record;
}

void AppState::markSeen(const QUuid &id)
{
    if (m_ready.removeAll(id) > 0)
        emit readyChanged();
}

std::optional<QHash<QString, QString>> AppState::keptTranslations(const QUuid &id, const QString &language) const
{
    return m_translations.lookup(id, language);
}

void AppState::keepTranslations(const QUuid &id, const QString &language, const QHash<QString, QString> &texts)
{
    m_translations.keep(id, language, texts, storedHistoryIds());
}
