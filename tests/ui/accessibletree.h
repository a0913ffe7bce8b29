#pragma once

// The accessibility tree as a screen reader gets it from Qt (QAccessibleInterface), for the QML
// tests: every node reachable from a window, with its role, name, states, place and value range,
// and a screen reader's actions on one item.

#include <QAccessible>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>
#include <QVariantMap>

class AccessibleTree : public QObject
{
    Q_OBJECT
    // Qt builds the controls' part of the tree only while a screen reader is connected.
    Q_PROPERTY(bool active READ active CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] static bool active() { return QAccessible::isActive(); }

    // Every node under the window that holds item, parents before children.
    Q_INVOKABLE QVariantList nodes(QQuickItem *item) const
    {
        QVariantList found;
        if (item && item->window())
            collect(QAccessible::queryAccessibleInterface(item->window()), found, 0);
        return found;
    }

    // The node Qt gives for item itself, as nodes() lists it (empty without one).
    Q_INVOKABLE QVariantMap node(QQuickItem *item) const
    {
        QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return iface ? describe(iface) : QVariantMap();
    }

    // What a screen reader's action (press, increase, decrease, ...) on the item does; false when
    // the item offers no such action.
    Q_INVOKABLE bool act(QQuickItem *item, const QString &action) const
    {
        QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(action))
            return false;
        actions->doAction(action);
        return true;
    }

    Q_INVOKABLE static QString pressAction() { return QAccessibleActionInterface::pressAction(); }
    Q_INVOKABLE static QString increaseAction() { return QAccessibleActionInterface::increaseAction(); }

private:
    static void collect(QAccessibleInterface *iface, QVariantList &found, int depth)
    {
        if (!iface || !iface->isValid() || depth > 100)
            return;
        if (depth > 0)
            found.append(describe(iface));
        for (int i = 0; i < iface->childCount(); ++i)
            collect(iface->child(i), found, depth + 1);
    }

    static QVariantMap describe(QAccessibleInterface *iface)
    {
        const QAccessible::State state = iface->state();
        const QRect rect = iface->rect();
        QVariantMap node{
            {QStringLiteral("name"), iface->text(QAccessible::Name)},
            {QStringLiteral("description"), iface->text(QAccessible::Description)},
            {QStringLiteral("role"), int(iface->role())},
            {QStringLiteral("objectName"), iface->object() ? iface->object()->objectName() : QString()},
            // The item behind the node, for a test to tap.
            {QStringLiteral("item"), QVariant::fromValue(iface->object())},
            {QStringLiteral("invisible"), bool(state.invisible)},
            {QStringLiteral("disabled"), bool(state.disabled)},
            {QStringLiteral("checkable"), bool(state.checkable)},
            {QStringLiteral("checked"), bool(state.checked)},
            {QStringLiteral("selectable"), bool(state.selectable)},
            {QStringLiteral("selected"), bool(state.selected)},
            {QStringLiteral("x"), rect.x()},
            {QStringLiteral("y"), rect.y()},
            {QStringLiteral("width"), rect.width()},
            {QStringLiteral("height"), rect.height()},
        };
        if (QAccessibleValueInterface *value = iface->valueInterface()) {
            node.insert(QStringLiteral("value"), value->currentValue());
            node.insert(QStringLiteral("minimum"), value->minimumValue());
            node.insert(QStringLiteral("maximum"), value->maximumValue());
            node.insert(QStringLiteral("step"), value->minimumStepSize());
        }
        return node;
    }
};
