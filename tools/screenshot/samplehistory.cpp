/*
 * Builds made-up diagnosis records from two sources. An entry's index picks its finding, date,
 * organ and province, while one random generator, handed on from entry to entry, drives the crop
 * and grain of each photo. The source picture is decoded once and shared by all photos.
 */
#include "samplehistory.h"

#include "appstate.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTimeZone>

#include <array>

namespace {

struct Finding
{
    const char *crop;
    const char *condition;
    const char *severity;
    double confidence;
};

constexpr std::array findings{
    Finding{"Cacao", "Mazorca negra", "alta", 0.91},
    Finding{"Café", "Roya del café", "moderada", 0.84},
    Finding{"Yuca", "Mosaico de la yuca", "leve", 0.77},
    Finding{"Plátano", "Sigatoka negra", "alta", 0.88},
    Finding{"Malanga", "Tizón de la hoja", "moderada", 0.69},
    Finding{"Cacao", "Escoba de bruja", "moderada", 0.73},
    Finding{"Maíz", "Roya común", "leve", 0.81},
};

const QImage &hero()
{
    // The pixel loop in photo() casts scan lines to QRgb, which needs this 32-bit format.
    static const QImage image = QImage(QStringLiteral(":/images/HeroCacao.jpg")).convertToFormat(QImage::Format_RGB32);
    return image;
}

QByteArray photo(QRandomGenerator &random)
{
    const QImage &source = hero();
    // A 4:5 window somewhere in the picture, between a close-up and a wide view.
    const int width = random.bounded(source.width() / 2, source.width());
    const int height = width * 5 / 4;
    // The bound is exclusive, so + 1 lets the window reach the far edge: 600 of 1000 columns start
    // at 0 to 400.
    const QRect window(random.bounded(source.width() - width + 1), random.bounded(source.height() - height + 1),
                       width, height);
    QImage image = source.copy(window).scaled(720, 900, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sensor grain: what makes a camera JPEG weigh what it does.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One offset from -12 to 12 serves all three channels, so brightness varies rather
            // than colour. Unclamped, 250 + 12 would wrap to 6 in qRgb.
            const int grain = int(random.bounded(25)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + grain, 255), qBound(0, qGreen(c) + grain, 255),
                           qBound(0, qBlue(c) + grain, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(78);
    writer.write(image);
    return bytes;
}

} // namespace

QList<DiagnosisRecord> sampleHistory(int entries)
{
    // The fixed seed repeats the same crops and grain on every call.
    QRandomGenerator random(2026);
    QList<DiagnosisRecord> history;
    const QDateTime newest(QDate(2026, 12, 30), QTime(16, 40), QTimeZone("Africa/Malabo"));
    for (int i = 0; i < entries; ++i) {
        const Finding &finding = findings[size_t(i) % findings.size()];
        DiagnosisRecord record;
        // Steps of 26 hours also shift the time of day: entry 1 falls on 29 December at 14:40.
        // Widening i first keeps the product from overflowing int.
        record.date = Instant::fromDateTime(newest.addSecs(-qint64(i) * 26 * 3600));
        // Seven findings against a cycle of three: entry 7 repeats the first finding, but as a
        // leaf.
        record.organ = i % 3 == 0 ? QStringLiteral("fruit") : QStringLiteral("leaf");
        record.province = AppState::provinces().at(i % AppState::provinces().size());
        record.diagnosis.cropDetected = QString::fromUtf8(finding.crop);
        record.diagnosis.conditionDetected = QString::fromUtf8(finding.condition);
        record.diagnosis.severityLevel = QString::fromUtf8(finding.severity);
        record.diagnosis.confidence = finding.confidence;
        record.imageData = photo(random);
        history.append(record);
    }
    return history;
}
