/*
 * Gives each AccessibleButton its own accessibility node, made by a factory that the first
 * button's constructor installs. The node keeps no copy of what it reports: name, role and choice
 * come from the item's Accessible attachment, enabled and pressed from the target, read afresh on
 * each query. A press travels from doAction through press() to the target's clicked; a change of
 * target or of its enabled state travels the other way, as a state-change event.
 */
#include "accessiblebutton.h"

#include "accessibleattachment.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

namespace {

// The node Qt's accessibility asks for when it meets an AccessibleButton.
class ButtonInterface : public QAccessibleObject, public QAccessibleActionInterface
{
public:
    explicit ButtonInterface(AccessibleButton *button)
        : QAccessibleObject(button)
    {
    }

    [[nodiscard]] AccessibleButton *button() const { return static_cast<AccessibleButton *>(object()); }

    [[nodiscard]] QWindow *window() const override { return button()->window(); }

    // The nearest item above that Qt lists, as Qt's own nodes find their parent.
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = button()->window();
        for (QQuickItem *item = button()->parentItem(); item; item = item->parentItem()) {
            // The content item stands for the window, so reaching it ends the walk with the
            // window's own node.
            if (window && item == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (inAccessibilityTree(item))
                return QAccessible::queryAccessibleInterface(item);
        }
        return nullptr;
    }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        const QObject *attachment = accessibleAttachment(button());
        if (!attachment)
            return {};
        switch (kind) {
        case QAccessible::Name:
            return attachment->property("name").toString();
        case QAccessible::Description:
            return attachment->property("description").toString();
        default:
            return {};
        }
    }

    [[nodiscard]] QAccessible::Role role() const override
    {
        const QObject *attachment = accessibleAttachment(button());
        const int role = attachment ? attachment->property("role").toInt() : 0;
        // A missing attachment and an unset role both give 0, which is NoRole, and fall back to a
        // push button; a tab's role passes through.
        return role != QAccessible::NoRole ? QAccessible::Role(role) : QAccessible::Button;
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        const AccessibleButton *self = button();
        const QQuickItem *target = self->target();
        const QQuickWindow *window = self->window();
        // Opacity is tested apart from visibility because Qt Quick still counts an item at opacity
        // 0 as visible. Only the button's and target's own opacity count here, not their
        // ancestors'.
        state.invisible = !window || !window->isVisible() || !self->isVisible() || qFuzzyIsNull(self->opacity())
                          || (target && (!target->isVisible() || qFuzzyIsNull(target->opacity())));
        // No target counts as disabled, in step with press(), which refuses it too.
        state.disabled = !target || !target->isEnabled();
        state.focusable = true;
        state.pressed = target && target->property("down").toBool();
        // What QML says of the choice: a selected tab, a checked option.
        if (const QObject *attachment = accessibleAttachment(self)) {
            state.selectable = attachment->property("selectable").toBool();
            state.selected = attachment->property("selected").toBool();
            state.checkable = attachment->property("checkable").toBool();
            state.checked = attachment->property("checked").toBool();
        }
        return state;
    }

    [[nodiscard]] QRect rect() const override
    {
        const AccessibleButton *self = button();
        if (!self->window() || !self->isVisible())
            return {};
        const QPointF scene = self->mapToScene(QPointF(0, 0));
        const QPoint screen = self->window()->mapToGlobal(scene.toPoint());
        // The position is in screen coordinates, but the size is the item's own, cut to whole
        // pixels: 47.6 wide gives 47.
        return {screen, QSize(int(self->width()), int(self->height()))};
    }

    void setText(QAccessible::Text, const QString &) override { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Without this answer Qt would find no action interface and could offer no press.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            button()->press();
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *buttonFactory(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<AccessibleButton *>(object))
        return new ButtonInterface(button);
    // Null passes the object on to the next factory, so other items keep their usual nodes.
    return nullptr;
}

} // namespace

AccessibleButton::AccessibleButton(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Asked before Qt Quick's own factory, which takes every item, once that one is in: Qt tries
    // the factories installed last first, and Qt Quick's is in before any item is made.
    static const bool installed = [] {
        QAccessible::installFactory(buttonFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

void AccessibleButton::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    // Unhooked first, or the old target's changes would still be announced as this button's. On
    // the first call the handle is empty and this does nothing.
    disconnect(m_enabledWatch);
    m_target = target;
    if (target)
        m_enabledWatch = connect(target, &QQuickItem::enabledChanged, this, &AccessibleButton::tellEnabledChanged);
    emit targetChanged();
    // The new target may differ in enabled state without emitting anything itself, so the change
    // is announced here.
    tellEnabledChanged();
}

bool AccessibleButton::press()
{
    if (!m_target || !m_target->isEnabled())
        return false;
    // Called by name because the target is typed only as a QQuickItem; the result is false if it
    // has no such method.
    return QMetaObject::invokeMethod(m_target, "clicked");
}

void AccessibleButton::tellEnabledChanged()
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // This marks which state changed, not its new value: it is set on enabling too, and state()
    // gives the value.
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}
