#pragma once

#include <QObject>
#include <QQuickItem>

// The item's Accessible attachment, if QML or the controls made one. Qt keeps it as a child of
// the item and offers no public type for it; an item without one is not in the accessibility
// tree at all, and making one here would put it there.
inline QObject *accessibleAttachment(const QQuickItem *item)
{
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

// Whether Qt lists the item in the accessibility tree: it has an attachment that is not ignored.
inline bool inAccessibilityTree(const QQuickItem *item)
{
    const QObject *attachment = accessibleAttachment(item);
    return attachment && !attachment->property("ignored").toBool();
}
