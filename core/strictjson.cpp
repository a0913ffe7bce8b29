#include "strictjson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace StrictJson {

std::optional<simdjson::dom::element> parse(QByteArrayView text)
{
    // One parser per thread keeps its buffers between documents; a stored history is read as
    // a hundred small documents in a row.
    // An empty text is no JSON; it is also the one whose data pointer may be null, which
    // simdjson would copy from.
    if (text.isEmpty())
        return std::nullopt;
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element element;
    // realloc_if_needed copies the text into a padded buffer: a QByteArray gives no promise
    // about the bytes past its end, which simdjson's vector loads may touch.
    if (parser.parse(text.data(), size_t(text.size()), true).get(element) != simdjson::SUCCESS)
        return std::nullopt;
    return element;
}

QJsonValue toJsonValue(simdjson::dom::element element)
{
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::OBJECT: {
        QJsonObject object;
        for (const auto field : simdjson::dom::object(element))
            object.insert(toQString(field.key), toJsonValue(field.value));
        return object;
    }
    case element_type::ARRAY: {
        QJsonArray array;
        for (const auto value : simdjson::dom::array(element))
            array.append(toJsonValue(value));
        return array;
    }
    case element_type::STRING:
        return toQString(std::string_view(element));
    case element_type::INT64:
        return QJsonValue(qint64(int64_t(element)));
    case element_type::UINT64:
        // Only values beyond the signed range land here; Qt keeps those as doubles too.
        return QJsonValue(double(uint64_t(element)));
    case element_type::DOUBLE:
        return QJsonValue(double(element));
    case element_type::BOOL:
        return QJsonValue(bool(element));
    case element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace StrictJson
