#include "clientfixture.h"
#include "testjpeg.h"

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;

// Failures of the transfer itself: they come out as TransferError with Qt's own description,
// never as an APIError, and TLS is never weakened (no untrusted certificate, no https-to-http hop).
class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    // A self-signed certificate for 127.0.0.1, made fresh for this run only.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString key = m_dir.filePath(u"key.pem"_s);
        const QString cert = m_dir.filePath(u"cert.pem"_s);
        QProcess openssl;
        openssl.start(u"openssl"_s, { u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                                      u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-days"_s, u"1"_s,
                                      u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                                      u"-keyout"_s, key, u"-out"_s, cert });
        QVERIFY(openssl.waitForFinished(30'000));
        QCOMPARE(openssl.exitCode(), 0);

        QFile keyFile(key);
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QSslKey privateKey(&keyFile, QSsl::Ec);
        QVERIFY(!privateKey.isNull());
        m_certificates = QSslCertificate::fromPath(cert);
        QCOMPARE(m_certificates.size(), 1);

        m_tls = QSslConfiguration::defaultConfiguration();
        m_tls.setLocalCertificate(m_certificates.first());
        m_tls.setPrivateKey(privateKey);
    }

    void transferFailure_data()
    {
        QTest::addColumn<QString>("operation");
        for (const QString &operation : { u"diagnose"_s, u"ask"_s, u"weather"_s })
            QTest::newRow(qPrintable(operation)) << operation;
    }

    // The server reads the request and closes the connection without a word.
    void transferFailure()
    {
        QFETCH(QString, operation);
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        RawHttpServer::Reply drop;
        drop.dropConnection = true;
        fixture.server.setReply(drop);

        const auto outcome = run(start(operation));

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->error(), QNetworkReply::RemoteHostClosedError);
        QVERIFY(!transfer->localizedDescription().isEmpty());
        QVERIFY(!outcome.errorAs<APIError>());
        // Reachable through the common base, as the screens read it.
        QVERIFY(outcome.errorAs<LocalizedError>());
    }

    void atMostOneSendPerOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("dropDelayMs");
        QTest::addColumn<bool>("afterSuccess");
        for (const QString &operation : { u"diagnose"_s, u"ask"_s, u"translate"_s, u"weather"_s }) {
            QTest::addRow("%s early drop", qPrintable(operation)) << operation << 0 << false;
            QTest::addRow("%s late drop", qPrintable(operation)) << operation << 1500 << false;
            QTest::addRow("%s drop after a success", qPrintable(operation)) << operation << 0 << true;
        }
    }

    // Qt's HTTP layer would send the request again on a fresh connection after the drop; the
    // server must see each operation once, whether the drop is immediate, comes late, or hits
    // a kept-alive connection that already carried a successful call.
    void atMostOneSendPerOperation()
    {
        QFETCH(QString, operation);
        QFETCH(int, dropDelayMs);
        QFETCH(bool, afterSuccess);
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        RawHttpServer::Reply drop;
        drop.dropConnection = true;
        drop.dropDelayMs = dropDelayMs;
        QList<RawHttpServer::Reply> replies;
        if (afterSuccess) {
            RawHttpServer::Reply success { 200, answerForEveryOperation };
            success.keepAlive = true;
            replies.append(success);
        }
        replies.append(drop);
        fixture.server.setReplies(replies);
        fixture.server.setReply({ 200, answerForEveryOperation });

        if (afterSuccess)
            QVERIFY(run(start(operation)).value);
        const auto outcome = run(start(operation));

        QCOMPARE(fixture.server.requests().size(), afterSuccess ? 2 : 1);
        if (operation == u"translate") {
            QCOMPARE(outcome.value, true); // the source text comes back, as for any failure
        } else {
            const auto transfer = outcome.errorAs<TransferError>();
            QVERIFY(transfer);
            QCOMPARE(transfer->error(), QNetworkReply::RemoteHostClosedError);
            QVERIFY(!transfer->localizedDescription().isEmpty());
        }
    }

    void redirectedPost_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("repeated"); // the same POST and body, else a GET without one
        QTest::newRow("301") << 301 << false;
        QTest::newRow("302") << 302 << false;
        QTest::newRow("303") << 303 << false;
        QTest::newRow("307") << 307 << true;
        QTest::newRow("308") << 308 << true;
    }

    // A redirect is the server's answer, not a dropped request: following it is no resend.
    void redirectedPost()
    {
        QFETCH(int, status);
        QFETCH(bool, repeated);
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        RawHttpServer::Reply redirect { status, QByteArray() };
        redirect.location = "/api/assistant-v2";
        fixture.server.setReplies({ redirect });
        fixture.server.setReply({ 200, R"({"success":true,"answer":"Sí."})" });

        const auto outcome = run(start(u"ask"_s));

        QVERIFY(outcome.value);
        const auto &requests = fixture.server.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].target, "/api/assistant-v2");
        QVERIFY(!requests[0].body.isEmpty());
        QCOMPARE(requests[1].method, repeated ? "POST" : "GET");
        QCOMPARE(requests[1].body, repeated ? requests[0].body : QByteArray());
        QCOMPARE(requests[1].header("Content-Type").has_value(), repeated);
        QCOMPARE(requests[1].header("User-Agent"), requests[0].header("User-Agent"));
    }

    void hostileAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answer"); // null: the call fails with the default text

        const QByteArray nested = QByteArray("[").repeated(100000) + QByteArray("]").repeated(100000);
        QTest::newRow("past the size cap")
                << 200 << answerOf(QByteArray(5 * 1024 * 1024, 'a')) << QString();
        QTest::newRow("just under the size cap")
                << 200 << answerOf(QByteArray(3 * 1024 * 1024, 'a'))
                << QString(3 * 1024 * 1024, u'a');
        QTest::newRow("invalid UTF-8") << 200 << QByteArray("{\"success\":true,\"answer\":\"Ca\xcao\"}") << QString();
        QTest::newRow("nested 100 000 deep") << 200 << R"({"success":true,"answer":"Sí.","x":)" + nested + "}" << QString();
        QTest::newRow("duplicate keys, the last counts")
                << 200 << QByteArray(R"({"success":true,"answer":"Primera","answer":"Segunda"})") << u"Segunda"_s;
        QTest::newRow("duplicate success, the last counts")
                << 200 << QByteArray(R"({"success":true,"success":false,"answer":"Sí."})") << QString();
        QTest::newRow("HTML with 200") << 200 << QByteArray("<!DOCTYPE html><html><body>OK</body></html>") << QString();
        QTest::newRow("two JSON texts") << 200 << QByteArray(R"({"success":true,"answer":"Sí."} {})") << QString();
    }

    // Answers no sound backend gives: each ends in a clear outcome, never a crash or a hang.
    void hostileAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, answer);
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        fixture.server.setReply({ status, body });

        const auto outcome = run(start(u"ask"_s, &m_answer));

        if (answer.isNull()) {
            const auto apiError = outcome.errorAs<APIError>();
            QVERIFY(apiError);
            QCOMPARE(apiError->message(), u"La asistente no está disponible ahora mismo."_s);
        } else {
            QVERIFY(outcome.value);
            QCOMPARE(m_answer, answer);
        }
    }

    // Qt's time-out restarts with every byte; the call must still end once its time is up.
    void tricklingAnswerEndsAtTheTimeout()
    {
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        fixture.manager.setTransferTimeout(1000);
        RawHttpServer::Reply trickle { 200, R"({"success":true,"answer":"Sí, pero muy despacio."})" };
        trickle.trickleIntervalMs = 100;
        fixture.server.setReply(trickle);
        QElapsedTimer clock;
        clock.start();

        const auto outcome = run(start(u"ask"_s));

        QVERIFY(outcome.errorAs<TransferError>());
        QVERIFY2(clock.elapsed() < 5000, "the trickle was waited out"); // the whole answer takes 20 s
    }

    void redirectLoopEnds()
    {
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        RawHttpServer::Reply loop { 307, QByteArray() };
        loop.location = fixture.server.origin().toEncoded() + "/api/assistant";
        fixture.server.setReply(loop);

        const auto outcome = run(start(u"ask"_s));

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->error(), QNetworkReply::TooManyRedirectsError);
        QCOMPARE(fixture.server.requests().size(), 51); // the request and fifty redirects
    }

    // The screens show the description as it stands, so it must come from Qt's own (translated)
    // texts; the app loads qtbase_es at start, as this test does.
    void transferErrorSpeaksTheLoadedLanguage()
    {
        QTranslator spanish;
        QVERIFY(spanish.load(QLocale(QLocale::Spanish), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&spanish);
        const auto uninstall = qScopeGuard([&spanish] { QCoreApplication::removeTranslator(&spanish); });
        ClientFixture fixture;
        QVERIFY(fixture.refuseConnections());

        const auto outcome = run(start(u"ask"_s));

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->error(), QNetworkReply::ConnectionRefusedError);
        QCOMPARE(transfer->localizedDescription(), u"Conexión rechazada"_s);
    }

    void untrustedCertificateIsATransferFailure()
    {
        ClientFixture fixture(m_tls);
        QVERIFY(fixture.listening);
        fixture.server.setReply({ 200, R"({"success":true,"answer":"Sí."})" });

        const auto outcome = run(start(u"ask"_s));

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->error(), QNetworkReply::SslHandshakeFailedError);
        QVERIFY(fixture.server.requests().isEmpty());
    }

    void httpsIsNeverRedirectedToHttp()
    {
        // Trust the test certificate for this case only, so that only the redirect can fail.
        const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
        const auto restore = qScopeGuard([previous] { QSslConfiguration::setDefaultConfiguration(previous); });
        QSslConfiguration trusting = previous;
        trusting.addCaCertificates(m_certificates);
        QSslConfiguration::setDefaultConfiguration(trusting);

        ClientFixture fixture(m_tls);
        QVERIFY(fixture.listening);
        RawHttpServer plain;
        QVERIFY(plain.listen());
        plain.setReply({ 200, R"({"success":true,"answer":"Por http."})" });

        fixture.server.setReply({ 200, R"({"success":true,"answer":"Por https."})" });
        const auto direct = run(start(u"ask"_s));
        QVERIFY(direct.value);

        RawHttpServer::Reply redirect { 307, QByteArray() };
        redirect.location = plain.origin().toEncoded() + "/api/assistant";
        fixture.server.setReply(redirect);
        const auto redirected = run(start(u"ask"_s));

        const auto transfer = redirected.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->error(), QNetworkReply::InsecureRedirectError);
        QCOMPARE(fixture.server.requests().size(), 2);
        QVERIFY(plain.requests().isEmpty());
    }

private:
    static QCoro::Task<bool> start(QString operation, QString *answer = nullptr)
    {
        if (operation == u"diagnose") {
            QImage image(QSize(8, 10), QImage::Format_RGB32);
            image.fill(Qt::green);
            co_await BrotelaAPI::diagnoseJpeg(uploadOf(Photo(image)), Organ::leaf, u"Litoral"_s);
        } else if (operation == u"ask") {
            const auto reply = co_await BrotelaAPI::ask(u"¿Y ahora?"_s, u"Litoral"_s, u"es"_s, std::nullopt, {});
            if (answer)
                *answer = reply.answer;
        } else if (operation == u"translate") {
            co_await BrotelaAPI::translate(u"Hola"_s, u"en"_s);
        } else {
            co_await BrotelaAPI::weather(3.75, 8.78);
        }
        co_return true;
    }

    // Each operation finds in it what it reads.
    static constexpr const char *answerForEveryOperation = R"({"success":true,"data":{},"answer":"Sí.","text":"Yes",)"
                                                          R"("current":{"temperature_2m":27.4,"weather_code":3}})";

    static QByteArray answerOf(const QByteArray &text)
    {
        return "{\"success\":true,\"answer\":\"" + text + "\"}";
    }

    QString m_answer;
    QTemporaryDir m_dir;
    QList<QSslCertificate> m_certificates;
    QSslConfiguration m_tls;
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
