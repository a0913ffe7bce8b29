// The backend's record family on arbitrary bytes: a diagnosis that is read must write out and
// read back as itself, and its derived texts must hold for any field values.

#include "fuzzcheck.h"
#include "jsonfields.h"
#include "records.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto value = JsonFields::parse(QByteArrayView(data, qsizetype(size)));
    if (!value)
        return 0;
    const auto diagnosis = Diagnosis::fromJson(*value);
    if (!diagnosis)
        return 0;
    const QString label = diagnosis->severityLabel();
    FUZZ_CHECK(label == QStringLiteral("Leve") || label == QStringLiteral("Moderada") || label == QStringLiteral("Crítica"));
    (void)diagnosis->confidencePercent();
    const QByteArray written = QJsonDocument(diagnosis->toJson()).toJson(QJsonDocument::Compact);
    const auto reread = JsonFields::parse(written);
    FUZZ_CHECK(reread);
    FUZZ_CHECK(Diagnosis::fromJson(*reread) == diagnosis);
    return 0;
}
