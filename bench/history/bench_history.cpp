// Opening "Mi finca" on a full history (100 entries, each with a camera-like 720 x 900 JPEG of
// about 150 KB) and scrolling it, in a real window: run under Xvfb, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" build/dev/bench/history/bench_history
// Each case prints its ratio to the floor measured in the same run: opening the screen on an
// empty history, and a frame in which nothing moves.

#include "accessibility.h"
#include "appstateforeign.h"
#include "desktopservices.h"
#include "framewindow.h"
#include "memorysettingsstore.h"
#include "pendingsender.h"
#include "samplehistory.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(BrotelaPlugin)

namespace {

const QList<DiagnosisRecord> &fullHistory()
{
    static const QList<DiagnosisRecord> history = sampleHistory(100);
    return history;
}

// The app's services over an in-memory store, and one window showing the history screen.
class Screen
{
public:
    explicit Screen(const QList<DiagnosisRecord> &history)
        : m_services(m_store, DesktopServices::Settings{})
    {
        m_store.setString(QStringLiteral("appLanguage"), QStringLiteral("es"));
        m_store.setString(QStringLiteral("permission.location"), QStringLiteral("Denied"));
        m_services.publish();
        m_state = std::make_unique<AppState>(&m_store);
        m_state->setHistory(history);
        AppStateForeign::setInstance(m_state.get());
        // Never started: the screen only lists what waits (nothing here).
        m_sender = std::make_unique<PendingSender>(m_state.get(), nullptr);
        PendingSenderForeign::setInstance(m_sender.get());
        AccessibilityForeign::setInstance(&m_accessibility);
        m_window = std::make_unique<FrameWindow>();
    }

    ~Screen()
    {
        delete m_view;
        // Decodings still running finish before the cache and the engine go.
        QThreadPool::globalInstance()->waitForDone();
    }

    // Builds the screen and returns the milliseconds until its first frame is on screen.
    double open()
    {
        QElapsedTimer timer;
        timer.start();
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Brotela\nHistoryView { width: 390; height: 844 }\n",
                          QUrl(QStringLiteral("qrc:/bench.qml")));
        m_view = qobject_cast<QQuickItem *>(component.create());
        m_view->setParentItem(m_window->contentItem());
        m_window->waitForFrame();
        return timer.nsecsElapsed() / 1e6;
    }

    // Moves the list on by one screen and returns the milliseconds until that frame is shown.
    double scrollOneScreen()
    {
        QObject *list = m_view->findChild<QObject *>(QStringLiteral("historyList"));
        return m_window->scrollOneScreen(list, -list->property("topMargin").toDouble());
    }

    double idleFrame() { return m_window->idleFrame(); }

private:
    MemorySettingsStore m_store;
    DesktopServices m_services;
    Accessibility m_accessibility{true};
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<PendingSender> m_sender;
    QQmlEngine m_engine;
    std::unique_ptr<FrameWindow> m_window;
    QQuickItem *m_view = nullptr;
};

double emptyOpenMs()
{
    Screen screen({});
    return screen.open();
}

void OpenFullHistory(benchmark::State &state)
{
    fullHistory();
    double floor = 0;
    double total = 0;
    // Manual time: only open() counts; building the state and the window does not.
    for (auto _ : state) {
        floor += emptyOpenMs();
        Screen screen(fullHistory());
        const double ms = screen.open();
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    state.counters["first_frame_ms"] = total / state.iterations();
    state.counters["ratio_to_empty_history"] = total / floor;
}
BENCHMARK(OpenFullHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void ScrollFullHistory(benchmark::State &state)
{
    Screen screen(fullHistory());
    screen.open();
    double idle = 0;
    double total = 0;
    double slowest = 0;
    for (auto _ : state) {
        const double ms = screen.scrollOneScreen();
        state.SetIterationTime(ms / 1000);
        total += ms;
        slowest = std::max(slowest, ms);
        idle += screen.idleFrame();
    }
    state.counters["ms_per_screen"] = total / state.iterations();
    state.counters["slowest_ms"] = slowest;
    state.counters["ratio_to_idle_frame"] = total / idle;
}
BENCHMARK(ScrollFullHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
