#pragma once

// Records for the result screen's suites: full diagnoses as the stand-in backend makes them,
// and sparse ones.

#include "colourstats.h"
#include "diagnosiscatalogue.h"
#include "records.h"

#include <QObject>
#include <QVariant>

// What the stand-in answers for a photo of a fruit with black rot on most of it: black pod,
// with every field and the whole treatment plan.
[[nodiscard]] inline Diagnosis standinBlackPod()
{
    ColourStats stats;
    stats.green = 0.55;
    stats.black = 0.4;
    stats.brown = 0.05;
    stats.plantShare = 0.8;
    return *Diagnosis::fromJson(DiagnosisCatalogue::diagnose(QStringLiteral("fruit"), stats));
}

[[nodiscard]] inline DiagnosisRecord recordOf(Diagnosis diagnosis, QString province = QStringLiteral("Litoral"),
                                              std::optional<QByteArray> imageData = std::nullopt)
{
    DiagnosisRecord record;
    record.organ = QStringLiteral("fruit");
    record.province = std::move(province);
    record.diagnosis = std::move(diagnosis);
    record.imageData = std::move(imageData);
    return record;
}

// The same records for Qt Quick tests, as the opaque values QML passes around.
class ResultFixtures : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE static QVariant fullRecord() { return QVariant::fromValue(recordOf(standinBlackPod())); }
    // No condition, no crop, severity low, nothing else: only the follow-up card.
    Q_INVOKABLE static QVariant sparseRecord()
    {
        Diagnosis diagnosis;
        diagnosis.severityLevel = QStringLiteral("low");
        diagnosis.confidence = 0.5;
        return QVariant::fromValue(recordOf(diagnosis));
    }
    // The condition of an opaque Diagnosis, or "" for anything else.
    Q_INVOKABLE static QString conditionOf(const QVariant &diagnosis)
    {
        if (!diagnosis.canConvert<Diagnosis>())
            return QString();
        return qvariant_cast<Diagnosis>(diagnosis).conditionDetected.value_or(QString());
    }
    Q_INVOKABLE static QVariant badPhotoRecord()
    {
        return QVariant::fromValue(recordOf(standinBlackPod(), QStringLiteral("Litoral"), QByteArray("not a photo")));
    }
};
