// The stand-in's request guard on arbitrary connections: whatever the bytes and however they
// are cut into reads, it refuses the same requests with the same answer, and a refusal is one
// of its four, with a Spanish message.

#include "fuzzcheck.h"
#include "requestframer.h"

namespace {

constexpr qint64 bodyLimit = 4096;

std::optional<RequestFramer::Refusal> follow(QByteArrayView bytes, qsizetype chunk)
{
    RequestFramer framer(bodyLimit);
    std::optional<RequestFramer::Refusal> refusal;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        bool requestEnded = false;
        auto next = framer.feed(bytes.sliced(at, std::min(chunk, bytes.size() - at)), &requestEnded);
        if (refusal)
            FUZZ_CHECK(!next); // nothing more after a refusal
        else
            refusal = std::move(next);
    }
    return refusal;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks how the rest arrives: in reads of 1 to 256 bytes.
    const qsizetype chunk = qsizetype(data[0]) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const auto whole = follow(bytes, std::max<qsizetype>(bytes.size(), 1));
    const auto pieces = follow(bytes, chunk);
    FUZZ_CHECK(whole.has_value() == pieces.has_value());
    if (!whole)
        return 0;
    FUZZ_CHECK(whole->status == pieces->status && whole->message == pieces->message
               && whole->requestLine == pieces->requestLine && whole->drainBytes == pieces->drainBytes);
    const int status = whole->status;
    FUZZ_CHECK(status == 400 || status == 411 || status == 413 || status == 431);
    FUZZ_CHECK(!whole->message.isEmpty());
    FUZZ_CHECK(whole->drainBytes == 0 || (status == 413 && whole->drainBytes > bodyLimit));
    return 0;
}
