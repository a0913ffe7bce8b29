// Starts of the real app as a returning farmer finds it (language chosen, location answered, a
// full history of 100 entries, each with its 720 x 900 photo): from starting the process to its
// window's first drawn and swapped frame, under the display the run is given (Xvfb with Mesa's
// software OpenGL, as in the suites). Qt's render-loop logs tell when that frame is swapped.
//
// Each path runs the app and its floor in turn (app, floor, app, floor...) and prints the
// medians and their ratio beside its target:
// - warm: caches (files, fonts, shaders) filled by an earlier start; the floor is an empty Qt
//   Quick window, warm too;
// - first launch: a fresh, empty cache folder for every start, the empty window's too;
// - one buffer: the second start after the app found its history stored as one buffer (as an
//   older version or another writer leaves it), against the second start of the same history
//   in the store's own form, one part per entry.
// Every timed frame of the app is read back in the app (BROTELA_FIRST_FRAME) and must show the
// hero picture and the home's texts, or the path fails.

#include "returningfarmer.h"
#include "sqlitesettingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int entries = 100;
constexpr int runs = 9;
// How long the start before the timed one runs on: time for whatever the app does once in the
// background after finding its store (a one-buffer history rewritten, say).
constexpr int settleMs = 2500;
const QString appFolder = QStringLiteral("Brotela/Brotela");

// A data folder whose settings hold a full history, as the app finds it on a farmer's phone;
// with oneBuffer the history is the single buffer an older writer leaves under the same key.
struct DataHome
{
    explicit DataHome(bool oneBuffer)
    {
        const QString folder = dir.filePath(appFolder);
        QDir().mkpath(folder);
        SqliteSettingsStore store(folder + QStringLiteral("/settings.sqlite"));
        const bool photographed = fillReturningFarmer(store, entries);
        store.waitForWrites();
        const auto parts = store.dataParts(QStringLiteral("history"));
        valid = photographed && parts && parts->size() > entries;
        if (oneBuffer && valid) {
            store.setData(QStringLiteral("history"), parts->join());
            store.waitForWrites();
            const auto stored = store.dataParts(QStringLiteral("history"));
            valid = stored && stored->size() == 1;
        }
    }

    // A fresh copy of this home, for a start that may change what it finds.
    [[nodiscard]] bool copyTo(const QString &home) const
    {
        const QDir from(dir.filePath(appFolder));
        const QString to = QDir(home).filePath(appFolder);
        QDir().mkpath(to);
        const QStringList files = from.entryList(QDir::Files);
        return std::all_of(files.begin(), files.end(), [&](const QString &name) {
            return QFile::copy(from.filePath(name), to + QLatin1Char('/') + name);
        });
    }

    QTemporaryDir dir;
    bool valid = false;
};

// Where a start finds its data and its cache, and where its first frame is to be written.
struct Folders
{
    QString dataHome;
    QString cacheHome;
    QString frameFile;
};

// Near white: only the texts and icons reach it; the hero under its shade stays below it.
[[nodiscard]] bool nearWhite(QRgb pixel)
{
    return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 225;
}

[[nodiscard]] int nearWhiteIn(const QImage &frame, const QRect &box)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += nearWhite(frame.pixel(x, y)) ? 1 : 0;
    return count;
}

// What the timed frame lacks of the home, or nothing when it is whole. The boxes are the texts'
// places in the 390 x 844 window; the least counts are about half of what the whole home shows
// there, so a missing or unfinished text fails while antialiasing does not.
[[nodiscard]] QString lackingOfHome(const QString &frameFile)
{
    const QImage frame = QImage(frameFile).convertToFormat(QImage::Format_RGB32);
    if (frame.size() != QSize(390, 844))
        return QStringLiteral("a frame of 390 x 844 (read back: %1 x %2)").arg(frame.width()).arg(frame.height());
    // The hero picture: between the subheadline and the cards only the picture and its shade
    // lie; the shade alone is even across a row, the photograph is not.
    qint64 steps = 0;
    qint64 count = 0;
    for (int y = 366; y < 380; ++y) {
        for (int x = 0; x + 1 < frame.width(); ++x) {
            const QRgb a = frame.pixel(x, y);
            const QRgb b = frame.pixel(x + 1, y);
            steps += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            ++count;
        }
    }
    if (double(steps) / double(count) < 1.0)
        return QStringLiteral("the hero picture");
    struct Text
    {
        const char *name;
        QRect box;
        int least;
    };
    const Text texts[] = {
        {"\"Brotela\"", QRect(QPoint(80, 72), QPoint(195, 106)), 380},
        {"the headline", QRect(QPoint(18, 176), QPoint(330, 290)), 3500},
        {"the subheadline", QRect(QPoint(18, 305), QPoint(375, 364)), 375},
        {"\"Diagnosticar\"", QRect(QPoint(36, 440), QPoint(180, 478)), 310},
        {"\"Identificar\"", QRect(QPoint(216, 450), QPoint(340, 486)), 260},
        {"the assistant card's texts", QRect(QPoint(76, 568), QPoint(310, 622)), 315},
        {"\"Diagnóstico reciente\"", QRect(QPoint(18, 652), QPoint(240, 690)), 460},
    };
    for (const Text &text : texts) {
        const int found = nearWhiteIn(frame, text.box);
        if (found < text.least)
            return QStringLiteral("%1 (%2 white pixels where the home has at least %3)")
                .arg(QString::fromUtf8(text.name)).arg(found).arg(text.least);
    }
    return {};
}

// Milliseconds from starting program to its window's first drawn frame, as Qt's own render loop
// reports it; negative when no frame comes. The render thread's first pass usually finds the
// window not ready and draws nothing, yet logs it as a frame, so a pass that skipped rendering
// does not count. With a frame file the program writes that frame there once it is out, which
// is waited for outside the time. The program is stopped then, at once, or after settleMs and
// as a farmer's close would (what it writes is written) when settle is set.
double startOnce(const QString &program, const Folders &folders, bool settle = false)
{
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folders.dataHome);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folders.cacheHome);
    // The driver's shader cache lives in the cache folder too, unless told otherwise.
    environment.remove(QStringLiteral("MESA_SHADER_CACHE_DIR"));
    environment.remove(QStringLiteral("MESA_GLSL_CACHE_DIR"));
    if (folders.frameFile.isEmpty())
        environment.remove(QStringLiteral("BROTELA_FIRST_FRAME"));
    else
        environment.insert(QStringLiteral("BROTELA_FIRST_FRAME"), folders.frameFile);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.scenegraph.time.renderloop.debug=true\nqt.scenegraph.renderloop.debug=true"));
    app.setProcessEnvironment(environment);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setReadChannel(QProcess::StandardError);
    if (!folders.frameFile.isEmpty())
        QFile::remove(folders.frameFile);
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
    if (ms >= 0 && !folders.frameFile.isEmpty()) {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(folders.frameFile) && waited.elapsed() < 5000) {
            app.waitForReadyRead(20);
            app.readAllStandardError();
        }
    }
    if (ms >= 0 && settle) {
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < settleMs) {
            app.waitForReadyRead(50);
            app.readAllStandardError();
        }
        app.terminate();
        if (app.waitForFinished(5000))
            return ms;
    }
    app.kill();
    app.waitForFinished();
    return ms;
}

// The paths whose start failed or whose frame was not the whole home.
std::vector<std::string> &failures()
{
    static std::vector<std::string> all;
    return all;
}

// Every path's times in milliseconds, by name.
std::map<std::string, std::vector<double>> &times()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// What a first launch left in its empty cache folder: the programs Qt keeps linked (one per
// material and state it met) and the driver's own entries (compiled shaders and their variants),
// each path's counts kept by name beside its times.
struct ShaderCounts
{
    std::vector<double> programs;
    std::vector<double> driverEntries;
};

std::map<std::string, ShaderCounts> &shaderCounts()
{
    static std::map<std::string, ShaderCounts> all;
    return all;
}

[[nodiscard]] int filesUnder(const QString &folder, const QStringList &nameFilters)
{
    int count = 0;
    QDirIterator it(folder, nameFilters, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QDirIterator files(it.next(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            count += files.next().endsWith(QLatin1String("/index")) ? 0 : 1;
    }
    return count;
}

void countShaders(const std::string &path, const QString &cacheHome)
{
    ShaderCounts &counts = shaderCounts()[path];
    counts.programs.push_back(filesUnder(cacheHome, {QStringLiteral("qtshadercache*")}));
    counts.driverEntries.push_back(filesUnder(cacheHome, {QStringLiteral("mesa_shader_cache*")}));
}

double median(std::vector<double> all)
{
    std::sort(all.begin(), all.end());
    return all.empty() ? 0 : all[all.size() / 2];
}

bool haveDisplay(benchmark::State &state, const DataHome &home)
{
    if (!home.valid || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no photograph, or no display: run under xvfb-run");
        return false;
    }
    return true;
}

// The app's timed start, whose frame must be the whole home; false (and the path failed) when not.
bool timeApp(benchmark::State &state, const std::string &path, const Folders &folders)
{
    const double ms = startOnce(QStringLiteral(BROTELA_APP), folders);
    if (ms < 0) {
        state.SkipWithError("the app drew no frame");
        failures().push_back(path);
        return false;
    }
    const QString lacking = lackingOfHome(folders.frameFile);
    if (!lacking.isEmpty()) {
        const std::string why = "the timed frame lacks " + lacking.toStdString();
        const QString kept = QDir::temp().filePath(QStringLiteral("bench_start-lacking.png"));
        QFile::remove(kept);
        QFile::copy(folders.frameFile, kept);
        std::fprintf(stderr, "%s: %s (the frame: %s)\n", path.c_str(), why.c_str(), qPrintable(kept));
        state.SkipWithError(why.c_str());
        failures().push_back(path);
        return false;
    }
    times()[path].push_back(ms);
    return true;
}

bool timeFloor(benchmark::State &state, const std::string &path, const Folders &folders)
{
    const double ms = startOnce(QStringLiteral(EMPTY_WINDOW), folders);
    if (ms < 0) {
        state.SkipWithError("the empty window drew no frame");
        return false;
    }
    times()[path].push_back(ms);
    return true;
}

DataHome &partsHome()
{
    static DataHome home(false);
    return home;
}

void warmStart(benchmark::State &state)
{
    DataHome &home = partsHome();
    if (!haveDisplay(state, home))
        return;
    const QTemporaryDir cache;
    const Folders folders{home.dir.path(), cache.path(), cache.filePath(QStringLiteral("frame.png"))};
    // The first starts fill the caches that the timed ones find warm.
    startOnce(QStringLiteral(BROTELA_APP), folders);
    startOnce(QStringLiteral(EMPTY_WINDOW), folders);
    for (auto _ : state) {
        if (!timeApp(state, "warm app", folders) || !timeFloor(state, "warm floor", folders))
            return;
        state.SetIterationTime(times()["warm app"].back() / 1000);
    }
}
BENCHMARK(warmStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

void firstLaunch(benchmark::State &state)
{
    DataHome &home = partsHome();
    if (!haveDisplay(state, home))
        return;
    for (auto _ : state) {
        const QTemporaryDir appCache;
        const QTemporaryDir floorCache;
        if (!timeApp(state, "first-launch app", {home.dir.path(), appCache.path(), appCache.filePath(QStringLiteral("frame.png"))})
            || !timeFloor(state, "first-launch floor", {home.dir.path(), floorCache.path(), floorCache.filePath(QStringLiteral("frame.png"))}))
            return;
        countShaders("first-launch app", appCache.path());
        countShaders("first-launch floor", floorCache.path());
        state.SetIterationTime(times()["first-launch app"].back() / 1000);
    }
}
BENCHMARK(firstLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

// Both forms run a first start on a fresh copy, left running a while and closed, then the timed
// second start on what that first start left.
void secondStart(benchmark::State &state)
{
    static DataHome oneBuffer(true);
    DataHome &parts = partsHome();
    if (!haveDisplay(state, oneBuffer) || !haveDisplay(state, parts))
        return;
    const QTemporaryDir cache;
    const QString frame = cache.filePath(QStringLiteral("frame.png"));
    startOnce(QStringLiteral(BROTELA_APP), {parts.dir.path(), cache.path(), frame});
    for (auto _ : state) {
        for (const auto &[home, path] : {std::pair {&oneBuffer, "one-buffer second start"}, std::pair {&parts, "parts second start"}}) {
            const QTemporaryDir data;
            if (!home->copyTo(data.path())) {
                state.SkipWithError("could not copy the data folder");
                return;
            }
            const Folders folders {data.path(), cache.path(), frame};
            if (startOnce(QStringLiteral(BROTELA_APP), folders, true) < 0) {
                state.SkipWithError("the app's first start drew no frame");
                return;
            }
            if (!timeApp(state, path, folders))
                return;
        }
        state.SetIterationTime(times()["one-buffer second start"].back() / 1000);
    }
}
BENCHMARK(secondStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

void printRatio(const char *what, const std::string &app, const std::string &floor, double target)
{
    const auto &all = times();
    if (!all.contains(app) || !all.contains(floor))
        return;
    const double appMs = median(all.at(app));
    const double floorMs = median(all.at(floor));
    if (appMs <= 0 || floorMs <= 0)
        return;
    const double ratio = appMs / floorMs;
    std::printf("%-16s %s median %.0f ms, %s median %.0f ms (%zu runs each): %.2f x, target <= %.1f x: %s\n", what,
                app.c_str(), appMs, floor.c_str(), floorMs, all.at(app).size(), ratio, target,
                ratio <= target ? "met" : "NOT met");
}

void printShaderCounts(const std::string &app, const std::string &floor)
{
    const auto &all = shaderCounts();
    if (!all.contains(app) || !all.contains(floor))
        return;
    std::printf("%-16s shaders cached by the first frame (medians): %s %.0f programs, %.0f driver entries; "
                "%s %.0f programs, %.0f driver entries\n",
                "", app.c_str(), median(all.at(app).programs), median(all.at(app).driverEntries), floor.c_str(),
                median(all.at(floor).programs), median(all.at(floor).driverEntries));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string &path : failures())
        std::printf("%s: FAILED (see above)\n", path.c_str());
    if (failures().empty() && !times().empty())
        std::printf("Every timed app frame was read back and shows the hero picture and the home's texts.\n");
    printRatio("warm start", "warm app", "warm floor", 2.0);
    printRatio("first launch", "first-launch app", "first-launch floor", 3.5);
    printShaderCounts("first-launch app", "first-launch floor");
    printRatio("one buffer", "one-buffer second start", "parts second start", 1.1);
    return 0;
}
