// Cold start of the real app with a full history (100 entries, each with its 720 x 900 photo):
// from starting the process to its window's first swapped frame, under the display the run is
// given (Xvfb with Mesa's software OpenGL, as in the suites), caches warm from a first start.
// The app says "first frame" on stdout when told to quit after it.

#include "appstate.h"
#include "photoroad.h"
#include "sqlitesettingsstore.h"
#include "testjpeg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int entries = 100;
constexpr double targetMs = 200;

// A data folder whose settings hold a full history, as the app finds it on a farmer's phone.
struct DataHome
{
    DataHome()
    {
        const QString folder = dir.filePath(QStringLiteral("Brotela/Brotela"));
        QDir().mkpath(folder);
        const PreparedPhoto photo = PhotoRoad::fromEncoded(encodeJpeg(cameraPhotograph(), 92));
        SqliteSettingsStore store(folder + QStringLiteral("/settings.sqlite"));
        AppState state(&store);
        QList<DiagnosisRecord> history;
        for (int i = 0; i < entries; ++i) {
            DiagnosisRecord record;
            record.organ = QStringLiteral("leaf");
            record.province = QStringLiteral("Litoral");
            record.diagnosis.cropDetected = QStringLiteral("Cacao");
            record.diagnosis.conditionDetected = QStringLiteral("Mazorca negra");
            record.diagnosis.severityLevel = QStringLiteral("alta");
            record.diagnosis.confidence = 0.87;
            record.imageData = photo.stored;
            history.append(record);
        }
        state.setHistory(history);
        valid = !photo.stored.isEmpty();
    }

    QTemporaryDir dir;
    bool valid = false;
};

// Milliseconds from starting the app to its "first frame"; negative when it never says so.
double startOnce(const QString &dataHome)
{
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("BROTELA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    app.start(QStringLiteral(BROTELA_APP), {});
    double ms = -1;
    while (app.waitForReadyRead(10000)) {
        if (app.readAll().contains("first frame")) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!app.waitForFinished(10000))
        app.kill();
    app.waitForFinished();
    return ms;
}

std::vector<double> &starts()
{
    static std::vector<double> all;
    return all;
}

void coldStart(benchmark::State &state)
{
    static DataHome home;
    if (!home.valid || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no photograph, or no display: run under xvfb-run");
        return;
    }
    // The first start fills the caches (files, fonts, shaders) that a second one finds warm.
    startOnce(home.dir.path());
    for (auto _ : state) {
        const double ms = startOnce(home.dir.path());
        if (ms < 0) {
            state.SkipWithError("the app showed no frame");
            return;
        }
        starts().push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(coldStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<double> all = starts();
    if (!all.empty()) {
        std::sort(all.begin(), all.end());
        const double median = all[all.size() / 2];
        std::printf("first frame: median %.0f ms (fastest %.0f, slowest %.0f) = %.2f of the %.0f ms target\n", median,
                    all.front(), all.back(), median / targetMs, targetMs);
    }
    return 0;
}
