// The photo road of one diagnosis on a 12 MP camera JPEG (4032 x 3024): the one-pass road that
// the app takes, the plain road it replaced (decode upright, 4:5 crop, resize to 1600 and encode
// at 0.85, resize to 900 and encode at 0.78), and libjpeg-turbo's plain full decode of the same
// file, the floor any road has to pay. Each in two variants: a landscape shot, and the same
// bitmap stored sideways with EXIF orientation 6, as phones store portrait shots. The ratio of
// each road to the plain decode of its file is printed at the end.

#include "photoroad.h"
#include "testjpeg.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <map>
#include <vector>

#include <jpeglib.h>

namespace {

// A natural photograph at a phone camera's size, weighing what a camera's file does.
QByteArray cameraJpeg()
{
    const QImage photo = cameraPhotograph();
    if (photo.isNull())
        qFatal("the natural photograph is missing: run scripts/setup");
    return encodeJpeg(photo, 92);
}

const QByteArray &landscape()
{
    static const QByteArray bytes = cameraJpeg();
    return bytes;
}

const QByteArray &sideways()
{
    static const QByteArray bytes = withExifOrientation(landscape(), 6);
    return bytes;
}

struct Jump
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg-turbo's full decode, all 12 MP into a 4-byte-per-pixel buffer, nothing else.
bool plainDecode(const QByteArray &jpeg, std::vector<unsigned char> &pixels)
{
    jpeg_decompress_struct info;
    Jump errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = [](j_common_ptr common) { std::longjmp(reinterpret_cast<Jump *>(common->err)->jump, 1); };
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()), (unsigned long)jpeg.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 4;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

const QByteArray &variant(benchmark::State &state)
{
    return state.range(0) == 6 ? sideways() : landscape();
}

void fullDecode(benchmark::State &state)
{
    const QByteArray &jpeg = variant(state);
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        if (!plainDecode(jpeg, pixels))
            state.SkipWithError("the photograph does not decode");
        benchmark::DoNotOptimize(pixels.data());
    }
}

void road(benchmark::State &state)
{
    const QByteArray &jpeg = variant(state);
    for (auto _ : state) {
        const PreparedPhoto prepared = PhotoRoad::fromEncoded(jpeg);
        if (prepared.upload.isEmpty() || prepared.stored.isEmpty())
            state.SkipWithError("the road gave no JPEG");
        benchmark::DoNotOptimize(prepared.upload.constData());
    }
}

void plainRoad(benchmark::State &state)
{
    const QByteArray &jpeg = variant(state);
    for (auto _ : state) {
        const Photo photo = Photo::fromEncoded(jpeg).centerCrop();
        benchmark::DoNotOptimize(photo.resized(1600).jpegData(0.85));
        benchmark::DoNotOptimize(photo.resized(900).jpegData(0.78));
    }
}

// A camera capture handed over as a bitmap: no decode at all.
void roadFromBitmap(benchmark::State &state)
{
    static const Photo capture = Photo::fromEncoded(landscape());
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoRoad::fromPhoto(capture).upload.constData());
}

// Prints each run as usual and keeps the fastest repetition of each, for the ratios at the end:
// on a shared machine the fastest is the one least disturbed by other work.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> fastest;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/repeats:"));
            const double time = run.GetAdjustedRealTime();
            if (!fastest.count(name) || time < fastest[name])
                fastest[name] = time;
        }
    }
};

} // namespace

constexpr int repetitions = 7;
BENCHMARK(fullDecode)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(road)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(plainRoad)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(roadFromBitmap)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);

int main(int argc, char **argv)
{
    // The plain road's JPEG codec is an image-format plugin, found through the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("photograph: 4032 x 3024, %lld bytes\n", static_cast<long long>(landscape().size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *orientation : { "1", "6" }) {
        const std::string floor = std::string("fullDecode/") + orientation;
        if (!reporter.fastest.count(floor))
            continue;
        for (const char *name : { "road/", "plainRoad/" }) {
            const std::string run = name + std::string(orientation);
            if (reporter.fastest.count(run))
                std::printf("fastest %s / fastest %s = %.2f\n", run.c_str(), floor.c_str(), reporter.fastest[run] / reporter.fastest[floor]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
