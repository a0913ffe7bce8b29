#pragma once

// A read-only list of history entries for a QML list view: one row per record, each carrying
// the record as an opaque value. Replacing the list keeps the rows that stay (same ids in the
// same order) and inserts new ones at the head without rebuilding the others.

#include "records.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    // Made only by HistoryViewModel; declared so that QML's tools know what its rows property is.
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { RecordRole = Qt::UserRole + 1, RecordIdRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<DiagnosisRecord> &records() const { return m_records; }
    void setRecords(const QList<DiagnosisRecord> &records);

signals:
    void countChanged();

private:
    QList<DiagnosisRecord> m_records;
};
