#pragma once

// Where the backend client gets its network access manager from. The client never owns what
// the factory returns; tests hand in a manager that reaches their loopback server.

#include <QNetworkAccessManager>

#include <functional>

using NetworkAccessManagerFactory = std::function<QNetworkAccessManager *()>;

// The default: one manager for the application, parented to the QCoreApplication instance and
// living in its (the GUI) thread, where every caller of the client runs.
[[nodiscard]] QNetworkAccessManager *applicationNetworkAccessManager();
