#pragma once

// The platform's reduce-motion wish, for QML as the singleton Accessibility. The app entry
// reads the desktop's setting and hands one instance over before QML starts; tests and
// previews hand their own and may assign reduceMotion directly.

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
struct AccessibilityForeign
{
    Q_GADGET
    QML_FOREIGN(Accessibility)
    QML_SINGLETON
    QML_NAMED_ELEMENT(Accessibility)
public:
    static void setInstance(Accessibility *accessibility) { s_instance = accessibility; }

    static Accessibility *create(QQmlEngine *, QJSEngine *engine)
    {
        Q_ASSERT_X(s_instance, "Accessibility", "main.cpp hands the setting over before QML starts");
        Q_ASSERT(engine->thread() == s_instance->thread());
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
        return s_instance;
    }

private:
    inline static QPointer<Accessibility> s_instance;
};
