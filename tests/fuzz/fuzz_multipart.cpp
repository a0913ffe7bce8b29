// The stand-in's form reader on arbitrary requests: the first line is the Content-Type, the
// rest the body. It either refuses with a Spanish message or gives named parts within bounds.

#include "fuzzcheck.h"
#include "multipartparser.h"
#include "requesterror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? input : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
    try {
        const QList<FormPart> parts = MultipartParser::parse(contentType, body);
        FUZZ_CHECK(parts.size() <= MultipartParser::maxParts);
        qsizetype total = 0;
        for (const FormPart &part : parts) {
            FUZZ_CHECK(!part.name.isEmpty());
            total += part.data.size();
        }
        FUZZ_CHECK(total <= body.size());
    } catch (const RequestError &error) {
        FUZZ_CHECK(!error.message.isEmpty());
    }
    return 0;
}
