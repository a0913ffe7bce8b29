#pragma once

#include "brotelaapi.h"
#include "memorysettingsstore.h"
#include "rawhttpserver.h"
#include "reroutingnetworkaccessmanager.h"

#include <QCoroTask>
#include <QTcpSocket>

#include <exception>
#include <optional>

// The backend client wired for one test case: a fresh settings store and a manager that sends
// everything to a loopback server. Unwired again when the test case ends, so nothing leaks.
struct ClientFixture
{
    explicit ClientFixture(std::optional<QSslConfiguration> tls = std::nullopt)
        : server(std::move(tls))
        , manager(QUrl())
    {
        listening = server.listen();
        manager.setTarget(server.origin());
        BrotelaAPI::setSettingsStore(&store);
        BrotelaAPI::setNetworkAccessManagerFactory([this] { return &manager; });
    }

    ~ClientFixture()
    {
        BrotelaAPI::setSettingsStore(nullptr);
        BrotelaAPI::setNetworkAccessManagerFactory({});
        BrotelaAPI::setReachability(nullptr);
        BrotelaAPI::setStallTimeout(0);
    }

    // Sends everything to a loopback port that is bound here but never listened on, so each
    // connection is refused. The port stays held until the fixture goes: a port merely found
    // free and let go can be taken by a suite running beside this one, or even be picked as
    // the connection's own source port, and then the connection is answered instead.
    [[nodiscard]] bool refuseConnections()
    {
        if (refusing.state() != QAbstractSocket::BoundState
            && !refusing.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress))
            return false;
        QUrl closed = server.origin();
        closed.setPort(refusing.localPort());
        manager.setTarget(closed);
        return true;
    }

    MemorySettingsStore store;
    RawHttpServer server;
    ReroutingNetworkAccessManager manager;
    bool listening = false;
    QTcpSocket refusing;
};

// What a finished operation gave: its value, or the exception it threw.
template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;

    template<typename E>
    [[nodiscard]] std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

template<typename T>
QCoro::Task<Outcome<T>> captured(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Runs the operation to its end in a nested event loop (the server answers from the same loop).
template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}
