#include "strictjson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace StrictJson {

namespace {

// JSON puts no limit on integers, and Qt's writer prints an integral double below 1e21 in full
// ("123456789012345680000"); simdjson refuses an integer beyond 64 bits. Such a token gets ".0"
// after its digits, which makes it the same number spelled as a double. Only whole integer
// tokens outside strings are touched, so the text stays exactly as valid as it was. None when
// there is no such token.
std::optional<QByteArray> withLongIntegersAsDoubles(QByteArrayView text)
{
    // Every integer beyond 64 bits has at least twenty digits.
    constexpr qsizetype longDigits = 20;
    QByteArray out;
    qsizetype copied = 0;
    bool inString = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c < '1' || c > '9')
            continue;
        // A number starts after a structural character or white space (or a minus sign).
        const char before = i > 0 ? text[i - 1] : ' ';
        const bool starts = before == '-' || before == ' ' || before == '\t' || before == '\n' || before == '\r'
                || before == '[' || before == ',' || before == ':';
        qsizetype end = i;
        while (end < size && text[end] >= '0' && text[end] <= '9')
            ++end;
        const bool integral = end == size || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
        if (starts && integral && end - i >= longDigits) {
            out.append(text.sliced(copied, end - copied));
            out.append(".0");
            copied = end;
        }
        i = end - 1;
    }
    if (copied == 0)
        return std::nullopt;
    out.append(text.sliced(copied));
    return out;
}

} // namespace

namespace {

std::optional<simdjson::dom::element> parse(QByteArrayView text, bool padded)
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
    // about the bytes past its end, which simdjson's vector loads may touch, unless its
    // allocation reaches far enough (padded).
    const auto error = parser.parse(text.data(), size_t(text.size()), !padded).get(element);
    if (error == simdjson::SUCCESS)
        return element;
    if (error != simdjson::NUMBER_ERROR)
        return std::nullopt;
    const auto rewritten = withLongIntegersAsDoubles(text);
    if (!rewritten || parser.parse(rewritten->constData(), size_t(rewritten->size()), true).get(element) != simdjson::SUCCESS)
        return std::nullopt;
    return element;
}

} // namespace

std::optional<simdjson::dom::element> parse(QByteArrayView text)
{
    return parse(text, false);
}

std::optional<simdjson::dom::element> parse(const QByteArray &text)
{
    // What simdjson may read past the end lies inside the buffer's own allocation.
    return parse(QByteArrayView(text), text.capacity() - text.size() >= qsizetype(simdjson::SIMDJSON_PADDING));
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
