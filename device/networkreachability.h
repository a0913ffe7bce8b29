#pragma once

// Reachability as the platform's network information reports it (NetworkManager on the
// desktop). Where no backend loads, the status stays Unknown and what waits tries on its own.
// The backend loads only when watch() is called: loading it brings in Qt's network information
// plugins and the GLib and GIO libraries they pull, which the app's first frame does without.

#include "reachability.h"

class QNetworkInformation;

class NetworkReachability final : public Reachability
{
    Q_OBJECT

public:
    explicit NetworkReachability(QObject *parent = nullptr);

    [[nodiscard]] Status status() const override { return m_status; }

    // Loads the backend and takes its word from then on; Unknown until then. Once is enough.
    void watch();

private:
    void update();

    QNetworkInformation *m_information = nullptr;
    Status m_status = Status::Unknown;
    bool m_watched = false;
};
