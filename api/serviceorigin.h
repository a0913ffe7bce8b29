#pragma once

// The one rule for where the client may send requests, applied to origins given at run time
// the same way configuring applies it to the built-in ones: https to any host, plain http only
// to this machine (the local stand-in), and nothing but scheme, host and port.

#include <QString>
#include <QUrl>

#include <optional>

namespace BrotelaAPI {

// The origin named by text (trailing slashes dropped), or none when the rule refuses it.
[[nodiscard]] std::optional<QUrl> checkedOrigin(const QString &text);

} // namespace BrotelaAPI
