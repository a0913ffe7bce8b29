// Cold start of the real app as a returning farmer finds it (language chosen, location answered,
// a full history of 100 entries, each with its 720 x 900 photo): from starting the process to
// its window's first drawn and swapped frame, under the display the run is given (Xvfb with
// Mesa's software OpenGL, as in the suites), caches warm from a first start. Qt's render-loop
// logs tell when that frame is swapped.

#include "appstate.h"
#include "desktoppermissions.h"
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
        state.setLanguage(QStringLiteral("es"));
        state.setProvince(QStringLiteral("Litoral"));
        store.setString(DesktopPermissions::storeKey(Permissions::Resource::Location),
                        QStringLiteral("Denied"));
        valid = !photo.stored.isEmpty();
    }

    QTemporaryDir dir;
    bool valid = false;
};

// Milliseconds from starting the app to its window's first drawn frame, as Qt's own render loop
// reports it; negative when no frame comes. The render thread's first pass usually finds the
// window not ready and draws nothing, yet logs it as a frame, so a pass that skipped rendering
// does not count. The app is stopped then: what follows the first frame is not measured.
double startOnce(const QString &dataHome, const QString &program = QStringLiteral(BROTELA_APP))
{
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.scenegraph.time.renderloop.debug=true\nqt.scenegraph.renderloop.debug=true"));
    app.setProcessEnvironment(environment);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    app.start(program, {});
    double ms = -1;
    QByteArray log;
    bool skipped = false;
    while (ms < 0 && app.waitForReadyRead(10000)) {
        log += app.readAllStandardError();
        qsizetype end;
        while (ms < 0 && (end = log.indexOf('\n')) >= 0) {
            const QByteArray line = log.first(end);
            log.remove(0, end + 1);
            if (line.contains("syncAndRender: start"))
                skipped = false;
            else if (line.contains("skipping render"))
                skipped = true;
            else if (line.contains("frame rendered") && !skipped)
                ms = double(clock.nsecsElapsed()) / 1e6;
        }
    }
    app.kill();
    app.waitForFinished();
    return ms;
}

// First-frame times in milliseconds: the app's, and the empty window's (the floor).
std::vector<double> &starts(bool floor)
{
    static std::vector<double> app;
    static std::vector<double> empty;
    return floor ? empty : app;
}

void coldStart(benchmark::State &state, bool floor)
{
    static DataHome home;
    if (!home.valid || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no photograph, or no display: run under xvfb-run");
        return;
    }
    const QString program = floor ? QStringLiteral(EMPTY_WINDOW) : QStringLiteral(BROTELA_APP);
    // The first start fills the caches (files, fonts, shaders) that a second one finds warm.
    startOnce(home.dir.path(), program);
    for (auto _ : state) {
        const double ms = startOnce(home.dir.path(), program);
        if (ms < 0) {
            state.SkipWithError("no frame came");
            return;
        }
        starts(floor).push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK_CAPTURE(coldStart, app, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK_CAPTURE(coldStart, emptyWindow, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

double median(std::vector<double> all)
{
    std::sort(all.begin(), all.end());
    return all.empty() ? 0 : all[all.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double appMs = median(starts(false));
    const double floorMs = median(starts(true));
    if (appMs > 0 && floorMs > 0)
        std::printf("first frame: app median %.0f ms, empty window %.0f ms = %.2f of the floor; %.2f of the %.0f ms target\n",
                    appMs, floorMs, appMs / floorMs, appMs / targetMs, targetMs);
    return 0;
}
