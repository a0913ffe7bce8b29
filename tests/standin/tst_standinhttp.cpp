// Black-box tests of the stand-in over HTTP on the loopback address.

#include "standinclient.h"

#include "diagnosiscatalogue.h"
#include "records.h"
#include "standinserver.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace standintest;

namespace {

// Damage colours for the test photos. The same colour leads to different conditions on different
// organs: brown is "Mazorca negra" on a fruit but "Tizón de la hoja del taro" on a leaf.
const QColor brown(110, 70, 30);
const QColor black(20, 20, 15);
const QColor yellow(225, 205, 40);
const QColor orange(235, 130, 20);

// Sends raw bytes and reads one whole answer (head and Content-Length body) back.
QByteArray rawExchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    // The bytes are only queued here; they go out once the event loop runs in the wait below.
    socket.write(request);
    QByteArray answer;
    QSignalSpy readable(&socket, &QTcpSocket::readyRead);
    // One answer may arrive in several pieces, so the whole buffer is parsed again after each one.
    // The round count bounds the loop if the answer never becomes complete.
    for (int round = 0; round < 100; ++round) {
        answer += socket.readAll();
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const qsizetype at = answer.toLower().indexOf("content-length:");
            const qsizetype lineEnd = answer.indexOf("\r\n", at);
            // "content-length:" is 15 characters long, so "Content-Length: 27" leaves " 27", which
            // trims to 27. If the header is absent, the result is ignored because the next
            // condition tests the position first.
            const qint64 length = answer.mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
            // The 4 is the blank line's "\r\n\r\n". With the head ending at 120 and a length of
            // 27, the answer is whole at 151 bytes.
            if (at >= 0 && answer.size() >= headEnd + 4 + length)
                return answer;
        }
        // Stops when the peer has closed the connection or nothing arrives for five seconds; what
        // is still buffered is added after the loop.
        if (socket.state() != QAbstractSocket::ConnectedState || !readable.wait(5000))
            break;
    }
    return answer + socket.readAll();
}

// "HTTP/1.1 " takes 9 characters and the status the next 3. An empty answer gives 0, which matches
// no expected status.
int statusOf(const QByteArray &rawAnswer)
{
    return rawAnswer.mid(9, 3).toInt();
}

// Needs an answer that contains the end of the head, so compare statusOf first: a failed QCOMPARE
// leaves the test before this is called.
QJsonObject bodyOf(const QByteArray &rawAnswer)
{
    return QJsonDocument::fromJson(rawAnswer.sliced(rawAnswer.indexOf("\r\n\r\n") + 4)).object();
}

} // namespace

// All tests share one server, one port and one network manager, so a request that left the server
// unusable would also fail the tests after it. Each function ending in _data supplies the rows for
// the test of the same name.
class TestStandinHttp : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the tests and runs none of them if it fails, so they can rely on a
    // valid port.
    void initTestCase();

    void diagnosisDecodesWithTheWholePlan_data();
    void diagnosisDecodesWithTheWholePlan();
    void severityFollowsTheDamagedShare_data();
    void severityFollowsTheDamagedShare();
    void badUploadGetsSpanishError_data();
    void badUploadGetsSpanishError();
    void uploadOverTheLimitGets413();
    void uploadJustUnderTheLimitIsDiagnosed();
    void oversizedOrUnboundedRequestIsRefusedFromItsHeaders_data();
    void oversizedOrUnboundedRequestIsRefusedFromItsHeaders();
    void limitFollowsRequestsOnOneConnection();

    void assistantAnswersTheTopic_data();
    void assistantAnswersTheTopic();
    void assistantRefusesBodiesNotOfTheRequestShape_data();
    void assistantRefusesBodiesNotOfTheRequestShape();

    void translateUsesThePhraseTable_data();
    void translateUsesThePhraseTable();
    void everyCatalogueTextHasItsTranslations();

    void forecastHasOpenMeteoShapeAndIsDeterministic();
    void forecastRefusesBadCoordinatesLikeOpenMeteo_data();
    void forecastRefusesBadCoordinatesLikeOpenMeteo();

    void unknownRouteGets404();
    void listensOnLoopbackOnly();

private:
    [[nodiscard]] QUrl url(const QString &path) const
    {
        // The port must be filled in before the path. Text that arg inserts is not searched again
        // by the same call, so a path containing "Africa%2FMalabo" keeps its "%2F"; with the path
        // inserted first, the next arg would take that "%2" for a marker.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    // The content type has to travel with the body it was made for, since it carries the boundary
    // that separates the parts.
    Answer diagnose(const Form &form) { return exchange(m_network, "POST", url("/api/diagnose"), form.body, form.contentType); }
    Answer post(const QString &path, const QJsonObject &body)
    {
        return exchange(m_network, "POST", url(path), QJsonDocument(body).toJson(), "application/json; charset=utf-8");
    }

    // The server is declared before the network manager, so the manager and its connections are
    // destroyed first.
    StandinServer m_server;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

void TestStandinHttp::initTestCase()
{
    m_port = m_server.listen(0);
    QVERIFY(m_port != 0);
}

void TestStandinHttp::diagnosisDecodesWithTheWholePlan_data()
{
    QTest::addColumn<QByteArray>("organ");
    QTest::addColumn<QColor>("damage");
    QTest::addColumn<QString>("condition");

    // The rows pair organ and colour on purpose: black appears on a stem and on a leaf with
    // different results, so neither value alone decides the condition.
    QTest::newRow("brown cacao pod") << QByteArray("fruit") << brown << "Mazorca negra";
    QTest::newRow("blackened stem") << QByteArray("stem") << black << "Míridos del cacao";
    QTest::newRow("black streaked leaf") << QByteArray("leaf") << black << "Sigatoka negra";
    QTest::newRow("yellow mottled leaf") << QByteArray("leaf") << yellow << "Mosaico de la yuca";
    QTest::newRow("brown blighted leaf") << QByteArray("leaf") << brown << "Tizón de la hoja del taro";
    QTest::newRow("orange rusted plant") << QByteArray("whole") << orange << "Roya del café";
}

void TestStandinHttp::diagnosisDecodesWithTheWholePlan()
{
    QFETCH(QByteArray, organ);
    QFETCH(QColor, damage);
    QFETCH(QString, condition);

    // 0.4 of the default 240 pixel width gives 96 damaged columns, well beyond the share that
    // still counts as healthy.
    const Answer answer = diagnose(diagnosisForm(photo(damage, 0.4), organ));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.json().value("success"), QJsonValue(true));
    const auto diagnosis = Diagnosis::fromJson(answer.json().value("data"));
    QVERIFY(diagnosis);

    QCOMPARE(diagnosis->isHealthy, false);
    QCOMPARE(diagnosis->conditionDetected, condition);
    // Reading a missing value as an empty one makes a single check reject both; the numeric fields
    // below do the same with 0.
    QVERIFY(!diagnosis->cropDetected.value_or("").isEmpty());
    QVERIFY(!diagnosis->pathogenScientific.value_or("").isEmpty());
    QVERIFY(!diagnosis->description.value_or("").isEmpty());
    QVERIFY(!diagnosis->symptoms.value_or(QStringList()).isEmpty());
    QVERIFY(diagnosis->confidence > 0.0 && diagnosis->confidence <= 1.0);

    QVERIFY(diagnosis->treatments);
    // A reference into the diagnosis, valid as long as that object lives. The tests for each
    // section come before the reads from it.
    const Treatment &plan = *diagnosis->treatments;
    QVERIFY(plan.organicHome);
    QVERIFY(!plan.organicHome->title.value_or("").isEmpty());
    QVERIFY(!plan.organicHome->recipe.value_or("").isEmpty());
    QVERIFY(plan.organicHome->dosageBackpack15L.value_or("").contains("15 L"));
    QVERIFY(!plan.organicHome->costEstimate.value_or("").isEmpty());
    QVERIFY(plan.chemicalCommercial);
    QVERIFY(!plan.chemicalCommercial->activeIngredient.value_or("").isEmpty());
    QVERIFY(plan.chemicalCommercial->dosageBackpack15L.value_or("").contains("15 L"));
    QVERIFY(!plan.chemicalCommercial->coverageEstimate.value_or("").isEmpty());
    QVERIFY(plan.chemicalCommercial->costEstimateFcfa.value_or(0) > 0);
    QVERIFY(plan.safety);
    QVERIFY(plan.safety->phiDays.value_or(0) > 0);
    QVERIFY(plan.safety->reiHours.value_or(0) > 0);
    QVERIFY(!plan.safety->ppeRequired.value_or(QStringList()).isEmpty());
    QVERIFY(!plan.culturalPractices.value_or(QStringList()).isEmpty());
    QVERIFY(!plan.prevention.value_or("").isEmpty());
}

void TestStandinHttp::severityFollowsTheDamagedShare_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("healthy");
    QTest::addColumn<QString>("label");

    QTest::newRow("all green") << 0.0 << true << "Leve";
    // Damage of 5 % (12 of 240 columns) is reported as a percentage but still counts as healthy,
    // while 15 % does not, so the healthy flag does not simply mean zero damage.
    QTest::newRow("a few brown spots") << 0.05 << true << "Leve";
    QTest::newRow("15 % brown") << 0.15 << false << "Leve";
    QTest::newRow("35 % brown") << 0.35 << false << "Moderada";
    QTest::newRow("70 % brown") << 0.7 << false << "Crítica";
}

void TestStandinHttp::severityFollowsTheDamagedShare()
{
    QFETCH(double, share);
    QFETCH(bool, healthy);
    QFETCH(QString, label);

    const Answer answer = diagnose(diagnosisForm(photo(brown, share), "fruit"));
    QCOMPARE(answer.status, 200);
    const auto diagnosis = Diagnosis::fromJson(answer.json().value("data"));
    QVERIFY(diagnosis);
    QCOMPARE(diagnosis->isHealthy, healthy);
    QCOMPARE(diagnosis->severityLabel(), label);
    // Up to 4 percentage points of difference are accepted, because JPEG compression alters
    // colours near the edge. A missing percentage reads as -100, which is at least 100 away from
    // any share tested here.
    QVERIFY2(qAbs(diagnosis->severityPercentage.value_or(-100) - share * 100) < 4,
             qPrintable(QString::number(diagnosis->severityPercentage.value_or(-1))));
    if (healthy) {
        // A healthy plant gets advice, not a spraying plan.
        QCOMPARE(diagnosis->conditionDetected, QStringLiteral("Planta sana"));
        QVERIFY(diagnosis->treatments);
        QVERIFY(!diagnosis->treatments->prevention.value_or("").isEmpty());
        QVERIFY(!diagnosis->treatments->culturalPractices.value_or(QStringList()).isEmpty());
        // The plan itself exists for a healthy plant, so its absence cannot be used as the sign of
        // health; the chemical section is what is left out.
        QVERIFY(!diagnosis->treatments->chemicalCommercial);
    }
}

void TestStandinHttp::badUploadGetsSpanishError_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("errorPart");

    // Each row below starts from this form, so it fails for the one thing it changes. The organ
    // "leaf" matters, because one row searches for that text.
    const Form good = diagnosisForm(photo(brown, 0.3), "leaf");
    const QByteArray boundary = good.contentType.sliced(good.contentType.indexOf('=') + 1);
    const auto without = [&](const QByteArray &field) {
        const qsizetype start = good.body.indexOf("--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"");
        // The search starts 2 bytes further on, past the part's own leading dashes, so it finds
        // the following delimiter and not the same one again. Removing everything up to there
        // takes out one whole part and leaves the form well formed.
        const qsizetype end = good.body.indexOf("--" + boundary, start + 2);
        return QByteArray(good.body).remove(start, end - start);
    };
    // This replaces every occurrence, so the text searched for must be specific enough to occur
    // once; the line breaks around "leaf" and "false" serve that.
    const auto replaced = [&](const QByteArray &from, const QByteArray &to) { return QByteArray(good.body).replace(from, to); };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(40, 40, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    // "image/jpeg" is 10 bytes and the blank line after it 4, so adding 14 lands on the first byte
    // of the photo.
    const qsizetype jpegStart = good.body.indexOf("image/jpeg\r\n\r\n") + 14;
    // The line break before the closing delimiter belongs to the delimiter, so the photo ends in
    // front of it.
    const qsizetype jpegEnd = good.body.lastIndexOf("\r\n--" + boundary);
    const auto withImage = [&](const QByteArray &bytes) {
        return QByteArray(good.body).replace(jpegStart, jpegEnd - jpegStart, bytes);
    };

    QTest::newRow("not a form") << QByteArray("application/json") << QByteArray("{}") << "multipart/form-data";
    QTest::newRow("no boundary") << QByteArray("multipart/form-data") << good.body << "boundary";
    QTest::newRow("other boundary") << QByteArray("multipart/form-data; boundary=Otro") << good.body << "mal formado";
    QTest::newRow("empty body") << good.contentType << QByteArray() << "mal formado";
    // The closing delimiter is "\r\n--", the boundary and "--\r\n", that is 8 bytes more than the
    // boundary. Cutting them ends the body on the photo's last byte.
    QTest::newRow("no closing delimiter") << good.contentType << good.body.first(good.body.size() - boundary.size() - 8) << "mal formado";
    QTest::newRow("data after closing") << good.contentType << good.body + "basura" << "mal formado";
    QTest::newRow("part without name") << good.contentType << replaced("name=\"organ\"", "filename=\"x\"") << "nombre";
    QTest::newRow("missing organ") << good.contentType << without("organ") << "«organ»";
    QTest::newRow("missing province") << good.contentType << without("province") << "«province»";
    QTest::newRow("missing phone number") << good.contentType << without("phone_number") << "«phone_number»";
    QTest::newRow("missing is_demo") << good.contentType << without("is_demo") << "«is_demo»";
    QTest::newRow("missing image") << good.contentType << without("image") << "«image»";
    // Renaming province leaves two organ fields and no province. The expected message shows that
    // the repetition is reported, not the missing field.
    QTest::newRow("repeated field") << good.contentType << replaced("name=\"province\"", "name=\"organ\"") << "más de una vez";
    // The service takes the key "leaf", not the Spanish word for it.
    QTest::newRow("unknown organ") << good.contentType << replaced("\r\n\r\nleaf\r\n", "\r\n\r\nHoja\r\n") << "órgano";
    QTest::newRow("is_demo not a boolean") << good.contentType << replaced("\r\n\r\nfalse\r\n", "\r\n\r\n0\r\n") << "is_demo";
    // The bytes FF and FE cannot occur in valid UTF-8.
    QTest::newRow("province not UTF-8") << good.contentType << replaced("Bioko Norte", "Bioko \xff\xfe") << "UTF-8";
    // Without a file name the part is an ordinary text field, even though its content type still
    // says JPEG.
    QTest::newRow("image as text") << good.contentType << replaced("; filename=\"brotela.jpg\"", "") << "archivo";
    QTest::newRow("PNG instead of JPEG") << good.contentType << withImage(png) << "JPEG";
    // The first three bytes look like a JPEG, so a check of the signature alone would let this
    // through; the data has to be decoded.
    QTest::newRow("JPEG signature, then noise") << good.contentType << withImage(QByteArray("\xFF\xD8\xFF") + QByteArray(300, 'x')) << "JPEG";
    QTest::newRow("empty image") << good.contentType << withImage(QByteArray()) << "JPEG";
    QByteArray manyFields;
    // The extra fields go in front of a form that is complete and valid, so their number is the
    // only reason to refuse it.
    for (int i = 0; i < 40; ++i)
        manyFields += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"extra" + QByteArray::number(i) + "\"\r\n\r\nx\r\n";
    QTest::newRow("too many fields") << good.contentType << manyFields + good.body << "demasiados campos";
}

void TestStandinHttp::badUploadGetsSpanishError()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, errorPart);

    // The answer must name the specific problem, not just fail: each row gives a piece of the
    // Spanish message that belongs to its own case.
    const Answer answer = diagnose({ contentType, body });
    QCOMPARE(answer.status, 400);
    QCOMPARE(answer.json().value("success"), QJsonValue(false));
    const QString error = answer.json().value("error").toString();
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    QVERIFY(!answer.json().contains("data"));
}

void TestStandinHttp::uploadOverTheLimitGets413()
{
    // The padding alone is as long as the limit, so the photo and the form fields around it push
    // the body over.
    const Form form = diagnosisForm(photo(brown, 0.3) + QByteArray(StandinServer::bodyLimit, '\0'), "leaf");
    const Answer answer = diagnose(form);
    QCOMPARE(answer.status, 413);
    QCOMPARE(answer.json().value("success"), QJsonValue(false));
    QVERIFY(answer.json().value("error").toString().contains("15 MB"));

    // The server is still there for the next photo.
    QCOMPARE(diagnose(diagnosisForm(photo(brown, 0.3), "leaf")).status, 200);
}

void TestStandinHttp::uploadJustUnderTheLimitIsDiagnosed()
{
    // Black damage on a leaf gives a known condition, so the last check proves that the photo was
    // read and not merely accepted.
    Form form = diagnosisForm(photo(black, 0.3), "leaf");
    // Padding in an extra field the service ignores brings the body to the limit exactly.
    const QByteArray boundary = form.contentType.sliced(form.contentType.indexOf('=') + 1);
    const QByteArray head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"notes\"\r\n\r\n";
    // The 2 is the line break after the padding. With a limit of 1000, a body of 700 and a head of
    // 100, the padding is 198 bytes, and 100 + 198 + 2 + 700 is 1000 again. The head is prepended
    // afterwards so that it ends up in front.
    form.body.prepend(QByteArray(StandinServer::bodyLimit - form.body.size() - head.size() - 2, 'n') + "\r\n");
    form.body.prepend(head);
    // Guards the arithmetic above: a body even slightly shorter would no longer test the limit
    // itself.
    QCOMPARE(form.body.size(), StandinServer::bodyLimit);

    const Answer answer = diagnose(form);
    QCOMPARE(answer.status, 200);
    QCOMPARE(Diagnosis::fromJson(answer.json().value("data"))->conditionDetected, QStringLiteral("Sigatoka negra"));
}

void TestStandinHttp::oversizedOrUnboundedRequestIsRefusedFromItsHeaders_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");

    // The head is left open here; each row adds its own length header and, except for the last,
    // the blank line that ends the head.
    const QByteArray start = "POST /api/diagnose HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: multipart/form-data; boundary=B\r\n";
    // This length does not fit in 32 bits, so it also checks that the number is not cut down to
    // something that looks acceptable.
    QTest::newRow("50 GB announced") << start + "Content-Length: 50000000000\r\n\r\n" << 413;
    // Together with the upload of exactly the limit, which is accepted, this pins the border to a
    // single byte.
    QTest::newRow("one byte over") << start + "Content-Length: " + QByteArray::number(StandinServer::bodyLimit + 1) + "\r\n\r\n" << 413;
    // A chunked body does not announce its size, so it cannot be judged from the head; 411 asks
    // for a length.
    QTest::newRow("chunked, no length") << start + "Transfer-Encoding: chunked\r\n\r\n" << 411;
    // A parser that stops at the first letter would read 12 here; the whole value has to be a
    // number.
    QTest::newRow("length not a number") << start + "Content-Length: 12abc\r\n\r\n" << 400;
    QTest::newRow("negative length") << start + "Content-Length: -1\r\n\r\n" << 400;
    // Two different lengths leave it unclear where the body ends, so neither may be picked.
    QTest::newRow("two different lengths") << start + "Content-Length: 10\r\nContent-Length: 20\r\n\r\n" << 400;
    // The blank line never comes, so the server must give up on the size of the head alone instead
    // of waiting for its end.
    QTest::newRow("headers without end") << start + "X-Filler: " + QByteArray(100 * 1024, 'a') << 431;
}

void TestStandinHttp::oversizedOrUnboundedRequestIsRefusedFromItsHeaders()
{
    QFETCH(QByteArray, head);
    QFETCH(int, status);

    // Only the head is sent: the refusal must come before any body is buffered.
    const QByteArray answer = rawExchange(m_port, head);
    // Comparing the status first also ensures that there is an answer for bodyOf to split.
    QCOMPARE(statusOf(answer), status);
    QCOMPARE(bodyOf(answer).value("success"), QJsonValue(false));
    QVERIFY(!bodyOf(answer).value("error").toString().isEmpty());
}

void TestStandinHttp::limitFollowsRequestsOnOneConnection()
{
    // The length of this body goes into the first head below; if the two differed, the server
    // would look for the second request at the wrong byte.
    const QByteArray first = QJsonDocument(QJsonObject { { "text", "Sigatoka negra" }, { "lang", "fr" } }).toJson();
    // Both requests go out in one write. The second announces 20,000,000 bytes and sends none, so
    // the server has to start counting afresh after the first body and refuse the second request
    // from its head.
    const QByteArray pipelined =
            "POST /api/translate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Content-Length: " + QByteArray::number(first.size()) + "\r\n\r\n" + first
            + "POST /api/diagnose HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 20000000\r\n\r\n";

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(pipelined);
    QByteArray received;
    QSignalSpy readable(&socket, &QTcpSocket::readyRead);
    // Waits for both status lines and for the text of the refusal, because the second status line
    // can arrive before its body does.
    while (received.count("HTTP/1.1 ") < 2 || !received.contains("15 MB")) {
        if (!readable.wait(5000))
            break;
        received += socket.readAll();
    }
    // Answers on one connection must come in the order of the requests, so the translation comes
    // first.
    QVERIFY2(received.startsWith("HTTP/1.1 200"), received.constData());
    QVERIFY(received.contains("Cercosporiose noire"));
    QVERIFY2(received.contains("HTTP/1.1 413"), received.constData());
}

void TestStandinHttp::assistantAnswersTheTopic_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("withDiagnosis");
    QTest::addColumn<QStringList>("expected");

    // The question says "llover" and the answer must say "lluvia", so an answer that just repeats
    // the question does not pass.
    QTest::newRow("rain") << "¿Puedo fumigar si va a llover?" << false << QStringList { "lluvia" };
    // With a diagnosis the dose is concrete: product, amount per backpack and waiting days.
    // Without one, the next row expects a pointer to the product's label.
    QTest::newRow("dose for the diagnosis") << "¿Qué dosis pongo en la mochila?" << true
                                            << QStringList { "15 L", "Hidróxido de cobre", "14 días" };
    QTest::newRow("dose without diagnosis") << "¿Cuánta dosis para 15 litros?" << false << QStringList { "etiqueta" };
    QTest::newRow("check again") << "¿Cuándo tengo que revisar otra vez?" << true << QStringList { "7 días", "14 días" };
    QTest::newRow("irrigation") << "¿Cada cuánto debo regar?" << false << QStringList { "riega" };
    QTest::newRow("prevention") << "¿Cómo puedo prevenir esto?" << true << QStringList { "primeras lluvias" };
    QTest::newRow("the diagnosis itself") << "¿Es grave lo que tiene?" << true << QStringList { "mazorca negra", "moderada" };
    // A question that matches no topic still gets a useful answer, one that mentions taking a
    // photo.
    QTest::newRow("anything else") << "Hola" << false << QStringList { "foto" };
}

void TestStandinHttp::assistantAnswersTheTopic()
{
    QFETCH(QString, question);
    QFETCH(bool, withDiagnosis);
    QFETCH(QStringList, expected);

    QJsonObject body { { "question", question },
                       { "province", "Wele-Nzas" },
                       { "client_id", "ios-0B5E9D1C-4C64-4E0A-9C1B-7B0F2D9A1E33" },
                       { "language", "es" },
                       { "history", QJsonArray { QJsonObject { { "role", "user" }, { "content", "Hola" } },
                                                 QJsonObject { { "role", "assistant" }, { "content", "¡Hola!" } } } } };
    // Without a diagnosis the key is left out altogether, and the service must accept that.
    if (withDiagnosis) {
        // All five keys are present and the description is empty: an empty value is allowed, while
        // a missing key is refused in the shape test.
        body.insert("diagnosis", QJsonObject { { "crop", "Cacao" }, { "condition", "Mazorca negra" },
                                               { "severity", "Moderada" }, { "organ", "Fruto" },
                                               { "description", "" } });
    }
    const Answer answer = post("/api/assistant", body);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.json().value("success"), QJsonValue(true));
    const QString text = answer.json().value("answer").toString();
    QVERIFY2(text.contains("Wele-Nzas"), qPrintable(text));
    // Case is ignored because the request says "Mazorca negra" and "Moderada", while the expected
    // parts are written in lower case.
    for (const QString &part : expected)
        QVERIFY2(text.contains(part, Qt::CaseInsensitive), qPrintable(part + " / " + text));
    const QJsonArray suggestions = answer.json().value("suggested_questions").toArray();
    QVERIFY(!suggestions.isEmpty());
    for (const QJsonValue &suggestion : suggestions)
        QVERIFY(suggestion.isString() && suggestion.toString().endsWith("?"));
}

void TestStandinHttp::assistantRefusesBodiesNotOfTheRequestShape_data()
{
    QTest::addColumn<QByteArray>("body");

    const QJsonObject good { { "question", "¿Riego?" }, { "province", "Litoral" }, { "client_id", "ios-x" },
                             { "language", "es" }, { "history", QJsonArray() } };
    // Changes one key of the good body, so a refusal can be traced to that key. An undefined value
    // stands for leaving the key out.
    const auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject changed = good;
        if (value.isUndefined())
            changed.remove(key);
        else
            changed.insert(key, value);
        return QJsonDocument(changed).toJson();
    };
    QTest::newRow("not JSON") << QByteArray("<html>");
    // Valid JSON, but not an object, so parsing without an error is not enough.
    QTest::newRow("JSON array") << QByteArray("[]");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("no question") << with("question", QJsonValue::Undefined);
    QTest::newRow("blank question") << with("question", "   ");
    QTest::newRow("question a number") << with("question", 3);
    QTest::newRow("no province") << with("province", QJsonValue::Undefined);
    QTest::newRow("no client id") << with("client_id", QJsonValue::Undefined);
    QTest::newRow("no language") << with("language", QJsonValue::Undefined);
    // The good body has an empty history and is accepted in shape; leaving the key out is not the
    // same thing.
    QTest::newRow("no history") << with("history", QJsonValue::Undefined);
    QTest::newRow("history an object") << with("history", QJsonObject());
    QTest::newRow("message without content") << with("history", QJsonArray { QJsonObject { { "role", "user" } } });
    QTest::newRow("diagnosis a string") << with("diagnosis", "Mazorca negra");
    QTest::newRow("diagnosis missing a key") << with("diagnosis", QJsonObject { { "crop", "Cacao" } });
}

void TestStandinHttp::assistantRefusesBodiesNotOfTheRequestShape()
{
    QFETCH(QByteArray, body);

    // Sent through exchange because post takes a JSON object, and some rows are not even JSON.
    const Answer answer = exchange(m_network, "POST", url("/api/assistant"), body, "application/json; charset=utf-8");
    QCOMPARE(answer.status, 400);
    QCOMPARE(answer.json().value("success"), QJsonValue(false));
    QVERIFY(!answer.json().value("error").toString().isEmpty());
    QVERIFY(!answer.json().contains("answer"));
}

void TestStandinHttp::translateUsesThePhraseTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");

    QTest::newRow("condition into English") << "Sigatoka negra" << "en" << "Black Sigatoka";
    QTest::newRow("condition into French") << "Roya del café" << "fr" << "Rouille orangée du caféier";
    QTest::newRow("condition into Portuguese") << "Mosaico de la yuca" << "pt" << "Mosaico da mandioca";
    // An unknown language or text is not an error: the status stays 200 and the translation is
    // empty, which lets the caller keep its own text.
    QTest::newRow("language without a table") << "Sigatoka negra" << "de" << "";
    QTest::newRow("text outside the catalogue") << "Buenos días" << "en" << "";
    // Only the case of the first letter differs, which shows that the lookup is exact.
    QTest::newRow("catalogue text with a changed letter") << "sigatoka negra" << "en" << "";
}

void TestStandinHttp::translateUsesThePhraseTable()
{
    QFETCH(QString, text);
    QFETCH(QString, lang);
    QFETCH(QString, expected);

    const Answer answer = post("/api/translate", { { "text", text }, { "lang", lang } });
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.json().value("text"), QJsonValue(expected));
}

void TestStandinHttp::everyCatalogueTextHasItsTranslations()
{
    // Sends 6 requests for each entry, 3 languages times 2 texts, so an entry added to the
    // catalogue without its translations fails here.
    for (const CatalogueEntry &entry : DiagnosisCatalogue::entries()) {
        for (const QString lang : { "fr", "en", "pt" }) {
            for (const QString &text : { entry.condition, entry.description }) {
                const QString translated = post("/api/translate", { { "text", text }, { "lang", lang } })
                                                   .json().value("text").toString();
                // A translation equal to the original also counts as missing. The message names
                // the language and the text to add.
                QVERIFY2(!translated.isEmpty() && translated != text, qPrintable(lang + ": " + text));
            }
        }
    }
    // Even the refusal of a malformed request carries an empty "text", so the answer keeps the
    // same key as a successful one.
    const Answer broken = exchange(m_network, "POST", url("/api/translate"), "{\"text\": 3}", "application/json");
    QCOMPARE(broken.status, 400);
    QCOMPARE(broken.json().value("text"), QJsonValue(""));
}

void TestStandinHttp::forecastHasOpenMeteoShapeAndIsDeterministic()
{
    const QUrl query = url("/v1/forecast?latitude=3.75&longitude=8.78&current=temperature_2m,weather_code&timezone=Africa%2FMalabo");
    const Answer first = exchange(m_network, "GET", query);
    QCOMPARE(first.status, 200);
    const QJsonObject current = first.json().value("current").toObject();
    QVERIFY(current.value("temperature_2m").isDouble());
    const double temperature = current.value("temperature_2m").toDouble();
    QVERIFY2(temperature > 18 && temperature < 34, qPrintable(QString::number(temperature)));
    const QJsonValue code = current.value("weather_code");
    // JSON has a single number type, so a whole number is recognised by comparing it with its own
    // floor.
    QVERIFY(code.isDouble() && code.toDouble() == std::floor(code.toDouble()));
    QVERIFY(QList<int>({ 0, 1, 2, 3, 45, 61, 80, 95 }).contains(code.toInt()));
    QCOMPARE(first.json().value("timezone"), QJsonValue("Africa/Malabo"));
    // Malabo is one hour ahead of UTC all year, hence 3600 seconds.
    QCOMPARE(first.json().value("utc_offset_seconds"), QJsonValue(3600));
    QCOMPARE(first.json().value("current_units").toObject().value("temperature_2m"), QJsonValue("°C"));

    // The same query must give the same weather, otherwise tests could not compare against
    // computed values.
    const Answer again = exchange(m_network, "GET", query);
    QCOMPARE(again.json().value("current").toObject().value("temperature_2m"), current.value("temperature_2m"));
    QCOMPARE(again.json().value("current").toObject().value("weather_code"), code);

    // Far from the equator it is colder.
    const Answer north = exchange(m_network, "GET", url("/v1/forecast?latitude=60.0&longitude=8.78&current=temperature_2m"));
    QVERIFY(north.json().value("current").toObject().value("temperature_2m").toDouble() < temperature);
}

void TestStandinHttp::forecastRefusesBadCoordinatesLikeOpenMeteo_data()
{
    QTest::addColumn<QString>("query");

    QTest::newRow("no latitude") << "longitude=8.78&current=temperature_2m";
    // This also leaves out "current", so the coordinates are required whatever else is asked for.
    QTest::newRow("no longitude") << "latitude=3.75";
    QTest::newRow("latitude not a number") << "latitude=tres&longitude=8.78";
    QTest::newRow("empty latitude") << "latitude=&longitude=8.78";
    // "nan" can parse as a number, and comparisons with it are false, so a test for being below
    // -90 or above 90 would not catch it.
    QTest::newRow("latitude not finite") << "latitude=nan&longitude=8.78";
    QTest::newRow("latitude over 90") << "latitude=90.5&longitude=8.78";
    QTest::newRow("longitude under -180") << "latitude=3.75&longitude=-181";
    QTest::newRow("unknown variable") << "latitude=3.75&longitude=8.78&current=snow_depth";
    QTest::newRow("unknown time zone") << "latitude=3.75&longitude=8.78&timezone=Africa%2FNowhere";
}

void TestStandinHttp::forecastRefusesBadCoordinatesLikeOpenMeteo()
{
    QFETCH(QString, query);

    const Answer answer = exchange(m_network, "GET", url("/v1/forecast?" + query));
    QCOMPARE(answer.status, 400);
    // Here "error" is the boolean true and the text is in "reason", unlike the /api routes, where
    // "error" holds the message itself.
    QCOMPARE(answer.json().value("error"), QJsonValue(true));
    QVERIFY(!answer.json().value("reason").toString().isEmpty());
    QVERIFY(!answer.json().contains("current"));
}

void TestStandinHttp::unknownRouteGets404()
{
    const Answer wrongPath = exchange(m_network, "POST", url("/api/diagnosis"), "{}", "application/json");
    QCOMPARE(wrongPath.status, 404);
    QCOMPARE(wrongPath.json().value("success"), QJsonValue(false));
    // The path exists for POST, but the wrong method is answered with 404 like an unknown path.
    QCOMPARE(exchange(m_network, "GET", url("/api/diagnose")).status, 404);
}

void TestStandinHttp::listensOnLoopbackOnly()
{
    QHostAddress outside;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // Keeps the last IPv4 address that is not loopback; which one it is does not matter, since
        // the port must be closed on all of them.
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            outside = address;
    }
    if (outside.isNull())
        QSKIP("this machine has no address besides loopback");
    QTcpSocket socket;
    // The spy is set up before connecting so that an early error is not missed. If the connection
    // succeeded, no error would come and the wait would fail the test.
    QSignalSpy failed(&socket, &QTcpSocket::errorOccurred);
    socket.connectToHost(outside, m_port);
    QVERIFY(failed.wait(5000));
    // A refusal shows that the machine was reached and nobody listens there; a timeout or an
    // unreachable network would prove nothing about the server.
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

// Runs without a GUI application, so no display is needed; drawing and encoding a QImage work
// without one.
QTEST_GUILESS_MAIN(TestStandinHttp)
#include "tst_standinhttp.moc"
