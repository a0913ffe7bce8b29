/*
 * Joins each check that FollowUpChecks::due returns to its history record by id and packs the pair
 * into a map, keeping the order in which the checks come.
 */
#include "followuprows.h"

#include <QHash>
#include <QVariantMap>

using namespace Qt::StringLiterals;

QVariantList followUpRows(const QList<DiagnosisRecord> &history, const QList<FollowUpMark> &done,
                          const QDate &today, const QTimeZone &zone)
{
    // Positions by id make each join one lookup instead of a scan; for a repeated id the later
    // position wins.
    QHash<QUuid, qsizetype> index;
    for (qsizetype i = 0; i < history.size(); ++i)
        index.insert(history.at(i).id, i);
    QVariantList rows;
    for (const FollowUpCheck &check : FollowUpChecks::due(history, done, today, zone)) {
        // Relies on due() returning only ids from history, since value() answers 0 for an unknown
        // one.
        const DiagnosisRecord &record = history.at(index.value(check.id));
        rows.append(QVariantMap {
            {u"id"_s, check.id.toString(QUuid::WithoutBraces)},
            {u"record"_s, QVariant::fromValue(record)},
            {u"day"_s, check.day},
            {u"condition"_s, record.diagnosis.conditionDetected.value_or(u"Diagnóstico"_s)},
            {u"crop"_s, record.diagnosis.cropDetected.value_or(u"Cultivo"_s)},
            {u"check"_s, FollowUpChecks::title(check.day)},
            {u"late"_s, FollowUpChecks::lateness(check.daysLate)},
            {u"organ"_s, record.organ},
            {u"canScan"_s, check.day == FollowUpChecks::secondDay},
        });
    }
    return rows;
}
