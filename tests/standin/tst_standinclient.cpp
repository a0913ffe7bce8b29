// The app's real backend client talking to the stand-in: every operation end to end, and the
// failure paths the stand-in's misbehaviour options open.

#include "brotelaapi.h"
#include "forecast.h"
#include "memorysettingsstore.h"
#include "standinnetworkaccessmanager.h"
#include "standinserver.h"
#include "testjpeg.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPainter>
#include <QTest>

#include <exception>
#include <memory>

namespace {

// One stand-in with its own misbehaviour, and the client wired to it for one test case.
struct Wiring
{
    // The settings store and the network factory are set on BrotelaAPI itself, not on one object,
    // so two Wirings alive at once would overwrite each other's hooks.
    explicit Wiring(Misbehaviour misbehaviour = {}) : server(std::move(misbehaviour))
    {
        // The port has to be known before the network manager is built, because the manager gets
        // it in its constructor.
        port = server.listen(0);
        network = std::make_unique<StandinNetworkAccessManager>(port);
        BrotelaAPI::setSettingsStore(&store);
        // The factory hands out a plain pointer to a manager this object keeps owning, and it
        // captures this, so the Wiring must stay in place while the client is in use.
        BrotelaAPI::setNetworkAccessManagerFactory([this] { return network.get(); });
    }
    ~Wiring()
    {
        // Both hooks point into this object, so they are cleared before its members are destroyed.
        BrotelaAPI::setSettingsStore(nullptr);
        BrotelaAPI::setNetworkAccessManagerFactory({});
    }

    // Members are destroyed in reverse order, so the network manager goes first and the server it
    // talks to goes last.
    StandinServer server;
    quint16 port = 0;
    MemorySettingsStore store;
    std::unique_ptr<StandinNetworkAccessManager> network;
};

// Turns a thrown error into a returned value: exactly one half of the pair is filled. Taking the
// task by value keeps it alive in this coroutine's frame across the suspension.
template<typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> captured(QCoro::Task<T> task)
{
    try {
        co_return std::pair { std::optional<T>(co_await task), std::exception_ptr() };
    } catch (...) {
        // The exception_ptr keeps the thrown object with its real type, which errorAs needs later.
        co_return std::pair { std::optional<T>(), std::current_exception() };
    }
}

// Runs the operation to its end; the stand-in answers from the same event loop.
template<typename T>
std::pair<std::optional<T>, std::exception_ptr> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}

// Rethrowing is how the type behind an exception_ptr is tested. A null pointer or an error of
// another type gives nullopt, so a test can check both "failed" and "failed this way" at once.
template<typename E>
std::optional<E> errorAs(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// A camera-sized photo of a cacao pod: mostly green with a large brown rot.
Photo rottingPod()
{
    // The brown half starts at x = 1500 of 3000, so the damaged share is 50 %, which the first
    // test expects to be labelled "Crítica".
    QImage image(3000, 2400, QImage::Format_RGB32);
    image.fill(QColor(46, 139, 58));
    QPainter painter(&image);
    painter.fillRect(QRect(1500, 0, 1500, 2400), QColor(110, 70, 30));
    painter.end();
    return Photo(image);
}

} // namespace

class TestStandinClient : public QObject
{
    Q_OBJECT

private slots:
    void diagnosisComesBackDecoded();
    void assistantAnswersForTheProvince();
    void translationUsesThePhraseTableOrKeepsTheText();
    void weatherReadsTheForecast();
    void serviceErrorsReachTheClientAsTheirMessages();
};

void TestStandinClient::diagnosisComesBackDecoded()
{
    Wiring wiring;
    QVERIFY(wiring.port != 0);
    const auto [diagnosis, error] = run(BrotelaAPI::diagnoseJpeg(uploadOf(rottingPod()), Organ::fruit, QStringLiteral("Bioko Norte")));
    QVERIFY(!error);
    QCOMPARE(diagnosis->conditionDetected, QStringLiteral("Mazorca negra"));
    QCOMPARE(diagnosis->isHealthy, false);
    QCOMPARE(diagnosis->severityLabel(), QStringLiteral("Crítica"));
    // The checks run from the outside in, so the plan is not dereferenced when it is absent.
    QVERIFY(diagnosis->treatments && diagnosis->treatments->organicHome && diagnosis->treatments->chemicalCommercial
            && diagnosis->treatments->safety);
}

void TestStandinClient::assistantAnswersForTheProvince()
{
    Wiring wiring;
    Diagnosis diagnosis;
    diagnosis.cropDetected = QStringLiteral("Plátano y banano");
    diagnosis.conditionDetected = QStringLiteral("Sigatoka negra");
    diagnosis.severityLevel = QStringLiteral("moderada");
    QList<ChatMessage> history;
    // Indexes 0 to 24 alternate roles, so the history both starts and ends with a user message.
    for (int i = 0; i < 25; ++i)
        history.append(ChatMessage { QUuid::createUuid(), i % 2 ? "assistant" : "user", QStringLiteral("Mensaje %1").arg(i) });

    const auto [reply, error] = run(BrotelaAPI::ask(QStringLiteral("¿Qué dosis uso en la mochila de 15 L?"),
                                                    QStringLiteral("Centro Sur"), QStringLiteral("es"),
                                                    diagnosis, history));
    QVERIFY(!error);
    // Neither the province nor Mancozeb occurs in the question, so finding them shows that the
    // other arguments reached the service.
    QVERIFY2(reply->answer.contains("Centro Sur"), qPrintable(reply->answer));
    QVERIFY2(reply->answer.contains("Mancozeb"), qPrintable(reply->answer));
    QVERIFY(!reply->suggestedQuestions.isEmpty());
}

void TestStandinClient::translationUsesThePhraseTableOrKeepsTheText()
{
    Wiring wiring;
    QCOMPARE(run(BrotelaAPI::translate(QStringLiteral("Mazorca negra"), QStringLiteral("en"))).first,
             QStringLiteral("Black pod"));
    QCOMPARE(run(BrotelaAPI::translate(QStringLiteral("Tizón de la hoja del taro"), QStringLiteral("pt"))).first,
             QStringLiteral("Míldio do taro"));
    // A text outside the table, and below a language without one, come back unchanged instead of
    // as an error.
    QCOMPARE(run(BrotelaAPI::translate(QStringLiteral("Buenos días"), QStringLiteral("fr"))).first,
             QStringLiteral("Buenos días"));
    QCOMPARE(run(BrotelaAPI::translate(QStringLiteral("Mazorca negra"), QStringLiteral("ru"))).first,
             QStringLiteral("Mazorca negra"));
}

void TestStandinClient::weatherReadsTheForecast()
{
    Wiring wiring;
    const auto [weather, error] = run(BrotelaAPI::weather(3.75, 8.78));
    QVERIFY(!error);
    // The expected values are computed directly for the same coordinates, so any loss on the way
    // through HTTP and JSON shows up as a difference.
    QCOMPARE(weather->temp, Forecast::temperatureAt(3.75, 8.78));
    QCOMPARE(weather->code, Forecast::weatherCodeAt(3.75, 8.78));

    // Open-Meteo's error answer has no "current": the client cannot decode it.
    const auto [none, refused] = run(BrotelaAPI::weather(95.0, 8.78));
    QVERIFY(!none);
    QVERIFY(errorAs<DecodingError>(refused));
}

void TestStandinClient::serviceErrorsReachTheClientAsTheirMessages()
{
    // The rules are filled in before the Wiring is built, because its server takes its own copy of
    // them.
    Misbehaviour misbehaviour;
    QVERIFY(misbehaviour.addAnswer(R"(/api/diagnose=500:{"success":false,"error":"Servicio en mantenimiento"})"));
    QVERIFY(misbehaviour.addHtml(QStringLiteral("/api/assistant=503")));
    QVERIFY(misbehaviour.addHtml(QStringLiteral("/api/translate")));
    Wiring wiring(misbehaviour);

    const auto diagnosed = errorAs<APIError>(run(BrotelaAPI::diagnoseJpeg(uploadOf(rottingPod()), Organ::leaf, QStringLiteral("Litoral"))).second);
    QVERIFY(diagnosed);
    QCOMPARE(diagnosed->message(), QStringLiteral("Servicio en mantenimiento"));

    // The 503 carries HTML and no JSON error text, so the client has to fall back on a message of
    // its own.
    const auto asked = errorAs<APIError>(run(BrotelaAPI::ask(QStringLiteral("¿Llueve?"), QStringLiteral("Litoral"),
                                                             QStringLiteral("es"), std::nullopt, {})).second);
    QVERIFY(asked);
    QCOMPARE(asked->message(), QStringLiteral("La asistente no está disponible ahora mismo."));

    // Translation does not report the failure: the HTML answer leaves the caller with the original
    // text.
    QCOMPARE(run(BrotelaAPI::translate(QStringLiteral("Mazorca negra"), QStringLiteral("en"))).first,
             QStringLiteral("Mazorca negra"));
}

QTEST_GUILESS_MAIN(TestStandinClient)
#include "tst_standinclient.moc"
