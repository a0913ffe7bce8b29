/*
 * Picks the follow-up check to show for a history entry, words it in Spanish, and turns the done
 * marks to and from JSON. No state is held between calls: today's date and the zone come from the
 * caller, and marks read back from JSON can be passed to due() as its done list.
 */
#include "followupchecks.h"

#include "jsonfields.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

// Covers the same fields as operator==, so equal marks meet in the set that due() builds.
size_t qHash(const FollowUpMark &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.id, key.day);
}

QList<FollowUpCheck> FollowUpChecks::due(const QList<DiagnosisRecord> &history, const QList<FollowUpMark> &done,
                                         const QDate &today, const QTimeZone &zone)
{
    const QSet<FollowUpMark> marked(done.cbegin(), done.cend());
    QList<FollowUpCheck> checks;
    for (const DiagnosisRecord &record : history) {
        const QDate day = record.date.toDateTime().toTimeZone(zone).date();
        const qint64 age = day.daysTo(today);
        // Age 6 gives no check, 13 gives day 7 and 14 gives day 14; a record dated after today has
        // a negative age and gives none.
        const int check = age >= secondDay ? secondDay : age >= firstDay ? firstDay : 0;
        if (check == 0 || marked.contains({record.id, check}))
            continue;
        const qint64 late = age - check;
        // Only day 14 can reach this limit, as day 7 is at most 6 days late: age 44 is 30 late and
        // stays, 45 drops out.
        if (late <= keptDays)
            checks.append({record.id, check, late});
    }
    std::stable_sort(checks.begin(), checks.end(),
                     [](const FollowUpCheck &a, const FollowUpCheck &b) { return a.daysLate < b.daysLate; });
    return checks;
}

QString FollowUpChecks::title(int day)
{
    return day == secondDay ? u"Día 14: volver a escanear"_s : u"Día 7: revisar"_s;
}

QString FollowUpChecks::lateness(qint64 daysLate)
{
    if (daysLate <= 0)
        return u"hoy"_s;
    if (daysLate == 1)
        return u"hace 1 día"_s;
    return u"hace "_s + QString::number(daysLate) + u" días"_s;
}

QByteArray FollowUpChecks::marksToJson(const QList<FollowUpMark> &marks)
{
    QJsonArray array;
    for (const FollowUpMark &mark : marks)
        array.append(QJsonObject {{u"id"_s, JsonFields::uuidText(mark.id)}, {u"day"_s, mark.day}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<FollowUpMark> FollowUpChecks::marksFromJson(QByteArrayView json)
{
    const auto document = JsonFields::parse(json);
    if (!document || !document->isArray())
        return {};
    QList<FollowUpMark> marks;
    for (const QJsonValue &entry : document->toArray()) {
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(u"id"_s);
        const QJsonValue day = object.value(u"day"_s);
        const auto uuid = id.isString() ? JsonFields::uuidFromText(id.toString()) : std::nullopt;
        // Compared as doubles before toInt(), so a fractional day such as 7.5 is skipped.
        if (!uuid || !day.isDouble() || (day.toDouble() != firstDay && day.toDouble() != secondDay))
            continue;
        marks.append({*uuid, day.toInt()});
    }
    return marks;
}
