/*
 * Serves history records as rows and, when the list is replaced, picks the smallest change it can
 * tell the view about: rows inserted at the head, single rows changed, or a full reset.
 */
#include "recordlistmodel.h"

#include <algorithm>

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DiagnosisRecord &record = m_records.at(index.row());
    switch (role) {
    case RecordRole: return QVariant::fromValue(record);
    case RecordIdRole: return record.id.toString(QUuid::WithoutBraces);
    default: return {};
    }
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return {{RecordRole, "record"}, {RecordIdRole, "recordId"}};
}

void RecordListModel::setRecords(const QList<DiagnosisRecord> &records)
{
    const auto sameIds = [](const DiagnosisRecord &a, const DiagnosisRecord &b) { return a.id == b.id; };
    // With B, C held and A, B, C given, this is 1, and the old rows are compared from index 1 on.
    // A shorter list makes it negative and goes to the reset.
    const qsizetype added = records.size() - m_records.size();
    // The common changes: an entry changed in place (the applied mark) or new ones at the head.
    if (added >= 0 && std::equal(m_records.cbegin(), m_records.cend(), records.cbegin() + added, sameIds)) {
        // Still needed after m_records is replaced, to find which kept rows differ.
        const QList<DiagnosisRecord> before = m_records;
        if (added > 0) {
            beginInsertRows({}, 0, int(added) - 1);
            m_records = records;
            endInsertRows();
            emit countChanged();
        } else {
            m_records = records;
        }
        // What was row n is now row n + added; the new head rows need no change signal.
        for (int row = int(added); row < records.size(); ++row) {
            if (!(records.at(row) == before.at(row - added)))
                emit dataChanged(index(row), index(row));
        }
        return;
    }
    // Reached when entries were removed, reordered or added anywhere but the head.
    beginResetModel();
    m_records = records;
    endResetModel();
    emit countChanged();
}
