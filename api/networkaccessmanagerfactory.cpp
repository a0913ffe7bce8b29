/*
 * Creates the shared manager on first use; the QPointer clears if the application deletes it, so a
 * later call makes another.
 */
#include "networkaccessmanagerfactory.h"

#include <QCoreApplication>
#include <QPointer>

QNetworkAccessManager *applicationNetworkAccessManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}
