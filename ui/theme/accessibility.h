#pragma once

// The platform's reduce-motion wish, for QML as the singleton Accessibility. The app entry
// reads the desktop's setting and hands one instance over before QML starts; tests and
// previews hand their own and may assign reduceMotion directly.

#include "handedsingleton.h"

#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

class Accessibility : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
public:
    // No default: whoever makes the one instance says what the desktop asked for.
    explicit Accessibility(bool reduceMotion, QObject *parent = nullptr);

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

signals:
    void reduceMotionChanged();

private:
    bool m_reduceMotion;
};

// The handed-over Accessibility as the QML singleton Accessibility; the engine never owns it.
struct AccessibilityForeign : HandedSingleton<Accessibility>
{
    Q_GADGET
    QML_FOREIGN(Accessibility)
    QML_SINGLETON
    QML_NAMED_ELEMENT(Accessibility)
};
