/*
 * Narrows the text twice, first by a strict pattern and then by Qt's parser, and gives a URL only
 * when both accept it; plain http must also name this machine.
 */
#include "serviceorigin.h"

#include <QHostAddress>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace BrotelaAPI {

std::optional<QUrl> checkedOrigin(const QString &text)
{
    QString trimmed = text;
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);

    // Only scheme://host[:port]; checked on the text, since QUrl quietly accepts and mends far more.
    static const QRegularExpression shape(
            uR"(^(https|http)://([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$)"_s);
    const QRegularExpressionMatch match = shape.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;

    const QUrl url(trimmed, QUrl::StrictMode);
    // The pattern takes five digits for a port, so :70000 matches there and is refused here.
    if (!url.isValid() || url.host().isEmpty() || url.port(0) > 65535)
        return std::nullopt;
    if (url.scheme() == u"http") {
        const QString host = url.host();
        const QHostAddress address(host);
        // QHostAddress parses only address literals, so the name localhost is compared apart; no
        // lookup is made.
        const bool loopback = host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0
                || (!address.isNull() && address.isLoopback());
        if (!loopback)
            return std::nullopt;
    }
    return url;
}

} // namespace BrotelaAPI
