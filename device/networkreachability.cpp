#include "networkreachability.h"

#include <QNetworkInformation>

#include <utility>

NetworkReachability::NetworkReachability(QObject *parent)
    : Reachability(parent)
{
}

void NetworkReachability::watch()
{
    if (std::exchange(m_watched, true))
        return;
    // NetworkManager knows best where it runs; elsewhere whatever backend can tell reachability.
    if (!QNetworkInformation::loadBackendByName(u"networkmanager")
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    m_information = QNetworkInformation::instance();
    if (!m_information)
        return;
    connect(m_information, &QNetworkInformation::reachabilityChanged, this, &NetworkReachability::update);
    update();
}

void NetworkReachability::update()
{
    Status status = Status::Unknown;
    switch (m_information->reachability()) {
    case QNetworkInformation::Reachability::Online:
        status = Status::Online;
        break;
    // A link with no way beyond it: the service cannot be reached.
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        status = Status::Offline;
        break;
    // Site: a network that may or may not lead out. Unknown: the backend cannot tell.
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}
