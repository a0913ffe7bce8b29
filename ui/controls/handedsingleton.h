#pragma once

// An object the app entry (or a test's setup) makes and hands over, published to QML as a
// singleton: the engine asks for it once and never owns it. Each published type declares its
// foreign struct on this base, e.g.
//     struct AppStateForeign : HandedSingleton<AppState>
//     { Q_GADGET QML_FOREIGN(AppState) QML_SINGLETON QML_NAMED_ELEMENT(AppState) };

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

template <typename T>
struct HandedSingleton
{
    static void setInstance(T *instance) { s_instance = instance; }

    static T *create(QQmlEngine *, QJSEngine *engine)
    {
        Q_ASSERT_X(s_instance, T::staticMetaObject.className(), "handed over before QML starts");
        Q_ASSERT(engine->thread() == s_instance->thread());
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
        return s_instance;
    }

private:
    inline static QPointer<T> s_instance;
};
