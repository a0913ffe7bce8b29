#pragma once

// What the farmer is told about a photo kept for later: on the scan screen when it is kept,
// and on its row while it waits. One sentence per kind of transfer failure.

#include "apierror.h"

#include <QString>

namespace PendingTexts {

// The scan screen's message once the photo is kept.
[[nodiscard]] QString kept(TransferError::Kind kind);
// The row's line while the photo waits after such a failure.
[[nodiscard]] QString waiting(TransferError::Kind kind);
// The row's line under a service's refusal.
[[nodiscard]] QString refusedHint();

} // namespace PendingTexts
