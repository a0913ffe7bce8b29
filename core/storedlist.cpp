#include "storedlist.h"

#include <cmath>

namespace {

bool finite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

// Photos are shared, not copied, between a record and the cached copy of it, so the same
// buffer is the usual case; comparing the bytes is the fallback.
bool sameBytes(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->size() != b->size())
        return false;
    return a->constData() == b->constData() || *a == *b;
}

} // namespace

bool sameRecord(const DiagnosisRecord &a, const DiagnosisRecord &b)
{
    if (!sameBytes(a.imageData, b.imageData))
        return false;
    DiagnosisRecord withoutPhotoA = a;
    DiagnosisRecord withoutPhotoB = b;
    withoutPhotoA.imageData.reset();
    withoutPhotoB.imageData.reset();
    return withoutPhotoA == withoutPhotoB;
}

bool sameRecord(const ChatMessage &a, const ChatMessage &b)
{
    return a == b;
}

bool isEncodable(const DiagnosisRecord &record)
{
    const Diagnosis &diagnosis = record.diagnosis;
    const bool fcfaFinite = !diagnosis.treatments || !diagnosis.treatments->chemicalCommercial
            || finite(diagnosis.treatments->chemicalCommercial->costEstimateFcfa);
    return std::isfinite(record.date.secondsSinceReferenceDate) && finite(diagnosis.severityPercentage)
            && finite(diagnosis.confidence) && fcfaFinite;
}

bool isEncodable(const ChatMessage &record)
{
    return std::isfinite(record.date.secondsSinceReferenceDate);
}
