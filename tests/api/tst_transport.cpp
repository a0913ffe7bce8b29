#include "clientfixture.h"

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

    // The screens show the description as it stands, so it must come from Qt's own (translated)
    // texts; the app loads qtbase_es at start, as this test does.
    void transferErrorSpeaksTheLoadedLanguage()
    {
        QTranslator spanish;
        QVERIFY(spanish.load(QLocale(QLocale::Spanish), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&spanish);
        const auto uninstall = qScopeGuard([&spanish] { QCoreApplication::removeTranslator(&spanish); });
        ClientFixture fixture;
        // A port that was free a moment ago and has nobody behind it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        QUrl closed = fixture.server.origin();
        closed.setPort(probe.serverPort());
        probe.close();
        fixture.manager.setTarget(closed);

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
    static QCoro::Task<bool> start(QString operation)
    {
        if (operation == u"diagnose") {
            QImage image(QSize(8, 10), QImage::Format_RGB32);
            image.fill(Qt::green);
            co_await BrotelaAPI::diagnose(Photo(image), Organ::leaf, u"Litoral"_s);
        } else if (operation == u"ask") {
            co_await BrotelaAPI::ask(u"¿Y ahora?"_s, u"Litoral"_s, u"es"_s, std::nullopt, {});
        } else {
            co_await BrotelaAPI::weather(3.75, 8.78);
        }
        co_return true;
    }

    QTemporaryDir m_dir;
    QList<QSslCertificate> m_certificates;
    QSslConfiguration m_tls;
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
