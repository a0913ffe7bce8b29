/*
 * Turns the parts of an upload into a checked form and stops at the first field that breaks a
 * rule. Every refusal goes through refuse, which throws a 400 RequestError, so a form that is
 * returned has passed all the checks. Text goes through textField and the photo through
 * decodeJpeg.
 */
#include "diagnosisform.h"

#include "requesterror.h"

#include <QBuffer>
#include <QImageReader>

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw RequestError { QHttpServerResponder::StatusCode::BadRequest, message };
}

// The result refers into parts, so it is good only while that list lives. The first match wins,
// and no return is needed after the loop because refuse never comes back.
const FormPart &field(const QList<FormPart> &parts, const QString &name)
{
    for (const FormPart &part : parts) {
        if (part.name == name)
            return part;
    }
    refuse(QStringLiteral("Falta el campo «%1» en el formulario.").arg(name));
}

QString textField(const QList<FormPart> &parts, const QString &name)
{
    const FormPart &part = field(parts, name);
    if (part.fileName)
        refuse(QStringLiteral("El campo «%1» debe ser texto, no un archivo.").arg(name));
    QString text = QString::fromUtf8(part.data);
    // Decoding replaces invalid bytes, so only valid UTF-8 encodes back to the same bytes.
    if (text.toUtf8() != part.data)
        refuse(QStringLiteral("El campo «%1» no es texto UTF-8 válido.").arg(name));
    return text;
}

QImage decodeJpeg(const QByteArray &bytes)
{
    const QString notJpeg = QStringLiteral("La imagen enviada no es una foto JPEG válida.");
    // The JPEG signature first: the reader would otherwise guess any format it knows.
    if (!bytes.startsWith("\xFF\xD8\xFF"))
        refuse(notJpeg);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    // Read before the pixels are decoded, so an oversized photo is turned away cheaply.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        refuse(notJpeg);
    if (size.width() > DiagnosisForm::maxPhotoSide || size.height() > DiagnosisForm::maxPhotoSide)
        refuse(QStringLiteral("La foto tiene demasiados píxeles para analizarla."));
    // Decoding straight to a small size keeps memory low whatever the photo's dimensions.
    reader.setScaledSize(size.scaled(DiagnosisForm::analysisSide, DiagnosisForm::analysisSide,
                                     Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // A 4000x3000 photo is read as 160x120. A 20000x50 strip would scale to 160x0, which
    // expandedTo lifts to 160x1.
    QImage image = reader.read();
    if (image.isNull())
        refuse(notJpeg);
    return image;
}

} // namespace

DiagnosisForm DiagnosisForm::fromParts(const QList<FormPart> &parts)
{
    DiagnosisForm form;
    form.phoneNumber = textField(parts, QStringLiteral("phone_number"));
    // Trimming serves the check only; the value is stored as sent. An empty province is accepted.
    if (form.phoneNumber.trimmed().isEmpty())
        refuse(QStringLiteral("El campo «phone_number» está vacío."));
    form.province = textField(parts, QStringLiteral("province"));
    form.organ = textField(parts, QStringLiteral("organ"));
    static const QStringList organs { "leaf", "fruit", "stem", "whole" };
    if (!organs.contains(form.organ))
        refuse(QStringLiteral("El órgano «%1» no es válido: debe ser leaf, fruit, stem o whole.")
                       .arg(form.organ));
    const QString demo = textField(parts, QStringLiteral("is_demo"));
    if (demo != u"true" && demo != u"false")
        refuse(QStringLiteral("El campo «is_demo» debe ser true o false."));
    form.isDemo = demo == u"true";

    // The photo comes last, so a bad text field is refused before any decoding.
    const FormPart &image = field(parts, QStringLiteral("image"));
    if (!image.fileName)
        refuse(QStringLiteral("El campo «image» debe ser un archivo."));
    form.photo = decodeJpeg(image.data);
    return form;
}
