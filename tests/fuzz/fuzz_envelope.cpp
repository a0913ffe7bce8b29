// The answer rules on arbitrary statuses and bodies: a result only for a successful status,
// and never an empty or blank message for the farmer.

#include "fuzzcheck.h"
#include "responses.h"

using namespace BrotelaAPI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes pick the status; 0 stands for an answer that is not HTTP.
    const int code = data[0] << 8 | data[1];
    const std::optional<int> status = code == 0 ? std::nullopt : std::optional(code % 1000);
    const bool success = status && *status >= 200 && *status <= 299;
    const QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const auto diagnosis = judgeDiagnosis(status, body);
    FUZZ_CHECK(success || !std::holds_alternative<Diagnosis>(diagnosis));
    if (const auto *message = std::get_if<QString>(&diagnosis))
        FUZZ_CHECK(!message->trimmed().isEmpty());

    const auto reply = judgeAssistant(status, body);
    if (const auto *answer = std::get_if<AssistantReply>(&reply))
        FUZZ_CHECK(success && !answer->answer.isEmpty());
    else
        FUZZ_CHECK(!std::get<QString>(reply).trimmed().isEmpty());

    const QString source = QStringLiteral("Mancha negra");
    const QString translation = judgeTranslation(status, body, source);
    FUZZ_CHECK(!translation.isEmpty());
    FUZZ_CHECK(success || translation == source);
    return 0;
}
