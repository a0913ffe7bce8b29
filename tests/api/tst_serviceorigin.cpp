// The run-time form of the origin rule, and that origins given at run time are where the
// client's requests really go.

#include "brotelaapi.h"
#include "memorysettingsstore.h"
#include "rawhttpserver.h"
#include "serviceorigin.h"

#include <QCoroTask>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks which texts are accepted as a service origin and that accepted origins steer real
// requests. The table-driven test feeds each text to the checker and expects either the normalised
// origin or a refusal. The other test passes a loopback server's address through the same checker,
// installs it for both services, then makes one weather and one translation call and reads what
// the server recorded. Origins and settings store are state shared through static calls, so they
// are set before the calls and reset afterwards.
class TestServiceOrigin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, so origins are reset even when
    // a failed check returns early.
    void cleanup() { BrotelaAPI::setOrigins({}, {}); }

    void checkedOrigin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("origin"); // empty: refused

        QTest::newRow("https host") << u"https://api.open-meteo.com"_s << u"https://api.open-meteo.com"_s;
        // Both trailing slashes are dropped while the explicit port stays.
        QTest::newRow("https port, trailing slashes") << u"https://backend.example.org:8443//"_s << u"https://backend.example.org:8443"_s;
        QTest::newRow("loopback v4") << u"http://127.0.0.1:8787"_s << u"http://127.0.0.1:8787"_s;
        QTest::newRow("loopback v4, other address") << u"http://127.3.2.1:9"_s << u"http://127.3.2.1:9"_s;
        QTest::newRow("localhost") << u"http://localhost:9000"_s << u"http://localhost:9000"_s;
        QTest::newRow("loopback v6") << u"http://[::1]:8080"_s << u"http://[::1]:8080"_s;
        QTest::newRow("http remote") << u"http://backend.example.org"_s << QString();
        QTest::newRow("http private network") << u"http://10.0.0.2:8787"_s << QString();
        QTest::newRow("http v6 remote") << u"http://[2001:db8::1]:80"_s << QString();
        // The host only begins like a loopback address; a prefix comparison would let this remote
        // name through over plain http.
        QTest::newRow("loopback lookalike") << u"http://127.0.0.1.example.org"_s << QString();
        QTest::newRow("localhost lookalike") << u"http://localhost.example.org"_s << QString();
        QTest::newRow("path") << u"https://backend.example.org/api"_s << QString();
        QTest::newRow("query") << u"https://backend.example.org?x=1"_s << QString();
        QTest::newRow("user") << u"https://user@backend.example.org"_s << QString();
        QTest::newRow("port out of range") << u"https://backend.example.org:70000"_s << QString();
        QTest::newRow("other scheme") << u"ftp://backend.example.org"_s << QString();
        QTest::newRow("spaces") << u" https://backend.example.org"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void checkedOrigin()
    {
        QFETCH(QString, text);
        QFETCH(QString, origin);

        const std::optional<QUrl> checked = BrotelaAPI::checkedOrigin(text);

        if (origin.isEmpty()) {
            // The conditional keeps an empty optional from being dereferenced while the message is
            // built.
            QVERIFY2(!checked, qPrintable(checked ? checked->toString() : QString()));
        } else {
            QVERIFY(checked);
            QCOMPARE(checked->toString(), origin);
        }
    }

    // Both services answered by one loopback server: the weather and the backend's translation
    // arrive there with their own paths, and clearing the origins brings the configured ones back.
    void requestsGoToTheGivenOrigins()
    {
        // Read before any override, so the last two comparisons have the configured values to
        // match.
        const QUrl configuredBackend = BrotelaAPI::baseURL();
        const QUrl configuredWeather = BrotelaAPI::weatherURL();
        RawHttpServer server;
        QVERIFY(server.listen());
        const std::optional<QUrl> origin = BrotelaAPI::checkedOrigin(server.origin().toString());
        QVERIFY(origin);
        MemorySettingsStore store;
        BrotelaAPI::setSettingsStore(&store);

        BrotelaAPI::setOrigins(*origin, *origin);
        QCOMPARE(BrotelaAPI::baseURL(), *origin);
        server.setReply({ 200, R"({"current":{"temperature_2m":27.4,"weather_code":3}})" });
        const CurrentWeather weather = QCoro::waitFor(BrotelaAPI::weather(3.75, 8.78));
        server.setReply({ 200, R"({"text":"Mildiou"})" });
        // The reply differs from the source text on purpose: translate hands the source back on
        // failure, so an unchanged word could not prove that the server answered.
        const QString translated = QCoro::waitFor(BrotelaAPI::translate(u"Mildiu"_s, u"fr"_s));

        QCOMPARE(weather.temp, 27.4);
        QCOMPARE(translated, u"Mildiou"_s);
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(server.requests().at(0).target.startsWith("/v1/forecast?"));
        QCOMPARE(server.requests().at(1).target, "/api/translate");

        BrotelaAPI::setOrigins({}, {});
        // The store is a local object, so its pointer is withdrawn before it goes out of scope.
        BrotelaAPI::setSettingsStore(nullptr);
        QCOMPARE(BrotelaAPI::baseURL(), configuredBackend);
        QCOMPARE(BrotelaAPI::weatherURL(), configuredWeather);
    }
};

QTEST_GUILESS_MAIN(TestServiceOrigin)
#include "tst_serviceorigin.moc"
