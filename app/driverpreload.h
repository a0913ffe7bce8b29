#pragma once

#include <QThread>

#include <memory>

// Loads and starts the graphics driver on a thread of its own while the GUI thread opens the
// store and loads the screens: the window's first context would otherwise do it on the GUI
// thread, in the middle of building the window, and the software driver alone (its code
// generator among it) takes some 25 ms to load. A context made and let go here leaves the
// driver loaded, and the window's own context finds it so. Without an OpenGL scene graph it does
// nothing.
class DriverPreload
{
public:
    // Call after the application object exists, as early as can be.
    DriverPreload();
    // Waits for the thread to end (at once when it has).
    ~DriverPreload();

    DriverPreload(const DriverPreload &) = delete;
    DriverPreload &operator=(const DriverPreload &) = delete;

    // True when a thread was started to load the driver.
    [[nodiscard]] bool started() const { return m_thread != nullptr; }
    // Waits for the driver to be loaded (at once when nothing was started).
    void wait();

private:
    std::unique_ptr<QThread> m_thread;
};
