#pragma once

// Dates as the device writes them in lists: the locale's abbreviated date with its short time
// ("31 dic 2026, 9:27" in Spanish, "Dec 31, 2026, 9:27 AM" in US English), in a given time zone.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

class DateText
{
public:
    // Formatters are built once per locale and zone; call from one thread (the GUI thread).
    [[nodiscard]] static QString abbreviated(const QDateTime &when, const QLocale &locale, const QTimeZone &zone);
};
