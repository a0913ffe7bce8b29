#include "clientfixture.h"
#include "testjpeg.h"

#include "requestcontrol.h"
#include "testservices.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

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
        QCOMPARE(transfer->kind(), TransferError::Kind::Interrupted);
        QCOMPARE(transfer->localizedDescription(), TransferError::text(TransferError::Kind::Interrupted));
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

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->kind(), TransferError::Kind::TimedOut);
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
        QCOMPARE(transfer->kind(), TransferError::Kind::Unreachable);
        QCOMPARE(fixture.server.requests().size(), 51); // the request and fifty redirects
    }

    void faults_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");        // -1: the call succeeds
        QTest::addColumn<int>("requests");    // whole requests the server read
        QTest::addColumn<int>("connections"); // connections it accepted
        QTest::addColumn<int>("minMs");       // the call may not end sooner (timers may run 5 % early)
        using Kind = TransferError::Kind;
        QTest::newRow("refused") << u"diagnose"_s << u"refuse"_s << int(Kind::Unreachable) << 0 << 0 << 0;
        QTest::newRow("no answer") << u"diagnose"_s << u"stall"_s << int(Kind::TimedOut) << 1 << 1 << answerMs * 9 / 10;
        QTest::newRow("upload stops") << u"diagnose"_s << u"stalled upload"_s << int(Kind::TimedOut) << 0 << 1 << stallMs * 9 / 10;
        QTest::newRow("slow upload that keeps going") << u"ask"_s << u"trickle"_s << -1 << 1 << 1 << stallMs + answerMs;
        QTest::newRow("dropped mid-upload") << u"diagnose"_s << u"drop mid-upload"_s << int(Kind::Interrupted) << 0 << 1 << 0;
        QTest::newRow("redirect loop") << u"ask"_s << u"redirect loop"_s << int(Kind::Unreachable) << 51 << 51 << 0;
    }

    // What the caller gets from each fault of a poor network or a broken service: the kind and
    // its plain sentence (never the host, never a cancellation for a time-out), and how often
    // the request reached the server. The stall and answer limits are cut to a fraction of a
    // second; a 200 B/s upload still outlasts both, and succeeds because it keeps moving.
    void faults()
    {
        QFETCH(QString, operation);
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(int, requests);
        QFETCH(int, connections);
        QFETCH(int, minMs);
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        BrotelaAPI::setStallTimeout(stallMs);
        fixture.manager.setTransferTimeout(answerMs);
        fixture.server.setReply(RawHttpServer::replyWith(200, answerForEveryOperation));
        if (fault == u"refuse") {
            QVERIFY(fixture.refuseConnections());
        } else if (fault == u"stall") {
            RawHttpServer::Reply silent;
            silent.neverAnswer = true;
            fixture.server.setReply(silent);
        } else if (fault == u"stalled upload") {
            fixture.manager.setUplink(50, 20, 300);
        } else if (fault == u"trickle") {
            fixture.manager.setUplink(20, 100); // 200 bytes a second
        } else if (fault == u"drop mid-upload") {
            fixture.manager.setUplink(50, 20);
            RawHttpServer::Reply drop;
            drop.dropAfterBodyBytes = 200;
            fixture.server.setReply(drop);
        } else if (fault == u"redirect loop") {
            RawHttpServer::Reply loop = RawHttpServer::replyWith(307, QByteArray());
            loop.location = fixture.server.origin().toEncoded() + "/api/assistant";
            fixture.server.setReply(loop);
        }
        QElapsedTimer clock;
        clock.start();

        const auto outcome = run(start(operation, nullptr, longQuestion));

        QVERIFY2(clock.elapsed() >= minMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fixture.server.requests().size(), requests);
        QCOMPARE(fixture.server.connectionCount(), connections);
        if (kind < 0) {
            QVERIFY(outcome.value);
            QVERIFY(fixture.server.requests().first().body.size() > 250); // outlasted both limits
            return;
        }
        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(int(transfer->kind()), kind);
        const QString text = transfer->localizedDescription();
        QCOMPARE(text, TransferError::text(transfer->kind()));
        QVERIFY(!text.contains(u"127.0.0.1"_s));
        QVERIFY(!text.contains(QString::number(fixture.server.origin().port())));
    }

    void kindOfAFailure_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("kind");
        using Kind = TransferError::Kind;
        QTest::newRow("no such host, no network") << int(QNetworkReply::HostNotFoundError) << true << int(Kind::Offline);
        QTest::newRow("no such host, a network") << int(QNetworkReply::HostNotFoundError) << false << int(Kind::Unreachable);
        QTest::newRow("refused, whatever the network says") << int(QNetworkReply::ConnectionRefusedError) << true << int(Kind::Unreachable);
        QTest::newRow("closed, a network") << int(QNetworkReply::RemoteHostClosedError) << false << int(Kind::Interrupted);
        QTest::newRow("closed as the network went") << int(QNetworkReply::RemoteHostClosedError) << true << int(Kind::Offline);
        QTest::newRow("network lost") << int(QNetworkReply::TemporaryNetworkFailureError) << false << int(Kind::Interrupted);
        QTest::newRow("timed out") << int(QNetworkReply::TimeoutError) << true << int(Kind::TimedOut);
        QTest::newRow("TLS") << int(QNetworkReply::SslHandshakeFailedError) << false << int(Kind::Insecure);
        QTest::newRow("unknown, a network") << int(QNetworkReply::UnknownNetworkError) << false << int(Kind::Unreachable);
        QTest::newRow("unknown, no network") << int(QNetworkReply::UnknownNetworkError) << true << int(Kind::Offline);
    }

    // Failures a loopback server cannot cause (a name that does not resolve because the phone
    // has no network at all): told apart by what the phone says of its network.
    void kindOfAFailure()
    {
        QFETCH(int, error);
        QFETCH(bool, offline);
        QFETCH(int, kind);
        QCOMPARE(int(TransferError::kindOf(QNetworkReply::NetworkError(error), offline)), kind);
    }

    // The sentences are for the farmer: Spanish prose, no code, host or address, one per kind,
    // and a time-out never reads as a cancellation.
    void failureTextsArePlainSentences()
    {
        using Kind = TransferError::Kind;
        const QList<Kind> kinds { Kind::Offline, Kind::Unreachable, Kind::TimedOut, Kind::Insecure,
                                  Kind::Interrupted, Kind::Cancelled };
        QSet<QString> seen;
        for (Kind kind : kinds) {
            const QString text = TransferError(kind).localizedDescription();
            QVERIFY(text.endsWith(u'.'));
            QVERIFY2(!text.contains(QRegularExpression(u"[0-9:/@_]"_s)), qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression(u"\\b(error|host|server|network|timeout|ssl|tls|http)\\b"_s,
                                                       QRegularExpression::CaseInsensitiveOption)), qPrintable(text));
            seen.insert(text);
        }
        QCOMPARE(seen.size(), kinds.size());
        QVERIFY(!TransferError(Kind::TimedOut).localizedDescription().contains(u"cancel"_s, Qt::CaseInsensitive));
    }

    // Even with the phone reported offline, a refused connection means something answered:
    // the service is not there, the network is.
    void refusalIsNeverOffline()
    {
        SwitchableReachability reachability;
        reachability.setStatus(Reachability::Status::Offline);
        ClientFixture fixture;
        BrotelaAPI::setReachability(&reachability);
        QVERIFY(fixture.refuseConnections());

        const auto outcome = run(start(u"ask"_s));

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->kind(), TransferError::Kind::Unreachable);
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("while the photo goes out") << u"uploading"_s;
        QTest::newRow("while the answer is awaited") << u"waiting"_s;
    }

    // The farmer's "Cancelar" ends a request that would otherwise wait for minutes, at once.
    void cancel()
    {
        QFETCH(QString, when);
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        RawHttpServer::Reply silent;
        silent.neverAnswer = true;
        fixture.server.setReply(silent);
        if (when == u"uploading")
            fixture.manager.setUplink(10, 50, 100); // a few bytes, then nothing
        RequestControl control;
        QElapsedTimer sinceCancel;
        QTimer::singleShot(when == u"uploading" ? 600 : 0, &control, [&] {
            if (when == u"uploading") {
                control.cancel();
                sinceCancel.start();
            }
        });
        QObject::connect(&fixture.server, &RawHttpServer::requestReceived, &control, [&] {
            control.cancel();
            sinceCancel.start();
        });

        const auto outcome = run(BrotelaAPI::diagnoseJpeg(smallJpeg(), Organ::leaf, u"Litoral"_s, &control));

        QVERIFY(sinceCancel.isValid());
        QVERIFY2(sinceCancel.elapsed() < 500, qPrintable(QString::number(sinceCancel.elapsed())));
        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->kind(), TransferError::Kind::Cancelled);
        QCOMPARE(fixture.server.requests().size(), when == u"uploading" ? 0 : 1);
    }

    void cancelledBeforeItStartsSendsNothing()
    {
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        RequestControl control;
        control.cancel();

        const auto outcome = run(BrotelaAPI::diagnoseJpeg(smallJpeg(), Organ::leaf, u"Litoral"_s, &control));

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->kind(), TransferError::Kind::Cancelled);
        QCOMPARE(fixture.server.connectionCount(), 0);
    }

    // A real stall on the wire: the server takes the connection but reads nothing, so once the
    // socket buffers on both sides are full the upload stops moving, and the stall limit ends it.
    void uploadIntoAFullConnectionTimesOut()
    {
        ClientFixture fixture;
        QTcpServer deaf;
        QVERIFY(deaf.listen(QHostAddress::LocalHost));
        deaf.pauseAccepting(); // the kernel completes the handshake; nobody ever reads
        QUrl target = fixture.server.origin();
        target.setPort(deaf.serverPort());
        fixture.manager.setTarget(target);
        BrotelaAPI::setStallTimeout(stallMs);
        RequestControl control;
        QSignalSpy progress(&control, &RequestControl::uploadProgress);

        const QByteArray photo(24 * 1024 * 1024, 'j');
        const auto outcome = run(BrotelaAPI::diagnoseJpeg(photo, Organ::leaf, u"Litoral"_s, &control));

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->kind(), TransferError::Kind::TimedOut);
        QVERIFY(!progress.isEmpty());
        QVERIFY(progress.last().at(0).toLongLong() < photo.size());
    }

    // The screen that held the handle may go while its photo is still going out: the request
    // goes on to its answer, and nothing touches the handle any more.
    void handleGoneMidUploadIsHarmless()
    {
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        fixture.server.setReply(RawHttpServer::replyWith(200, answerForEveryOperation));
        fixture.manager.setUplink(200, 10);
        auto *control = new RequestControl;
        QTimer::singleShot(50, control, &QObject::deleteLater);

        const auto outcome = run(BrotelaAPI::diagnoseJpeg(QByteArray(4000, 'j'), Organ::leaf, u"Litoral"_s, control));

        QVERIFY(outcome.value);
        QCOMPARE(fixture.server.requests().size(), 1);
    }

    // The overlay shows how far the photo has gone out: rising counts that end at the whole body.
    void uploadProgressReachesTheCaller()
    {
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        fixture.server.setReply(RawHttpServer::replyWith(200, answerForEveryOperation));
        fixture.manager.setUplink(200, 10);
        RequestControl control;
        QSignalSpy progress(&control, &RequestControl::uploadProgress);

        const auto outcome = run(BrotelaAPI::diagnoseJpeg(QByteArray(4000, 'j'), Organ::leaf, u"Litoral"_s, &control));

        QVERIFY(outcome.value);
        QVERIFY(progress.size() > 3);
        qint64 last = 0;
        for (const QList<QVariant> &signal : progress) {
            QVERIFY(signal.at(0).toLongLong() >= last);
            last = signal.at(0).toLongLong();
        }
        QCOMPARE(last, fixture.server.requests().first().body.size());
        QCOMPARE(progress.last().at(1).toLongLong(), last);
    }

    // Every hop of a redirect chain spends the same answer time: a chain of slow redirects ends
    // as a time-out once it is used up, long before fifty fresh ones would have.
    void redirectsShareOneDeadline()
    {
        ClientFixture fixture;
        QVERIFY(fixture.listening);
        fixture.manager.setTransferTimeout(1000);
        RawHttpServer::Reply slowLoop = RawHttpServer::replyWith(307, QByteArray());
        slowLoop.location = fixture.server.origin().toEncoded() + "/api/assistant";
        slowLoop.delayMs = 300;
        fixture.server.setReply(slowLoop);

        const auto outcome = run(start(u"ask"_s));

        const auto transfer = outcome.errorAs<TransferError>();
        QVERIFY(transfer);
        QCOMPARE(transfer->kind(), TransferError::Kind::TimedOut);
        QVERIFY2(fixture.server.requests().size() <= 4, qPrintable(QString::number(fixture.server.requests().size())));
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
        QCOMPARE(transfer->kind(), TransferError::Kind::Insecure);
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
        QCOMPARE(transfer->kind(), TransferError::Kind::Insecure);
        QCOMPARE(fixture.server.requests().size(), 2);
        QVERIFY(plain.requests().isEmpty());
    }

private:
    static QCoro::Task<bool> start(QString operation, QString *answer = nullptr, QString question = u"¿Y ahora?"_s)
    {
        if (operation == u"diagnose") {
            QImage image(QSize(8, 10), QImage::Format_RGB32);
            image.fill(Qt::green);
            co_await BrotelaAPI::diagnoseJpeg(uploadOf(Photo(image)), Organ::leaf, u"Litoral"_s);
        } else if (operation == u"ask") {
            const auto reply = co_await BrotelaAPI::ask(question, u"Litoral"_s, u"es"_s, std::nullopt, {});
            if (answer)
                *answer = reply.answer;
        } else if (operation == u"translate") {
            co_await BrotelaAPI::translate(u"Hola"_s, u"en"_s);
        } else {
            co_await BrotelaAPI::weather(3.75, 8.78);
        }
        co_return true;
    }

    static QByteArray smallJpeg()
    {
        QImage image(QSize(8, 10), QImage::Format_RGB32);
        image.fill(Qt::green);
        return Photo(image).jpegData(0.85);
    }

    static inline const QString longQuestion =
            u"¿Qué hago con las hojas manchadas del cacao después de tanta lluvia? Algunas tienen bordes "
            u"negros y otras se caen antes de tiempo."_s;
    static constexpr int stallMs = 300;
    static constexpr int answerMs = 800;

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
