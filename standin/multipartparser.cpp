/*
 * Splits a multipart/form-data body into named parts and accepts only a strict form of it. parse
 * gets the boundary from boundaryOf, walks from delimiter to delimiter and hands the headers and
 * data of each part to readPart. Both the request's content type and a part's disposition are
 * taken apart by splitHeaderValue. Any departure from the format throws a RequestError with status
 * 400, so the caller gets the full list or none.
 */
#include "multipartparser.h"

#include "requesterror.h"

#include <QSet>

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw RequestError { QHttpServerResponder::StatusCode::BadRequest, message };
}

[[noreturn]] void malformed(const QString &detail)
{
    refuse(QStringLiteral("El formulario de la petición está mal formado: %1.").arg(detail));
}

// The key is in lower case; the value keeps its case, which matters for boundaries and field
// names, and has lost its outer quotes.
struct Parameter
{
    QByteArray key;
    QByteArray value;
};

// "value; key=token; key=\"quoted; text\"": the first item and its parameters, with quoted
// strings (and their backslash escapes) kept whole so that a ';' inside a file name is harmless.
std::optional<std::pair<QByteArray, QList<Parameter>>> splitHeaderValue(QByteArrayView text)
{
    QList<QByteArray> items;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The backslash is dropped and the next character kept as it is, so an escaped quote
            // does not end the string.
            if (c == '\\' && i + 1 < text.size()) {
                current.append(text[++i]);
            } else if (c == '"') {
                // The quotes stay in the item for now, so that the loop below can tell a quoted
                // value from a bare one.
                quoted = false;
                current.append(c);
            } else {
                current.append(c);
            }
        } else if (c == '"') {
            quoted = true;
            current.append(c);
        } else if (c == ';') {
            items.append(current.trimmed());
            current.clear();
        } else {
            current.append(c);
        }
    }
    // An unclosed quote makes the whole value unusable.
    if (quoted)
        return std::nullopt;
    items.append(current.trimmed());

    QList<Parameter> parameters;
    // Item 0 is the value itself. Every later item needs a key before its '=', so a trailing ';'
    // leaves an empty item and is refused.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QByteArray &item = items.at(i);
        const qsizetype equals = item.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        QByteArray value = item.sliced(equals + 1).trimmed();
        // name="a;b" gives a;b here. Quotes around just a piece of the value, as in name=a"b", are
        // refused.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.sliced(1, value.size() - 2);
        else if (value.contains('"'))
            return std::nullopt;
        parameters.append({ item.first(equals).trimmed().toLower(), value });
    }
    return std::pair { items.first().toLower(), parameters };
}

// A repeated key gives the same empty result as a missing one, so neither copy is picked.
std::optional<QByteArray> parameter(const QList<Parameter> &parameters, QByteArrayView key)
{
    std::optional<QByteArray> found;
    for (const Parameter &p : parameters) {
        if (p.key != key)
            continue;
        if (found)
            return std::nullopt;
        found = p.value;
    }
    return found;
}

// The characters that the MIME standard allows in a boundary.
bool isBoundaryChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || QByteArrayView("'()+_,-./:=? ").contains(c);
}

// Decoding replaces invalid bytes, so a changed round trip reveals them; what names the item in
// the message.
QString utf8Text(const QByteArray &bytes, const QString &what)
{
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        malformed(QStringLiteral("%1 no es texto UTF-8 válido").arg(what));
    return text;
}

// Reads the header lines of one part, without the blank line that ends them. Content-Disposition
// must appear exactly once; other headers need the "Name: value" form but are otherwise ignored,
// save Content-Type.
FormPart readPart(QByteArrayView head, QByteArray data)
{
    FormPart part;
    bool dispositionSeen = false;
    for (QByteArrayView line : QByteArray(head.toByteArray()).split('\n')) {
        // Splitting at '\n' leaves the '\r' of each line ending except the last, which the caller
        // has already cut off.
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            malformed(QStringLiteral("una cabecera de parte no tiene la forma «Nombre: valor»"));
        const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArrayView value = line.sliced(colon + 1);
        if (name == "content-disposition") {
            if (dispositionSeen)
                malformed(QStringLiteral("una parte tiene dos cabeceras Content-Disposition"));
            dispositionSeen = true;
            const auto split = splitHeaderValue(value);
            if (!split || split->first != "form-data")
                malformed(QStringLiteral("una parte no es de tipo form-data"));
            const auto fieldName = parameter(split->second, "name");
            if (!fieldName || fieldName->isEmpty())
                malformed(QStringLiteral("una parte no tiene nombre"));
            part.name = utf8Text(*fieldName, QStringLiteral("el nombre de una parte"));
            // Without this parameter fileName stays unset, which is how later code tells a text
            // field from a file.
            if (const auto fileName = parameter(split->second, "filename"))
                part.fileName = utf8Text(*fileName, QStringLiteral("el nombre de un archivo"));
        } else if (name == "content-type") {
            part.contentType = value.trimmed().toByteArray().toLower();
        }
    }
    if (!dispositionSeen)
        malformed(QStringLiteral("una parte no tiene cabecera Content-Disposition"));
    part.data = std::move(data);
    return part;
}

} // namespace

QByteArray MultipartParser::boundaryOf(const QByteArray &contentType)
{
    const auto split = splitHeaderValue(contentType);
    if (!split || split->first != "multipart/form-data")
        refuse(QStringLiteral("La petición debe enviarse como formulario multipart/form-data."));
    const auto boundary = parameter(split->second, "boundary");
    // At most 70 characters and no space at the end, as MIME requires. A trailing space can only
    // get here inside quotes, since bare values are trimmed.
    bool valid = boundary && !boundary->isEmpty() && boundary->size() <= 70
            && !boundary->endsWith(' ');
    for (char c : boundary.value_or(QByteArray()))
        valid = valid && isBoundaryChar(c);
    if (!valid)
        refuse(QStringLiteral("Falta el separador (boundary) del formulario o no es válido."));
    return *boundary;
}

QList<FormPart> MultipartParser::parse(const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray delimiter = "--" + boundaryOf(contentType);
    // The line break before a delimiter belongs to the delimiter, so it is not counted as part of
    // the data. The first delimiter has none, and nothing may come before it.
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    if (!body.startsWith(delimiter))
        malformed(QStringLiteral("no empieza por el separador"));

    QList<FormPart> parts;
    QSet<QString> names;
    // At the top of each round pos stands just behind a delimiter; what follows decides between
    // the end and another part.
    qsizetype pos = delimiter.size();
    for (;;) {
        const QByteArrayView afterDelimiter = QByteArrayView(body).sliced(pos);
        if (afterDelimiter.startsWith("--")) {
            // After the closing "--" a single line break is allowed and nothing more.
            const QByteArrayView rest = afterDelimiter.sliced(2);
            if (!rest.isEmpty() && rest != "\r\n")
                malformed(QStringLiteral("hay datos después del cierre"));
            break;
        }
        // Also catches a longer text that merely begins with the delimiter.
        if (!afterDelimiter.startsWith("\r\n"))
            malformed(QStringLiteral("un separador no termina en fin de línea"));
        // Checked once another part is announced, so a form with exactly maxParts parts still
        // passes.
        if (parts.size() == MultipartParser::maxParts)
            refuse(QStringLiteral("El formulario tiene demasiados campos."));
        pos += 2;
        // Without this check the search below would run on into the data and take it for headers.
        if (QByteArrayView(body).sliced(pos).startsWith("\r\n"))
            malformed(QStringLiteral("una parte no tiene cabeceras"));
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            malformed(QStringLiteral("una parte no termina sus cabeceras"));
        // Skips the four bytes of the blank line. For an empty field dataEnd equals dataStart, and
        // the data is empty.
        const qsizetype dataStart = headEnd + 4;
        const qsizetype dataEnd = body.indexOf(nextDelimiter, dataStart);
        if (dataEnd < 0)
            malformed(QStringLiteral("falta el separador de cierre"));
        FormPart part = readPart(QByteArrayView(body).sliced(pos, headEnd - pos),
                                 body.sliced(dataStart, dataEnd - dataStart));
        // Unique names let a lookup by name have one answer. The comparison is case-sensitive.
        if (names.contains(part.name))
            refuse(QStringLiteral("El campo «%1» aparece más de una vez.").arg(part.name));
        names.insert(part.name);
        parts.append(std::move(part));
        pos = dataEnd + nextDelimiter.size();
    }
    // Reached when the closing delimiter comes first, as in a body of just "--b--" for the
    // boundary b.
    if (parts.isEmpty())
        malformed(QStringLiteral("no tiene ningún campo"));
    return parts;
}
