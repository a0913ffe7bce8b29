#pragma once

// A permission layer whose location permission is never settled: every location request the
// app makes reaches request() and is counted; no answer comes, as while a prompt stays open.

#include "permissions.h"

class CountingPermissions : public Permissions
{
    Q_OBJECT
    Q_PROPERTY(int locationRequests READ locationRequests NOTIFY locationRequestsChanged)
public:
    using Permissions::Permissions;

    [[nodiscard]] Status status(Resource) const override { return Status::NotDetermined; }
    void request(Resource resource) override
    {
        if (resource != Resource::Location)
            return;
        ++m_locationRequests;
        emit locationRequestsChanged();
    }

    [[nodiscard]] int locationRequests() const { return m_locationRequests; }

signals:
    void locationRequestsChanged();

private:
    int m_locationRequests = 0;
};
