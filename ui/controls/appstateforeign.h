#pragma once

// Publishes the app's one AppState (and the permission layer its prompt answers) to QML as
// singletons. main.cpp, or a test's setup, hands the instances over before the first QML
// engine asks for them; the engine never owns them.

#include "appstate.h"
#include "desktoppermissions.h"

#include "handedsingleton.h"

#include <QtQml/qqmlregistration.h>

// The one AppState as the QML singleton AppState.
struct AppStateForeign : HandedSingleton<AppState>
{
    Q_GADGET
    QML_FOREIGN(AppState)
    QML_SINGLETON
    QML_NAMED_ELEMENT(AppState)
};

// The desktop permission layer as the QML singleton DesktopPermissions, for its prompt.
struct DesktopPermissionsForeign : HandedSingleton<DesktopPermissions>
{
    Q_GADGET
    QML_FOREIGN(DesktopPermissions)
    QML_SINGLETON
    QML_NAMED_ELEMENT(DesktopPermissions)
};
