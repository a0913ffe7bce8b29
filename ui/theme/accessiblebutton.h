#pragma once

// A button's node in the accessibility tree that tells whether the button can be used, and what
// it is. Qt 6.4's own nodes for Qt Quick controls never report a disabled state, so a screen
// reader hears a greyed-out button as ready, and they call every one a push button whatever role
// QML gives (a tab is no push button). Laid over its target (anchors.fill), with the target's
// Accessible.ignored set and the name, role and selected or checked state given here; a screen
// reader's press clicks the target while it is enabled and does nothing otherwise.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class AccessibleButton : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // An AbstractButton: its enabled state is reported, its clicked() is what a press does.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
public:
    explicit AccessibleButton(QQuickItem *parent = nullptr);

    [[nodiscard]] QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    // What a screen reader's press does: the target's click, when it can be used.
    bool press();

signals:
    void targetChanged();

private:
    void tellEnabledChanged();

    QPointer<QQuickItem> m_target;
    QMetaObject::Connection m_enabledWatch;
};
