#pragma once

#include "records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTimeZone>
#include <QUuid>

// A follow-up check the farmer has marked done: which history entry, which day (7 or 14).
struct FollowUpMark
{
    QUuid id;
    int day = 7;

    friend bool operator==(const FollowUpMark &, const FollowUpMark &) = default;
};

// A check that has come and is not done: the entry, its day and how many days ago it came.
struct FollowUpCheck
{
    QUuid id;
    int day = 7;
    qint64 daysLate = 0;

    friend bool operator==(const FollowUpCheck &, const FollowUpCheck &) = default;
};

// Which follow-up checks are due: day 7 ("revisar") and day 14 ("volver a escanear") after a
// diagnosis, counted in the farmer's calendar, so a record made just after local midnight counts
// from that day and a daylight-saving change moves nothing.
class FollowUpChecks
{
public:
    static constexpr int firstDay = 7;
    static constexpr int secondDay = 14;
    // A check that came longer ago than this is no longer worth asking about.
    static constexpr int keptDays = 30;

    // For each entry the latest of its checks that has come, unless that one is done: once the
    // new scan is due, the look on day 7 has nothing left to tell. Entries never marked treated
    // count like the rest. Most recent first, then in history order.
    [[nodiscard]] static QList<FollowUpCheck> due(const QList<DiagnosisRecord> &history,
                                                  const QList<FollowUpMark> &done, const QDate &today,
                                                  const QTimeZone &zone);

    // "Día 7: revisar" or "Día 14: volver a escanear".
    [[nodiscard]] static QString title(int day);
    // "hoy", "hace 1 día", "hace 3 días".
    [[nodiscard]] static QString lateness(qint64 daysLate);

    // The stored form: a JSON array of {"id": UUID, "day": 7 or 14}.
    [[nodiscard]] static QByteArray marksToJson(const QList<FollowUpMark> &marks);
    // Entries that are not such an object are skipped; a text that is no JSON array gives none.
    [[nodiscard]] static QList<FollowUpMark> marksFromJson(QByteArrayView json);
};

[[nodiscard]] size_t qHash(const FollowUpMark &key, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(FollowUpMark)
