#pragma once

#include "appstate.h"
#include "clientfixture.h"
#include "memorysettingsstore.h"
#include "testservices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// One screen's world: the state on its own in-memory store, the doubles of every service and the
// backend client wired to a recording loopback server.
struct ScreenFixture
{
    ScreenFixture()
        : state(std::make_unique<AppState>(&store))
    {
    }

    // A screen's view model on this state and these services.
    template<typename ViewModel>
    [[nodiscard]] std::unique_ptr<ViewModel> makeScreen()
    {
        auto screen = std::make_unique<ViewModel>();
        screen->setState(state.get());
        screen->setServices(services.services());
        return screen;
    }

    // The JSON body of the request-th request the server received.
    [[nodiscard]] QJsonObject requestBody(qsizetype request) const
    {
        return QJsonDocument::fromJson(client.server.requests().at(request).body).object();
    }

    static QByteArray assistantReply(const QString &answer, const QStringList &suggestions)
    {
        return QJsonDocument(QJsonObject{
                                 {QStringLiteral("success"), true},
                                 {QStringLiteral("answer"), answer},
                                 {QStringLiteral("suggested_questions"), QJsonArray::fromStringList(suggestions)},
                             })
            .toJson(QJsonDocument::Compact);
    }

    ClientFixture client;
    MemorySettingsStore store;
    std::unique_ptr<AppState> state;
    TestServices services;
};
