#pragma once

// A developer's view of the frames a window shows, for the frame benchmarks: one line on the
// error stream per swapped frame, with the time (the monotonic clock's nanoseconds, the same
// clock every process reads) and the values of a few watched quantities as they stood when the
// frame was synchronised, so that a reader outside the process can tell when something first
// moved after its input and how evenly it moved. Once the first frame is up, the centres of the
// named items are given in screen coordinates, for a pointer to reach them.
//
//   frame <ns> <value> <value> ...
//   item <name> <x> <y>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QQuickWindow;

class FrameLog : public QObject
{
public:
    // A watched quantity, read on the GUI thread once the frame's animations have advanced.
    using Watch = std::function<double()>;

    FrameLog(QQuickWindow *window, QList<Watch> watches, QStringList items);
    ~FrameLog() override;

private:
    void sample();
    void swapped();
    void placeItems();

    QQuickWindow *m_window;
    QList<Watch> m_watches;
    QStringList m_items;
    // Written on the GUI thread while it prepares a frame, read on the render thread as the
    // frame is swapped.
    std::unique_ptr<std::atomic<double>[]> m_values;
    bool m_placed = false;
};

// The app's own watch: the tab change's clock (0 to 1, 1 when still) and how far the assistant
// sheet's panel stands below its open place; the bar's buttons and the scan screen's way back
// home are the items placed.
void watchAppFrames(QQuickWindow *window);
