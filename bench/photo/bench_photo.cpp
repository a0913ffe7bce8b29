// The photo road of one diagnosis on a 4032 x 3024 camera JPEG, stage by stage: decode, 4:5
// crop, resize to 1600 and encode at 0.85 (the upload), resize to 900 and encode at 0.78 (the
// history copy), and the whole road end to end.

#include "photo.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A camera-sized picture with enough detail that the JPEG codec has real work to do.
QByteArray cameraJpeg()
{
    QImage image(4032, 3024, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4032, 3024);
    gradient.setColorAt(0, QColor(30, 90, 40));
    gradient.setColorAt(1, QColor(200, 170, 60));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 4000; ++i) {
        painter.setPen(QColor::fromHsv((i * 37) % 360, 160, 80 + (i * 13) % 170));
        painter.drawLine((i * 97) % 4032, (i * 61) % 3024, (i * 89) % 4032, (i * 53) % 3024);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return bytes;
}

const QByteArray &sourceJpeg()
{
    static const QByteArray bytes = cameraJpeg();
    return bytes;
}

const Photo &decoded()
{
    static const Photo photo = Photo::fromEncoded(sourceJpeg());
    return photo;
}

const Photo &cropped()
{
    static const Photo photo = decoded().centerCrop();
    return photo;
}

void decode(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Photo::fromEncoded(sourceJpeg()));
}

void crop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decoded().centerCrop());
}

void uploadResizeAndEncode(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cropped().resized(1600).jpegData(0.85));
}

void historyResizeAndEncode(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cropped().resized(900).jpegData(0.78));
}

void wholeRoad(benchmark::State &state)
{
    for (auto _ : state) {
        const Photo photo = Photo::fromEncoded(sourceJpeg()).centerCrop();
        benchmark::DoNotOptimize(photo.resized(1600).jpegData(0.85));
        benchmark::DoNotOptimize(photo.resized(900).jpegData(0.78));
    }
}

} // namespace

BENCHMARK(decode)->Unit(benchmark::kMillisecond);
BENCHMARK(crop)->Unit(benchmark::kMillisecond);
BENCHMARK(uploadResizeAndEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(historyResizeAndEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeRoad)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The JPEG codec is an image-format plugin, found through the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
