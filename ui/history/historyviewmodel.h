#pragma once

// The history "Mi finca": the search text and the entries it lets through, newest first, as a
// read-only list for the screen.

#include "recordlistmodel.h"
#include "records.h"
#include "screenviewmodel.h"
#include "services.h"

#include <QLocale>
#include <QString>
#include <QtQml/qqmlregistration.h>

class HistoryViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    explicit HistoryViewModel(QObject *parent = nullptr);

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    // The user's locale by default; it decides which letters count as the same case.
    void setLocale(const QLocale &locale);

    [[nodiscard]] RecordListModel *rows() { return &m_rows; }
    [[nodiscard]] bool empty() const { return m_rows.records().isEmpty(); }
    [[nodiscard]] const QList<DiagnosisRecord> &filtered() const { return m_rows.records(); }

    // The entries of history whose condition or crop (empty when absent) contains query, in
    // stored order; all of them for an empty query. The query is used as typed.
    [[nodiscard]] static QList<DiagnosisRecord> filter(const QList<DiagnosisRecord> &history, const QString &query,
                                                       const QLocale &locale);
    // Case-insensitive in the locale's own case rules, but accents and other marks count: "cafe"
    // is not in "Café", whether its accent is one character or a letter and a combining mark.
    [[nodiscard]] static bool localizedCaseInsensitiveContains(const QString &text, const QString &query,
                                                               const QLocale &locale);

signals:
    void queryChanged();
    void emptyChanged();

private:
    void stateAttached() override;
    void refilter();

    QString m_query;
    QLocale m_locale;
    RecordListModel m_rows;
};
