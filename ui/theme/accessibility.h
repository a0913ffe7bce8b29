#pragma once

// The platform's reduce-motion wish, for QML as the singleton Accessibility. On the desktop it
// follows GNOME's "enable-animations" setting, read once when the singleton is made; tests and
// previews assign reduceMotion directly.

#include <QByteArray>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Accessibility : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
public:
    explicit Accessibility(bool reduceMotion = false, QObject *parent = nullptr);

    static Accessibility *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    // What `gsettings get org.gnome.desktop.interface enable-animations` printed: only an
    // explicit "false" asks for reduced motion; no answer or anything else keeps the motion.
    [[nodiscard]] static bool reduceMotionFromGSettings(const QByteArray &output);
    // Asks the desktop; false when the setting cannot be read.
    [[nodiscard]] static bool desktopReducesMotion();

signals:
    void reduceMotionChanged();

private:
    bool m_reduceMotion;
};
