// The picked-file road on arbitrary bytes: a decoded photo is a real bitmap whose point size
// matches it, and it crops to 4 : 5 and scales down without failing.

#include "fuzzcheck.h"
#include "photo.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Photo photo = Photo::fromEncoded(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (photo.isNull())
        return 0;
    FUZZ_CHECK(photo.image().width() > 0 && photo.image().height() > 0);
    FUZZ_CHECK(photo.size() == QSizeF(photo.image().size()) / photo.scale());
    const Photo cropped = photo.centerCrop();
    FUZZ_CHECK(!cropped.isNull());
    const QSize pixels = cropped.image().size();
    // Widened to whole pixels, the crop is within a pixel of 4 : 5 on either side.
    FUZZ_CHECK(std::abs(pixels.width() * 5.0 - pixels.height() * 4.0) <= 5.0 + 4.0);
    const Photo small = cropped.resized(64);
    FUZZ_CHECK(std::max(small.size().width(), small.size().height()) <= 64.0 + 1e-9);
    return 0;
}
