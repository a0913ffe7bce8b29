#pragma once

// Reachability as the platform's network information reports it (NetworkManager on the
// desktop). Where no backend loads, the status stays Unknown and what waits tries on its own.

#include "reachability.h"

class QNetworkInformation;

class NetworkReachability final : public Reachability
{
    Q_OBJECT

public:
    explicit NetworkReachability(QObject *parent = nullptr);

    [[nodiscard]] Status status() const override { return m_status; }

private:
    void update();

    QNetworkInformation *m_information = nullptr;
    Status m_status = Status::Unknown;
};
