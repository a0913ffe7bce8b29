/*
 * Prints one line per swapped frame to the error stream, and the items' centres once. The GUI
 * thread reads the watches into atomics after each frame's animations, and the swap only loads and
 * prints those numbers, so the render thread never touches the watched QML objects. The app's
 * watches look their targets up by object name and give NaN until these exist.
 */
#include "framelog.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>

FrameLog::FrameLog(QQuickWindow *window, QList<Watch> watches, QStringList items)
    : QObject(window)
    , m_window(window)
    , m_watches(std::move(watches))
    , m_items(std::move(items))
    , m_values(std::make_unique<std::atomic<double>[]>(std::size_t(m_watches.size())))
{
    // A first reading, so that a swap coming before any afterAnimating does not print the zeros
    // the array is made with.
    sample();
    connect(window, &QQuickWindow::afterAnimating, this, &FrameLog::sample, Qt::DirectConnection);
    // Written where the frame is swapped, on the render thread: a queued line would carry the
    // GUI thread's delay.
    connect(window, &QQuickWindow::frameSwapped, this, &FrameLog::swapped, Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, this, &FrameLog::placeItems, Qt::QueuedConnection);
}

FrameLog::~FrameLog()
{
    // QObject's own destructor would disconnect only after the members are gone, when swapped() on
    // the render thread could still read them.
    disconnect(m_window, nullptr, this, nullptr);
}

void FrameLog::sample()
{
    for (qsizetype i = 0; i < m_watches.size(); ++i)
        m_values[std::size_t(i)].store(m_watches[i](), std::memory_order_relaxed);
}

void FrameLog::swapped()
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    QByteArray line = "frame " + QByteArray::number(qint64(now.count()));
    for (qsizetype i = 0; i < m_watches.size(); ++i)
        line += ' ' + QByteArray::number(m_values[std::size_t(i)].load(std::memory_order_relaxed), 'f', 4);
    line += '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

void FrameLog::placeItems()
{
    if (m_placed)
        return;
    // Set before the search, so an item missing at this first swap is left out for good.
    m_placed = true;
    QByteArray lines;
    for (const QString &name : std::as_const(m_items)) {
        const auto *item = m_window->findChild<QQuickItem *>(name);
        if (!item)
            continue;
        const QPointF centre = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2));
        lines += "item " + name.toUtf8() + ' ' + QByteArray::number(qRound(centre.x())) + ' '
                 + QByteArray::number(qRound(centre.y())) + '\n';
    }
    std::fwrite(lines.constData(), 1, std::size_t(lines.size()), stderr);
    std::fflush(stderr);
}

namespace {

// A QML property of a named item, found once it exists; NaN before.
struct NamedValue
{
    QQuickWindow *window;
    QString name;
    QByteArray path;
    QByteArray property;
    // Turns null when the object is destroyed, and the next read searches again.
    QPointer<QObject> found = {};

    double operator()()
    {
        if (!found) {
            QObject *object = window->findChild<QObject *>(name);
            if (object && !path.isEmpty())
                object = object->property(path).value<QObject *>();
            // With path "presentation" and property "sheetPanel/offset", the item's presentation
            // object is searched for a child named sheetPanel; a plain "clock" is read from the
            // object itself.
            if (object && !property.contains('/'))
                found = object;
            else if (object)
                found = object->findChild<QObject *>(QString::fromUtf8(property.first(property.indexOf('/'))));
            if (!found)
                return qQNaN();
        }
        // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
        const QByteArray leaf = property.mid(property.lastIndexOf('/') + 1);
        bool ok = false;
        const double value = found->property(leaf).toDouble(&ok);
        return ok ? value : qQNaN();
    }
};

} // namespace

void watchAppFrames(QQuickWindow *window)
{
    // The window is the parent and deletes it.
    new FrameLog(window,
                 {NamedValue{window, QStringLiteral("contentView"), {}, "clock"},
                  NamedValue{window, QStringLiteral("assistantSheet"), "presentation", "sheetPanel/offset"}},
                 {QStringLiteral("navHome"), QStringLiteral("navHistory"), QStringLiteral("navCamera"),
                  QStringLiteral("navProfile"), QStringLiteral("navAssistant"), QStringLiteral("scanBack")});
}
