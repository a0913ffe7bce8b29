#pragma once

// What a screen reader may reach while something lies over it. While active, every item painted
// under `above` among its siblings (lower z, or the same z and earlier in order), with all that
// those items hold, leaves the accessibility tree; it comes back as it was once the cover goes.
// Sheets, the scanning overlay and navigation stacks cover what they hide with it: a farmer
// listening to the screen should not land on a button that lies under a sheet and cannot be
// tapped. What is covered is taken when the cover comes: an item made under it later (a row a
// list adds while a page is pushed over it) stays reachable.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class AccessibleCover : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *above READ above WRITE setAbove NOTIFY aboveChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    using QObject::QObject;
    ~AccessibleCover() override;

    [[nodiscard]] QQuickItem *above() const { return m_above; }
    void setAbove(QQuickItem *above);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);

signals:
    void aboveChanged();
    void activeChanged();

private:
    void cover();
    void uncover(bool tell = true);
    void hideTree(QQuickItem *item);
    void announce(QQuickItem *near) const;

    QPointer<QQuickItem> m_above;
    bool m_active = false;
    // The Accessible attachments this cover set ignored, and only those: what a screen leaves
    // out of the tree on its own stays out when the cover goes.
    QList<QPointer<QObject>> m_hidden;
};
