#pragma once

#include "multipartparser.h"

#include <QImage>
#include <QString>

// The fields of one diagnosis upload, checked: client identifier, province, organ, demo flag
// and the photo, decoded small enough for colour statistics.
struct DiagnosisForm
{
    QString phoneNumber;
    QString province;
    QString organ;
    bool isDemo = false;
    QImage photo;

    // Throws RequestError (400, Spanish) for a missing, repeated or invalid field.
    [[nodiscard]] static DiagnosisForm fromParts(const QList<FormPart> &parts);

    static constexpr int analysisSide = 160;
    static constexpr int maxPhotoSide = 20000;
};
