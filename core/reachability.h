#pragma once

// Whether the phone can reach a network at all, as the platform judges it. What waits for the
// network (pending photos, unsent questions, translations) listens to it; Unknown means the
// platform cannot tell, and callers then try on their own schedule.

#include <QObject>

class Reachability : public QObject
{
    Q_OBJECT

public:
    enum class Status { Unknown, Offline, Online };
    Q_ENUM(Status)

    using QObject::QObject;

    [[nodiscard]] virtual Status status() const = 0;

signals:
    void statusChanged();
};
