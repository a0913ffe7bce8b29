// Tabs as a farmer's finger meets them, in the real app (language chosen, location answered, a
// full history of 100 entries with their photos): pointer presses and releases sent into the X
// server, as a finger's reach the window, on the bar's "Mi finca" (a first visit), "Inicio"
// (back home, a screen seen before), "Perfil" (a first visit), the camera button (the scan
// screen, made ahead with its camera off, which starts as the tab is chosen) and its way back home,
// and "Asistente" (the sheet rising). Each tap is timed to the first swapped frame in which the
// change has moved, and every frame of the change is timed until it comes to rest. The floor is
// a bare Qt Quick window whose MouseArea slides a band, tapped and read the same way in the
// same run. Both programs write one line per swapped frame (the app's frame log), stamped with
// the monotonic clock this program reads too.
//
// Every row runs twice, each on an X server of its own (Xvfb with Mesa's software OpenGL): on the
// cores this program is given, and with the app, the floor and their X server held to two of
// them (the first two it is given, or BROTELA_BENCH_TWO_CORES, e.g. "0,1").
// The first tap comes 1.5 s after the home's first frame, the others 0.8 s after the change
// before came to rest: a farmer's pace.

#include "desktoppermissions.h"
#include "returningfarmer.h"
#include "sqlitesettingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr int entries = 100;
// Over the floor's tap, what a tap may take to its first moving frame: two frames at 60 Hz.
constexpr double tapAllowanceMs = 33;
constexpr double targetFps = 50;
constexpr double longestFrameMs = 33;
constexpr int firstTapWaitMs = 1500;
constexpr int betweenTapsMs = 800;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A data folder whose settings hold a full history, as the app finds it on a farmer's phone.
struct DataHome
{
    DataHome()
    {
        const QString folder = dir.filePath(QStringLiteral("Brotela/Brotela"));
        QDir().mkpath(folder);
        SqliteSettingsStore store(folder + QStringLiteral("/settings.sqlite"));
        valid = fillReturningFarmer(store, entries);
        // No camera here: the scan screen shows its picture and its message, with no prompt over it.
        store.setString(DesktopPermissions::storeKey(Permissions::Resource::Camera), QStringLiteral("Denied"));
    }

    QTemporaryDir dir;
    bool valid = false;
};

// Pointer presses through the XTest extension, the way input devices reach the server. The
// extension's library is opened at run time: only its runtime part is installed here.
class Pointer
{
public:
    explicit Pointer(const QByteArray &display)
        : m_name(display)
        , m_display(XOpenDisplay(display.constData()))
        , m_library(dlopen("libXtst.so.6", RTLD_NOW))
    {
        if (m_library) {
            m_motion = reinterpret_cast<MotionFn>(dlsym(m_library, "XTestFakeMotionEvent"));
            m_button = reinterpret_cast<ButtonFn>(dlsym(m_library, "XTestFakeButtonEvent"));
        }
    }
    ~Pointer()
    {
        if (m_display)
            XCloseDisplay(m_display);
        if (m_library)
            dlclose(m_library);
    }
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;

    [[nodiscard]] bool valid() const { return m_display && m_motion && m_button; }
    [[nodiscard]] QString name() const { return QString::fromLatin1(m_name); }
    void moveTo(int x, int y)
    {
        m_motion(m_display, -1, x, y, 0);
        XFlush(m_display);
    }
    void button(bool down)
    {
        m_button(m_display, 1, down ? True : False, 0);
        XFlush(m_display);
    }

private:
    using MotionFn = int (*)(Display *, int, int, int, unsigned long);
    using ButtonFn = int (*)(Display *, unsigned int, int, unsigned long);
    QByteArray m_name;
    Display *m_display;
    void *m_library;
    MotionFn m_motion = nullptr;
    ButtonFn m_button = nullptr;
};

// An X server of the run's own (Xvfb with GLX, as the suites use), held to the given cores with
// the programs it shows, since it takes their frames; empty cores leave it free.
class XServer
{
public:
    explicit XServer(const QString &cores)
    {
        // The server writes its display number once it takes connections.
        const QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                    QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("+extension"),
                                    QStringLiteral("GLX"), QStringLiteral("-nolisten"), QStringLiteral("tcp")};
        if (cores.isEmpty())
            m_process.start(QStringLiteral("Xvfb"), arguments);
        else
            m_process.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), cores, QStringLiteral("Xvfb")} + arguments);
        QByteArray number;
        while (!number.endsWith('\n') && m_process.waitForReadyRead(10000))
            number += m_process.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            m_name = ':' + number.trimmed();
    }
    ~XServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    [[nodiscard]] QByteArray name() const { return m_name; }

private:
    QProcess m_process;
    QByteArray m_name;
};

struct Frame
{
    qint64 ns;
    std::vector<double> values;
};

// One program running with its frame log read as it comes.
class Watched
{
public:
    Watched(const QString &program, const QString &cores, const QString &display, const QString &dataHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        environment.insert(QStringLiteral("BROTELA_FRAME_LOG"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setReadChannel(QProcess::StandardError);
        if (cores.isEmpty())
            m_process.start(program, {});
        else
            m_process.start(QStringLiteral("taskset"), {QStringLiteral("-c"), cores, program});
    }
    ~Watched()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;

    // Reads what the program wrote, for at most ms milliseconds or until done() says so.
    template<typename Done>
    bool readUntil(int ms, Done done)
    {
        const qint64 end = nowNs() + qint64(ms) * 1000000;
        while (!done()) {
            const qint64 left = (end - nowNs()) / 1000000;
            if (left <= 0)
                return false;
            if (!m_process.waitForReadyRead(int(std::max<qint64>(1, left))) && m_process.state() != QProcess::Running)
                return false;
            m_pending += m_process.readAllStandardError();
            qsizetype eol;
            while ((eol = m_pending.indexOf('\n')) >= 0) {
                take(m_pending.first(eol));
                m_pending.remove(0, eol + 1);
            }
        }
        return true;
    }
    void idle(int ms)
    {
        readUntil(ms, [] { return false; });
    }

    std::map<QByteArray, QPoint> items;
    std::vector<Frame> frames;

private:
    void take(const QByteArray &line)
    {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 2 && words[0] == "frame") {
            Frame frame{words[1].toLongLong(), {}};
            for (qsizetype i = 2; i < words.size(); ++i)
                frame.values.push_back(words[i].toDouble());
            frames.push_back(std::move(frame));
        } else if (words.size() == 4 && words[0] == "item") {
            items[words[1]] = QPoint(words[2].toInt(), words[3].toInt());
        }
    }

    QProcess m_process;
    QByteArray m_pending;
};

// One change as the frames showed it: from the tap to the first frame that moved, and every
// frame interval from that frame until the change came to rest.
struct Change
{
    double tapMs = -1;
    std::vector<double> intervalsMs;

    [[nodiscard]] double fps() const
    {
        double total = 0;
        for (double interval : intervalsMs)
            total += interval;
        return total > 0 ? 1000.0 * double(intervalsMs.size()) / total : 0;
    }
    [[nodiscard]] double longestMs() const
    {
        return intervalsMs.empty() ? 0 : *std::max_element(intervalsMs.begin(), intervalsMs.end());
    }
};

// Taps the named item and follows the watched value at index `watch` as progress from `from`
// to `to` (from read at the tap when NaN): moving once strictly between, at rest on reaching to.
std::optional<Change> tapAndFollow(Watched &program, Pointer &pointer, const QByteArray &item, std::size_t watch,
                                   double from, double to)
{
    const auto found = program.items.find(item);
    if (found == program.items.end())
        return std::nullopt;
    pointer.moveTo(found->second.x(), found->second.y());
    program.idle(30);
    pointer.button(true);
    program.idle(60);
    if (std::isnan(from) && !program.frames.empty() && watch < program.frames.back().values.size())
        from = program.frames.back().values[watch];
    const std::size_t before = program.frames.size();
    pointer.button(false);
    const qint64 tapNs = nowNs();
    const auto progress = [&](const Frame &frame) {
        const double value = watch < frame.values.size() ? frame.values[watch] : qQNaN();
        return std::isnan(value) || from == to ? qQNaN() : (value - from) / (to - from);
    };
    Change change;
    std::size_t first = 0;
    std::size_t seen = before;
    bool rested = false;
    const bool done = program.readUntil(5000, [&] {
        for (; seen < program.frames.size() && !rested; ++seen) {
            const Frame &frame = program.frames[seen];
            const double p = progress(frame);
            if (std::isnan(p) || frame.ns < tapNs)
                continue;
            const bool moving = p > 1e-6 && p < 1 - 1e-6;
            if (first == 0 && (moving || (p >= 1 && seen > before && progress(program.frames[seen - 1]) < 1))) {
                first = seen;
                change.tapMs = double(frame.ns - tapNs) / 1e6;
            }
            if (first != 0 && seen > first)
                change.intervalsMs.push_back(double(frame.ns - program.frames[seen - 1].ns) / 1e6);
            if (first != 0 && p >= 1 - 1e-6)
                rested = true;
        }
        return rested;
    });
    if (!done)
        return std::nullopt;
    return change;
}

// The taps of one run of the app, and of the floor.
struct AppRun
{
    Change history, home, profile, scan, scanBack, sheet;
};

std::optional<AppRun> runApp(const QString &dataHome, const QString &cores, Pointer &pointer)
{
    Watched app(QStringLiteral(BROTELA_APP), cores, pointer.name(), dataHome);
    if (!app.readUntil(20000, [&] { return app.items.size() >= 6; }))
        return std::nullopt;
    app.idle(firstTapWaitMs);
    AppRun run;
    // Watched values: 0 the tab change's clock (1 at rest), 1 the sheet panel's offset.
    const auto tab = [&](const QByteArray &item) { return tapAndFollow(app, pointer, item, 0, 0, 1); };
    const auto history = tab("navHistory");
    app.idle(betweenTapsMs);
    const auto home = tab("navHome");
    app.idle(betweenTapsMs);
    const auto profile = tab("navProfile");
    app.idle(betweenTapsMs);
    const auto scan = tab("navCamera");
    app.idle(betweenTapsMs);
    const auto scanBack = tab("scanBack");
    app.idle(betweenTapsMs);
    const auto sheet = tapAndFollow(app, pointer, "navAssistant", 1, qQNaN(), 0);
    if (!history || !home || !profile || !scan || !scanBack || !sheet)
        return std::nullopt;
    return AppRun{*history, *home, *profile, *scan, *scanBack, *sheet};
}

std::optional<std::vector<Change>> runFloor(const QString &cores, Pointer &pointer)
{
    Watched floor(QStringLiteral(BARE_WINDOW), cores, pointer.name(), QDir::tempPath());
    if (!floor.readUntil(20000, [&] { return !floor.items.empty(); }))
        return std::nullopt;
    floor.idle(firstTapWaitMs);
    std::vector<Change> taps;
    for (int i = 0; i < 3; ++i) {
        const auto change = tapAndFollow(floor, pointer, "tapArea", 0, 0, 390);
        if (!change)
            return std::nullopt;
        taps.push_back(*change);
        floor.idle(betweenTapsMs);
    }
    return taps;
}

struct Results
{
    std::vector<AppRun> app;
    std::vector<Change> floor;
};

std::map<bool, Results> &results()
{
    static std::map<bool, Results> all;
    return all;
}

// The first two cores this program may run on, unless the environment names others.
QString twoCores()
{
    if (const QString named = qEnvironmentVariable("BROTELA_BENCH_TWO_CORES"); !named.isEmpty())
        return named;
    cpu_set_t set;
    CPU_ZERO(&set);
    QStringList cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cores << QString::number(cpu);
    return cores.join(u',');
}

void tabs(benchmark::State &state, bool held)
{
    static DataHome home;
    const QString cores = held ? twoCores() : QString();
    const XServer server(cores);
    Pointer pointer(server.name());
    if (!home.valid || server.name().isEmpty() || !pointer.valid()) {
        state.SkipWithError("no photograph, no Xvfb or no XTest");
        return;
    }
    // A first start fills the caches (files, fonts, shaders) that the measured ones find warm.
    runApp(home.dir.path(), cores, pointer);
    Results &kept = results()[held];
    for (auto _ : state) {
        const auto app = runApp(home.dir.path(), cores, pointer);
        const auto floor = runFloor(cores, pointer);
        if (!app || !floor) {
            state.SkipWithError("a tap found no item, or a change never came to rest");
            return;
        }
        kept.app.push_back(*app);
        kept.floor.insert(kept.floor.end(), floor->begin(), floor->end());
        state.SetIterationTime(std::max(app->history.tapMs, app->profile.tapMs) / 1000);
    }
}
BENCHMARK_CAPTURE(tabs, allCores, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK_CAPTURE(tabs, twoCores, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

double median(std::vector<double> all)
{
    std::sort(all.begin(), all.end());
    return all.empty() ? 0 : all[all.size() / 2];
}

template<typename Pick>
std::vector<double> each(const std::vector<AppRun> &runs, Pick pick)
{
    std::vector<double> values;
    for (const AppRun &run : runs)
        values.push_back(pick(run));
    return values;
}

void report(const char *label, const Results &kept)
{
    if (kept.app.empty() || kept.floor.empty())
        return;
    std::vector<double> floorTaps, floorFps, floorLongest;
    for (const Change &change : kept.floor) {
        floorTaps.push_back(change.tapMs);
        floorFps.push_back(change.fps());
        floorLongest.push_back(change.longestMs());
    }
    const double floorTap = median(floorTaps);
    const double target = floorTap + tapAllowanceMs;
    std::printf("%s: bare window tap to first moving frame %.0f ms (slide %.0f fps, longest frame %.1f ms); target floor + %.0f = %.0f ms\n",
                label, floorTap, median(floorFps), median(floorLongest), tapAllowanceMs, target);
    const auto tapLine = [&](const char *what, std::vector<double> taps) {
        const double tap = median(taps);
        std::printf("%s:   tap %-28s median %.0f ms, worst %.0f ms = floor + %.0f ms (target + %.0f) %s\n", label, what, tap,
                    *std::max_element(taps.begin(), taps.end()), tap - floorTap, tapAllowanceMs, tap <= target ? "met" : "NOT met");
    };
    tapLine("\"Mi finca\" (first visit)", each(kept.app, [](const AppRun &run) { return run.history.tapMs; }));
    tapLine("\"Perfil\" (first visit)", each(kept.app, [](const AppRun &run) { return run.profile.tapMs; }));
    tapLine("\"Inicio\" (seen before)", each(kept.app, [](const AppRun &run) { return run.home.tapMs; }));
    tapLine("camera (scan, made ahead)", each(kept.app, [](const AppRun &run) { return run.scan.tapMs; }));
    tapLine("scan's way back home", each(kept.app, [](const AppRun &run) { return run.scanBack.tapMs; }));
    tapLine("\"Asistente\" (sheet)", each(kept.app, [](const AppRun &run) { return run.sheet.tapMs; }));
    const auto motionLine = [&](const char *what, Change AppRun::*change) {
        const double fps = median(each(kept.app, [&](const AppRun &run) { return (run.*change).fps(); }));
        const std::vector<double> longest = each(kept.app, [&](const AppRun &run) { return (run.*change).longestMs(); });
        const double worst = *std::max_element(longest.begin(), longest.end());
        std::printf("%s:   %-22s median %.0f fps = %.2f of 60/s (target >= %.0f fps, %.2f), longest frame median %.1f ms, worst %.1f ms (target <= %.0f) %s\n",
                    label, what, fps, fps / 60, targetFps, targetFps / 60, median(longest), worst, longestFrameMs,
                    fps >= targetFps && worst <= longestFrameMs ? "met" : "NOT met");
    };
    motionLine("slide to \"Mi finca\"", &AppRun::history);
    motionLine("slide to \"Inicio\"", &AppRun::home);
    motionLine("slide to \"Perfil\"", &AppRun::profile);
    motionLine("slide to the scan", &AppRun::scan);
    motionLine("slide back home", &AppRun::scanBack);
    motionLine("assistant sheet rise", &AppRun::sheet);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report("all cores", results()[false]);
    report(qPrintable(QStringLiteral("two cores (%1)").arg(twoCores())), results()[true]);
    return 0;
}
