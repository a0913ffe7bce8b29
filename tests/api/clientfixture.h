#pragma once

#include "brotelaapi.h"
#include "memorysettingsstore.h"
#include "rawhttpserver.h"
#include "reroutingnetworkaccessmanager.h"

#include <QCoroTask>
#include <QTcpServer>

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
    }

    // Sends everything to a loopback port that was free a moment ago: each connection is refused.
    [[nodiscard]] bool refuseConnections()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        QUrl closed = server.origin();
        closed.setPort(probe.serverPort());
        probe.close();
        manager.setTarget(closed);
        return true;
    }

    MemorySettingsStore store;
    RawHttpServer server;
    ReroutingNetworkAccessManager manager;
    bool listening = false;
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
