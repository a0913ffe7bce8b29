/*
 * Formats a moment through ICU with a medium date and short time, reusing formatters from a static
 * table, and turns to Qt's short format if ICU makes none.
 */
#include "datetext.h"

#include <QHash>

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

QString DateText::abbreviated(const QDateTime &when, const QLocale &locale, const QTimeZone &zone)
{
    // Making an ICU formatter loads locale data; rows are many, locales and zones few.
    static QHash<QString, std::shared_ptr<icu::DateFormat>> formats;
    const QByteArray zoneId = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    const QString key = locale.name() + QLatin1Char('|') + QString::fromLatin1(zoneId);
    // A reference into the table: a new key inserts a null entry, which reset() below fills in
    // place. It is no longer valid after remove().
    std::shared_ptr<icu::DateFormat> &format = formats[key];
    if (!format) {
        const icu::Locale icuLocale(locale.name().toLatin1().constData());
        format.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                             icuLocale));
        // The formatter takes ownership of the zone, so it is not deleted here.
        if (format)
            format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    }
    if (!format) {
        formats.remove(key);
        return locale.toString(when.toTimeZone(zone), QLocale::ShortFormat);
    }
    icu::UnicodeString text;
    format->format(UDate(when.toMSecsSinceEpoch()), text);
    // Both libraries hold UTF-16, so the units are copied as they are; the length is passed
    // because the buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}
