// The photo picker on a folder of 1,000 camera-like photos (1600 x 1200 JPEGs with a camera's
// grain), in a real window: run under Xvfb, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" build/dev/bench/picker/bench_picker
// Each case prints its ratio to a floor measured in the same run: opening the picker on an empty
// folder, and a frame in which nothing moves. slowest_frame_ms is the GUI thread's longest stall
// while the grid fills and scrolls; a 60 Hz frame is 16.7 ms.

#include "accessibility.h"
#include "framewindow.h"
#include "photopickerviewmodel.h"
#include "testjpeg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(BrotelaPlugin)

namespace {

constexpr int photoCount = 1000;

// A folder of photoCount JPEGs, made once per run.
QString fullFolder()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        QImage base(1600, 1200, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < base.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(base.scanLine(y));
            for (int x = 0; x < base.width(); ++x) {
                const int grain = int(random.bounded(24));
                line[x] = qRgb(40 + x / 16 + grain, 90 + y / 12 + grain, 50 + grain);
            }
        }
        // Two encodings, written a thousand times: the decoder cannot tell copies apart.
        const QByteArray jpegs[] = {encodeJpeg(base, 85), encodeJpeg(base.mirrored(true, false), 85)};
        for (int i = 0; i < photoCount; ++i) {
            QFile file(QDir(folder.path()).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly) || file.write(jpegs[i % 2]) <= 0)
                qFatal("cannot write the photos");
        }
        return true;
    }();
    Q_UNUSED(made);
    return folder.path();
}

QString emptyFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

// The picker's view in a window of the phone's size, with its view model.
class Picker
{
public:
    Picker()
    {
        AccessibilityForeign::setInstance(&m_accessibility);
    }

    ~Picker()
    {
        delete m_view;
        QThreadPool::globalInstance()->waitForDone();
    }

    // Opens the picker on folder; returns the milliseconds until the grid is filled and drawn.
    double open(const QString &folder)
    {
        QElapsedTimer timer;
        timer.start();
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Brotela\n"
                          "PhotoPickerView { width: 390; height: 800; picker: PhotoPickerViewModel { } }\n",
                          QUrl(QStringLiteral("qrc:/bench.qml")));
        m_view = qobject_cast<QQuickItem *>(component.create());
        if (!m_view)
            qFatal("%s", qPrintable(component.errorString()));
        m_view->setParentItem(m_window.contentItem());
        m_model = m_view->property("picker").value<PhotoPickerViewModel *>();
        m_model->setFolder(QUrl::fromLocalFile(folder));
        m_model->present();
        m_window.resetSlowest();
        while (m_model->loading())
            m_window.waitForFrame();
        m_window.waitForFrame();
        return timer.nsecsElapsed() / 1e6;
    }

    // Moves the grid on by one screen; returns the milliseconds until that frame is shown.
    double scrollOneScreen() { return m_window.scrollOneScreen(m_view->findChild<QObject *>(QStringLiteral("photoGrid")), 0); }
    double idleFrame() { return m_window.idleFrame(); }
    // Lets the thumbnails of the screen shown arrive, frame by frame.
    void settle(int frames) { m_window.settle(frames); }
    [[nodiscard]] double slowestFrame() const { return m_window.slowestFrame(); }
    void resetSlowest() { m_window.resetSlowest(); }
    [[nodiscard]] int count() const { return m_model->photos()->rowCount(); }

private:
    Accessibility m_accessibility{true};
    QQmlEngine m_engine;
    FrameWindow m_window;
    QQuickItem *m_view = nullptr;
    PhotoPickerViewModel *m_model = nullptr;
};

void OpenPickerOnFullFolder(benchmark::State &state)
{
    fullFolder();
    double floor = 0;
    double total = 0;
    double slowest = 0;
    double slowestEmpty = 0;
    for (auto _ : state) {
        {
            Picker empty;
            floor += empty.open(emptyFolder());
            slowestEmpty = std::max(slowestEmpty, empty.slowestFrame());
        }
        Picker picker;
        const double ms = picker.open(fullFolder());
        if (picker.count() != photoCount)
            state.SkipWithError("the picker did not list every photo");
        slowest = std::max(slowest, picker.slowestFrame());
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    state.counters["listed_and_drawn_ms"] = total / state.iterations();
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["slowest_frame_empty_folder_ms"] = slowestEmpty;
    state.counters["ratio_to_empty_folder"] = total / floor;
}
BENCHMARK(OpenPickerOnFullFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ScrollFullFolder(benchmark::State &state)
{
    Picker picker;
    picker.open(fullFolder());
    picker.settle(30);
    picker.resetSlowest();
    double idle = 0;
    double total = 0;
    for (auto _ : state) {
        const double ms = picker.scrollOneScreen();
        state.SetIterationTime(ms / 1000);
        total += ms;
        // The new screen's thumbnails arrive while frames go on.
        picker.settle(3);
        idle += picker.idleFrame();
    }
    state.counters["ms_per_screen"] = total / state.iterations();
    state.counters["slowest_frame_ms"] = picker.slowestFrame();
    state.counters["ratio_to_idle_frame"] = total / idle;
}
BENCHMARK(ScrollFullFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
