// The stored family on arbitrary bytes, as a differential target: the history's photo path
// must give exactly what the ordinary record reader gives, the stored-list codec must read its
// own layout and a foreign one alike, and whatever is read must round-trip.

#include "fuzzcheck.h"
#include "jsonfields.h"
#include "records.h"
#include "storedlist.h"

#include <QJsonDocument>

namespace {

template<typename Record>
std::optional<Record> plainRead(const QByteArray &json)
{
    const auto value = JsonFields::parse(json);
    return value && value->isObject() ? Record::fromJson(*value) : std::nullopt;
}

template<typename Record>
void check(const QByteArray &json)
{
    bool malformed = false;
    const auto stored = readStoredRecord<Record>(json, &malformed);
    FUZZ_CHECK(stored == plainRead<Record>(json));
    const auto document = JsonFields::parse(json);
    FUZZ_CHECK(malformed == (!document || !document->isObject()));

    StoredListCodec<Record> codec;
    const auto ownLayout = codec.decode({ "[", json, "]" });
    const auto foreignLayout = StoredListCodec<Record>().decode({ "[" + json + "]" });
    FUZZ_CHECK(ownLayout == foreignLayout);
    // Bytes that are no single record can still complete a list ("" or "{...},{...}").
    if (stored)
        FUZZ_CHECK(ownLayout && ownLayout->size() == 1 && ownLayout->first() == *stored);
    if (!ownLayout)
        return;
    // Encoded again, from the cache the decode left and afresh, it reads back unchanged.
    StoredListCodec<Record> fresh;
    for (StoredListCodec<Record> *encoder : { &codec, &fresh }) {
        const auto parts = encoder->encode(*ownLayout);
        if (!parts)
            continue; // a number JSON cannot carry; such a record is never saved
        FUZZ_CHECK(StoredListCodec<Record>().decode(*parts) == ownLayout);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    check<DiagnosisRecord>(json);
    check<ChatMessage>(json);
    return 0;
}
