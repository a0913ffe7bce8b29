#pragma once

#include "followupchecks.h"
#include "records.h"

#include <QDate>
#include <QList>
#include <QTimeZone>
#include <QVariantList>

// The rows of home's "Para revisar": for each check due, a map with the entry's id (text),
// record (an opaque DiagnosisRecord, for the result and the thumbnail), day, condition, crop,
// check ("Día 7: revisar"), late ("hoy"), organ (raw value) and canScan (the day-14 check).
[[nodiscard]] QVariantList followUpRows(const QList<DiagnosisRecord> &history, const QList<FollowUpMark> &done,
                                        const QDate &today, const QTimeZone &zone);
