#pragma once

// What the desktop session asks of apps, read once at start by the app entry and handed to the
// libraries (which never ask the desktop themselves).

#include <QByteArray>
#include <QProcess>

namespace DesktopAccessibility {

// What `gsettings get org.gnome.desktop.interface enable-animations` printed: only an explicit
// "false" asks for reduced motion; no answer or anything else keeps the motion.
[[nodiscard]] bool reduceMotionFromGSettings(const QByteArray &output);

// The question to the desktop through gsettings (whatever backend the session uses), put when
// made, so that the answer comes while the app builds its services; answer() waits for it, at
// most for the time given, before the first frame is drawn. A reply that has not come by then,
// or no gsettings at all, counts as "keep the motion".
class ReduceMotionQuestion
{
public:
    ReduceMotionQuestion();
    ~ReduceMotionQuestion();
    ReduceMotionQuestion(const ReduceMotionQuestion &) = delete;
    ReduceMotionQuestion &operator=(const ReduceMotionQuestion &) = delete;

    [[nodiscard]] bool answer(int waitMs);

private:
    QProcess m_process;
    bool m_asked = false;
};

}
