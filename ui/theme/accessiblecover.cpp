#include "accessiblecover.h"

#include "accessibleattachment.h"

#include <QAccessible>
#include <QQuickWindow>

AccessibleCover::~AccessibleCover()
{
    // Going with its screen: the covered items come back; the screen's own departure tells the
    // screen reader that the tree changed.
    uncover(false);
}

void AccessibleCover::setAbove(QQuickItem *above)
{
    if (m_above == above)
        return;
    uncover();
    m_above = above;
    cover();
    emit aboveChanged();
}

void AccessibleCover::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        cover();
    else
        uncover();
    emit activeChanged();
}

void AccessibleCover::cover()
{
    if (!m_active || !m_above || !m_above->parentItem())
        return;
    const QList<QQuickItem *> siblings = m_above->parentItem()->childItems();
    const qsizetype aboveIndex = siblings.indexOf(m_above.data());
    const qsizetype before = m_hidden.size();
    for (qsizetype i = 0; i < siblings.size(); ++i) {
        QQuickItem *sibling = siblings.at(i);
        if (sibling == m_above)
            continue;
        const bool under = sibling->z() < m_above->z() || (sibling->z() == m_above->z() && i < aboveIndex);
        if (under)
            hideTree(sibling);
    }
    if (m_hidden.size() != before)
        announce(m_above);
}

namespace {
// Covers overlap (the review sheet slides away over the overlay that follows it): each
// attachment counts the covers on it and comes back only when the last one goes.
constexpr const char coverCount[] = "_accessibleCoverCount";
} // namespace

void AccessibleCover::hideTree(QQuickItem *item)
{
    QObject *attachment = accessibleAttachment(item);
    if (attachment && !m_hidden.contains(attachment)) {
        const int covers = attachment->property(coverCount).toInt();
        // Left out of the tree by its own screen: not for a cover to bring back.
        const bool own = covers == 0 && attachment->property("ignored").toBool();
        if (!own) {
            if (covers == 0)
                attachment->setProperty("ignored", true);
            attachment->setProperty(coverCount, covers + 1);
            m_hidden.append(attachment);
        }
    }
    // An ignored item's children are still listed under its parent: each goes on its own.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        hideTree(child);
}

void AccessibleCover::uncover(bool tell)
{
    if (m_hidden.isEmpty())
        return;
    for (const QPointer<QObject> &attachment : std::as_const(m_hidden)) {
        if (!attachment)
            continue;
        const int covers = attachment->property(coverCount).toInt() - 1;
        attachment->setProperty(coverCount, covers > 0 ? QVariant(covers) : QVariant());
        if (covers <= 0)
            attachment->setProperty("ignored", false);
    }
    m_hidden.clear();
    if (tell)
        announce(m_above);
}

// The tree under the window changed: a screen reader that keeps a copy reads it again.
void AccessibleCover::announce(QQuickItem *near) const
{
    if (!near || !near->window() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(near->window(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}
