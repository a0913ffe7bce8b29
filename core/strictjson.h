#pragma once

// The strict JSON reader underneath every read of the app (core's own sources only: the rest
// of the app goes through JsonFields::parse). Built on simdjson's DOM parser.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <simdjson.h>

#include <optional>
#include <string_view>

namespace StrictJson {

// The parsed text, or none when it is not exactly one valid JSON text. The element lives in a
// parser kept per thread and stays valid until the next parse on the same thread.
[[nodiscard]] std::optional<simdjson::dom::element> parse(QByteArrayView text);
// The same; a buffer with room enough past its end is parsed where it lies, without a copy.
[[nodiscard]] std::optional<simdjson::dom::element> parse(const QByteArray &text);

// The same value as a Qt JSON value; a key given twice keeps its last value.
[[nodiscard]] QJsonValue toJsonValue(simdjson::dom::element element);

[[nodiscard]] inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace StrictJson
