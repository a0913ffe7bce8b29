#pragma once

// Publishes the app's one AppState (and the permission layer its prompt answers) to QML as
// singletons. main.cpp, or a test's setup, hands the instances over before the first QML
// engine asks for them; the engine never owns them.

#include "appstate.h"
#include "desktoppermissions.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The one AppState as the QML singleton AppState.
struct AppStateForeign
{
    Q_GADGET
    QML_FOREIGN(AppState)
    QML_SINGLETON
    QML_NAMED_ELEMENT(AppState)
public:
    static void setInstance(AppState *state) { s_instance = state; }

    static AppState *create(QQmlEngine *, QJSEngine *engine)
    {
        Q_ASSERT_X(s_instance, "AppState", "main.cpp hands the state over before QML starts");
        Q_ASSERT(engine->thread() == s_instance->thread());
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
        return s_instance;
    }

private:
    inline static QPointer<AppState> s_instance;
};

// The desktop permission layer as the QML singleton DesktopPermissions, for its prompt.
struct DesktopPermissionsForeign
{
    Q_GADGET
    QML_FOREIGN(DesktopPermissions)
    QML_SINGLETON
    QML_NAMED_ELEMENT(DesktopPermissions)
public:
    static void setInstance(DesktopPermissions *permissions) { s_instance = permissions; }

    static DesktopPermissions *create(QQmlEngine *, QJSEngine *engine)
    {
        Q_ASSERT_X(s_instance, "DesktopPermissions", "main.cpp hands the permissions over before QML starts");
        Q_ASSERT(engine->thread() == s_instance->thread());
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
        return s_instance;
    }

private:
    inline static QPointer<DesktopPermissions> s_instance;
};
