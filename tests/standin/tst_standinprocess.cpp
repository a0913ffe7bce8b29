// The brotela-standin executable as scripts/run and end-to-end tests start it: its listening
// line, its misbehaviour options and its refusal of bad options.

#include "standinclient.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace standintest;

class TestStandinProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void answerOptionGivesStatusAndBody();
    void htmlOptionGivesAnErrorPage();
    void delayOptionHoldsTheAnswerBack();
    void clientLeavingDuringADelayDoesNotHurtTheServer();
    void routesWithoutOptionsAnswerNormally();
    void everyAnswerIsPrintedOnItsOwnLine();

    void badOptionIsRefused_data();
    void badOptionIsRefused();
    void portInUseIsReported();

private:
    [[nodiscard]] QUrl url(const QString &path) const
    {
        // The port goes in first because a second arg() scans the result of the first. Inserted
        // last, a path with a percent sign in it is not searched for markers.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    QProcess m_standin;
    // Stays 0 until initTestCase has read the listening line, so url() is of no use before that.
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
    // Feeds both the --delay option and the elapsed-time check, so the two cannot drift apart.
    static constexpr int delayMs = 400;
};

void TestStandinProcess::initTestCase()
{
    m_standin.setProgram(QStringLiteral(BROTELA_STANDIN_EXE));
    // Port 0 lets the system pick a free port, so suites running side by side do not collide.
    m_standin.setArguments({ "--port", "0",
                             "--answer", R"(/api/diagnose=500:{"success":false,"error":"Servicio en mantenimiento"})",
                             "--html", "/api/assistant=503",
                             "--delay", QStringLiteral("/api/translate=%1").arg(delayMs) });
    m_standin.start();
    QVERIFY(m_standin.waitForStarted());
    // Waits for a complete line, since the output may arrive in pieces and a cut-off address would
    // give a wrong port.
    QTRY_VERIFY_WITH_TIMEOUT(m_standin.canReadLine(), 10000);
    const QByteArray line = m_standin.readLine().trimmed();
    QVERIFY2(line.startsWith("brotela-standin listening on http://127.0.0.1:"), line.constData());
    m_port = line.sliced(line.lastIndexOf(':') + 1).toUShort();
    QVERIFY(m_port != 0);
}

void TestStandinProcess::cleanupTestCase()
{
    m_standin.terminate();
    QVERIFY(m_standin.waitForFinished(5000));
}

void TestStandinProcess::answerOptionGivesStatusAndBody()
{
    const Form form = diagnosisForm(photo(QColor(110, 70, 30), 0.4), "fruit");
    const Answer answer = exchange(m_network, "POST", url("/api/diagnose"), form.body, form.contentType);
    QCOMPARE(answer.status, 500);
    // The body has colons of its own, so this also shows that only the colon after the status ends
    // the status part of the option.
    QCOMPARE(answer.body, QByteArray(R"({"success":false,"error":"Servicio en mantenimiento"})"));
    QVERIFY(answer.contentType.startsWith("application/json"));
}

void TestStandinProcess::htmlOptionGivesAnErrorPage()
{
    const Answer answer = exchange(m_network, "POST", url("/api/assistant"), "{}", "application/json");
    QCOMPARE(answer.status, 503);
    QVERIFY(answer.contentType.startsWith("text/html"));
    QVERIFY(answer.body.startsWith("<!DOCTYPE html>"));
}

void TestStandinProcess::delayOptionHoldsTheAnswerBack()
{
    QElapsedTimer clock;
    clock.start();
    const Answer answer = exchange(m_network, "POST", url("/api/translate"),
                                   R"({"text":"Roya del café","lang":"en"})", "application/json");
    // Only a lower bound is checked: the clock also counts connecting and sending, so a slow
    // machine lengthens the time without failing the test.
    QVERIFY(clock.elapsed() >= delayMs);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.json().value("text"), QJsonValue("Coffee leaf rust"));
}

void TestStandinProcess::clientLeavingDuringADelayDoesNotHurtTheServer()
{
    const QByteArray body = R"({"text":"Roya del café","lang":"fr"})";
    {
        QTcpSocket leaving;
        leaving.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(leaving.waitForConnected(5000));
        // The length must count bytes, not characters: the "é" takes two bytes in UTF-8, and
        // QByteArray::size() counts both. The request is complete, so the server has an answer to
        // hold back.
        leaving.write("POST /api/translate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QVERIFY(leaving.waitForBytesWritten(5000));
        // abort() drops the connection at once instead of closing it in an orderly way, while the
        // answer is still being delayed.
        leaving.abort();
    }
    // This answer is held back longer than the abandoned one was, so by the time it comes the
    // server has met the abandoned answer's moment with its connection gone.
    const Answer answer = exchange(m_network, "POST", url("/api/translate"), body, "application/json");
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.json().value("text"), QJsonValue("Rouille orangée du caféier"));
    QCOMPARE(m_standin.state(), QProcess::Running);
}

void TestStandinProcess::routesWithoutOptionsAnswerNormally()
{
    const Answer answer = exchange(m_network, "GET", url("/v1/forecast?latitude=1.86&longitude=9.77&current=temperature_2m,weather_code"));
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.json().value("current").toObject().value("temperature_2m").isDouble());
}

void TestStandinProcess::everyAnswerIsPrintedOnItsOwnLine()
{
    // The longitude is left out to get a 400. The expected line shows the path without its query.
    exchange(m_network, "GET", url("/v1/forecast?latitude=3.75"));
    // This route has a fixed 500 answer from initTestCase, yet 413 is expected: a 16 MiB body must
    // be turned away before the configured answer is used.
    exchange(m_network, "POST", url("/api/diagnose"), QByteArray(16 * 1024 * 1024, 'x'), "multipart/form-data; boundary=B");
    // Lines of earlier answers may come first; these two follow each other.
    QByteArray printed;
    // The condition is evaluated again and again, and each round appends only what is newly
    // printed, so a line split over two reads is still found.
    QTRY_VERIFY_WITH_TIMEOUT((printed += m_standin.readAllStandardOutput())
                                     .contains("\nGET /v1/forecast 400\nPOST /api/diagnose 413\n"),
                             10000);
}

void TestStandinProcess::badOptionIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("port out of range") << QStringList { "--port", "70000" };
    QTest::newRow("port not a number") << QStringList { "--port", "ocho" };
    QTest::newRow("answer without status") << QStringList { "--answer", "/api/diagnose=hola" };
    // 299 is a number in the valid status range but has no standard name, so this row differs from
    // a plain range check.
    QTest::newRow("answer with unnamed status") << QStringList { "--answer", "/api/diagnose=299:{}" };
    QTest::newRow("answer without route") << QStringList { "--answer", "500:{}" };
    QTest::newRow("html with bad status") << QStringList { "--html", "/api/assistant=5000" };
    QTest::newRow("negative delay") << QStringList { "--delay", "/api/translate=-5" };
    QTest::newRow("delay without milliseconds") << QStringList { "--delay", "/api/translate" };
}

void TestStandinProcess::badOptionIsRefused()
{
    QFETCH(QStringList, arguments);

    QProcess standin;
    // The rows about ports pass --port twice, first a good value and then the bad one, which must
    // still be refused.
    standin.start(QStringLiteral(BROTELA_STANDIN_EXE), QStringList { "--port", "0" } + arguments);
    // A process that accepted the bad option would go on serving, and the test would fail here
    // after ten seconds.
    QVERIFY(standin.waitForFinished(10000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(standin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(standin.exitCode(), 2);
    QVERIFY(standin.readAllStandardOutput().isEmpty());
    QVERIFY(standin.readAllStandardError().contains("invalid"));
}

void TestStandinProcess::portInUseIsReported()
{
    QTcpServer taken;
    // Without a port argument, listen() takes a free one. The local server holds it until the slot
    // ends, so the process is certain to find it occupied.
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    QProcess standin;
    standin.start(QStringLiteral(BROTELA_STANDIN_EXE), { "--port", QString::number(taken.serverPort()) });
    QVERIFY(standin.waitForFinished(10000));
    // Differs from the 2 given for bad options, so a caller can tell the two failures apart.
    QCOMPARE(standin.exitCode(), 1);
    QVERIFY(standin.readAllStandardError().contains("cannot listen"));
}

QTEST_GUILESS_MAIN(TestStandinProcess)
#include "tst_standinprocess.moc"
