/*
 * Exercises the backend client against a real loopback server and compares what was sent and what
 * came back with exact expectations. Each test case, and each row of a data table, gets its own
 * fixture from init() and gives it up in cleanup(), so stored identifiers and recorded requests do
 * not carry over. A test first sets the server's reply, then calls run(), which spins an event
 * loop until the operation ends. Afterwards it looks at the outcome, the requests the server
 * received, the requests the manager built and the settings store. The reply must be set before
 * run(), because the server answers from inside that same loop.
 */
#include "apiweatherprovider.h"
#include "clientfixture.h"
#include "testjpeg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Spliced unquoted into the reply envelopes, so it must stay a complete JSON object. It has no
// organ and no description, which askBody relies on to see those two sent as empty texts.
const QByteArray diagnosisData = R"({"crop_detected":"Cacao","condition_detected":"Mazorca negra",)"
                                 R"("severity_level":"moderate","confidence":0.91})";
// The text expected when a diagnosis fails and the reply carries no usable error text of its own.
// It must match the client's wording exactly, accents included.
const QString analysisFailed = u"No se pudo completar el análisis. Inténtalo de nuevo."_s;
const QString assistantUnavailable = u"La asistente no está disponible ahora mismo."_s;
const QByteArray htmlPage = "<html><body><h1>Bad Gateway</h1></body></html>";

// Decodes with the same Diagnosis::fromJson that other tests use for their input, so comparing
// against it shows that the right data object came through the envelope, not that each field is
// decoded correctly. The result is dereferenced unchecked: diagnosisData must stay decodable.
Diagnosis expectedDiagnosis()
{
    return *Diagnosis::fromJson(QJsonDocument::fromJson(diagnosisData).object());
}

// One flat colour makes the picture reproducible: a test can encode the same image a second time
// and expect the same JPEG bytes.
QImage solidImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 60));
    return image;
}

// Gives an empty array when the header is missing or is not a multipart form, so a wrong content
// type shows up as a failed comparison in the caller.
QByteArray boundaryOf(const RawHttpServer::Request &request)
{
    const QByteArray contentType = request.header("Content-Type").value_or(QByteArray());
    const QByteArray prefix = "multipart/form-data; boundary=";
    return contentType.startsWith(prefix) ? contentType.mid(prefix.size()) : QByteArray();
}

// Cuts the JPEG out by position instead of searching for its end, since compressed data may hold
// any bytes. This needs the image to be the last part of the form. With a boundary of 44
// characters the tail is 4 + 44 + 4 = 52 bytes, and what lies between the part's header and that
// tail is the image.
QByteArray imagePartOf(const RawHttpServer::Request &request)
{
    const QByteArray start = "Content-Type: image/jpeg\r\n\r\n";
    const QByteArray end = "\r\n--" + boundaryOf(request) + "--\r\n";
    const qsizetype from = request.body.indexOf(start) + start.size();
    return request.body.mid(from, request.body.size() - end.size() - from);
}

// A body that is not a JSON object gives an empty object, which then fails the caller's
// comparison.
QJsonObject jsonOf(const RawHttpServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Roles alternate starting with the user, and each text carries its index, so a test can tell
// exactly which messages were left out. For 25 messages the last is "mensaje 24", from the user.
QList<ChatMessage> conversation(int count)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.role = i % 2 ? u"assistant"_s : u"user"_s;
        message.content = u"mensaje %1"_s.arg(i);
        messages.append(message);
    }
    return messages;
}

// A random (version 4) UUID in upper case: 36 characters, with 4 as the version digit and 8, 9, A
// or B opening the fourth group. Matching is case-sensitive, so lower-case text is refused.
const QRegularExpression uuidText(u"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_s);
// Expected on diagnosis and assistant requests. The translation and weather tests check that their
// requests do not carry it.
constexpr auto brotelaUserAgent = "Brotela-iOS/3.16.18";

} // namespace

// The backend client on the wire: the upload form, the envelope rule, the assistant and
// translation requests, the weather query and the per-installation identifier.
class TestBrotelaAPI : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. When the check fails, the
    // test function is not run, so no test waits on a server that is not listening.
    void init()
    {
        m_fixture = std::make_unique<ClientFixture>();
        QVERIFY(m_fixture->listening);
    }

    // Destroying the fixture also takes its store and its manager factory out of BrotelaAPI, which
    // would otherwise keep pointing at dead objects.
    void cleanup() { m_fixture.reset(); }

    void diagnoseSendsTheFormByteForByte()
    {
        m_fixture->server.setReply({ 200, R"({"success":true,"data":)" + diagnosisData + "}" });
        // Well below the 1600-pixel limit on the longer side, so the photo goes out unscaled and
        // the expected JPEG can be made from this same image.
        const QImage image = solidImage(QSize(64, 80));
        // The accented letter shows that form fields go out as UTF-8: é must arrive as the two
        // bytes C3 A9.
        const QString province = u"Kié-Ntem"_s;

        const auto outcome = run(BrotelaAPI::diagnoseJpeg(uploadOf(Photo(image)), Organ::fruit, province));

        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, expectedDiagnosis());
        QCOMPARE(m_fixture->server.requests().size(), 1);
        const RawHttpServer::Request request = m_fixture->server.requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/api/diagnose");
        // The manager records the address as the client built it, before rerouting. The server
        // sees just the path, so the host can be checked only here.
        QCOMPARE(m_fixture->manager.built().first().url().toString(), BrotelaAPI::baseURL().toString() + u"/api/diagnose"_s);
        QCOMPARE(request.header("User-Agent"), brotelaUserAgent);

        const QByteArray boundary = boundaryOf(request);
        // "Brotela-" is 8 characters and the UUID 36, together 44.
        QCOMPARE(boundary.size(), 44);
        QVERIFY(boundary.startsWith("Brotela-"));
        QVERIFY(uuidText.match(QString::fromLatin1(boundary.mid(8))).hasMatch());

        // The store started empty, so this identifier was created and saved while the request was
        // being made.
        const auto deviceID = m_fixture->store.string(u"deviceID"_s);
        QVERIFY(deviceID);
        QVERIFY(uuidText.match(*deviceID).hasMatch());

        const QByteArray b = boundary;
        // The whole body is written out by hand, so the order of the fields, each CRLF, the blank
        // line before each value and the closing "--" are all fixed. Only the boundary and the
        // identifier are taken from the run, as both are random; their shape was checked above.
        const QByteArray expected = "--" + b + "\r\n"
                "Content-Disposition: form-data; name=\"phone_number\"\r\n\r\nios-" + deviceID->toLatin1() + "\r\n"
                "--" + b + "\r\n"
                "Content-Disposition: form-data; name=\"province\"\r\n\r\nKi\xc3\xa9-Ntem\r\n"
                "--" + b + "\r\n"
                "Content-Disposition: form-data; name=\"organ\"\r\n\r\nfruit\r\n"
                "--" + b + "\r\n"
                "Content-Disposition: form-data; name=\"is_demo\"\r\n\r\nfalse\r\n"
                "--" + b + "\r\n"
                "Content-Disposition: form-data; name=\"image\"; filename=\"brotela.jpg\"\r\n"
                "Content-Type: image/jpeg\r\n\r\n"
                + encodeJpeg(image, 85)
                + "\r\n--" + b + "--\r\n";
        QCOMPARE(request.body, expected);
    }

    // Two uploads in one fixture share the settings store, so the identifier must stay the same
    // while the boundary changes.
    void diagnoseUsesAFreshBoundaryAndTheSameClient()
    {
        m_fixture->server.setReply({ 200, R"({"success":true,"data":)" + diagnosisData + "}" });
        for (int i = 0; i < 2; ++i)
            QVERIFY(run(BrotelaAPI::diagnoseJpeg(uploadOf(Photo(solidImage(QSize(10, 10)))), Organ::leaf, u"Litoral"_s)).value);

        const auto &requests = m_fixture->server.requests();
        QCOMPARE(requests.size(), 2);
        // Comparing the headers alone would miss a body still written with the first boundary, so
        // the next line checks that the second body opens with the boundary its own header
        // declares.
        QVERIFY(boundaryOf(requests[0]) != boundaryOf(requests[1]));
        QVERIFY(requests[1].body.startsWith("--" + boundaryOf(requests[1]) + "\r\n"));
        QCOMPARE(requests[0].formField("phone_number"), requests[1].formField("phone_number"));
        // "ios-" is 4 characters and the UUID 36, together 40. This also rules out two equal but
        // empty fields.
        QCOMPARE(requests[0].formField("phone_number").size(), 40);
    }

    // The longer side is brought down to 1600 and the other follows in proportion. 4000x3000
    // shrinks by 0.4 to 1600x1200; for 1000x3000 the width is 1000 * 1600 / 3000 = 533.3, sent as
    // 533. A longer side of exactly 1600 is left alone.
    void diagnoseScalesThePhoto_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("sent");
        QTest::newRow("4000x3000") << QSize(4000, 3000) << QSize(1600, 1200);
        QTest::newRow("portrait 1000x3000") << QSize(1000, 3000) << QSize(533, 1600);
        QTest::newRow("1600x900 as it is") << QSize(1600, 900) << QSize(1600, 900);
    }

    void diagnoseScalesThePhoto()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, sent);
        m_fixture->server.setReply({ 200, R"({"success":true,"data":)" + diagnosisData + "}" });

        QVERIFY(run(BrotelaAPI::diagnoseJpeg(uploadOf(Photo(solidImage(photo))), Organ::whole, u"Bioko Norte"_s)).value);

        QCOMPARE(m_fixture->server.requests().size(), 1);
        // Decodes the JPEG the server received, so the size is that of the picture actually sent
        // and not one the client merely reports.
        QCOMPARE(Photo::fromEncoded(imagePartOf(m_fixture->server.requests().first())).image().size(), sent);
    }

    // A photo without a bitmap must fail before anything else happens: no request is built, none
    // arrives, and no identifier is created in the store.
    void diagnoseWithoutABitmapSendsNothing()
    {
        const auto outcome = run(BrotelaAPI::diagnoseJpeg(uploadOf(Photo()), Organ::leaf, u"Litoral"_s));

        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->message(), u"No se pudo preparar la foto."_s);
        QVERIFY(m_fixture->server.requests().isEmpty());
        QVERIFY(m_fixture->manager.built().isEmpty());
        QVERIFY(!m_fixture->store.contains(u"deviceID"_s));
    }

    // A diagnosis comes back only when the status is 2xx, "success" is the boolean true and "data"
    // decodes. Otherwise the reply's own "error" is shown if it has visible text, and the fixed
    // text if not. A reply whose fields have the wrong type counts as unreadable as a whole, so
    // its "error" is not used either.
    void diagnoseEnvelope_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Success is marked by a null QString and not by an empty one, so a row expecting an empty
        // message could never be mistaken for a success.
        QTest::addColumn<QString>("error"); // null: the diagnosis comes back

        const QByteArray data = diagnosisData;
        QTest::newRow("200 success with data") << 200 << R"({"success":true,"data":)" + data + "}" << QString();
        // 299 is the last status that counts as a success. Once there is a diagnosis, an "error"
        // next to it does not matter.
        QTest::newRow("299 success with data, error ignored")
                << 299 << R"({"success":true,"error":"x","data":)" + data + "}" << QString();
        QTest::newRow("200 success, no data") << 200 << QByteArray(R"({"success":true})") << analysisFailed;
        // A null "data" is treated as absent, so the reply is still readable and its error text is
        // shown. Compare the row below whose "data" is present but malformed.
        QTest::newRow("200 success, null data, error")
                << 200 << QByteArray(R"({"success":true,"data":null,"error":"Sin resultado"})") << u"Sin resultado"_s;
        // An empty or blank text would leave the farmer an empty error box.
        QTest::newRow("200 failure, empty error") << 200 << QByteArray(R"({"success":false,"error":""})") << analysisFailed;
        // Inside the raw string, \n and \t are JSON escapes, so the decoded error is a space, a
        // line break and a tab.
        QTest::newRow("200 failure, blank error") << 200 << QByteArray(R"({"success":false,"error":" \n\t"})") << analysisFailed;
        QTest::newRow("500 empty error") << 500 << QByteArray(R"({"success":false,"error":""})") << analysisFailed;
        // Blankness is tested on the text, but the text itself is not trimmed: the spaces around
        // it reach the user.
        QTest::newRow("200 failure, error kept as sent")
                << 200 << QByteArray(R"({"success":false,"error":" Sin hoja "})") << u" Sin hoja "_s;
        QTest::newRow("200 failure with data, no error") << 200 << R"({"success":false,"data":)" + data + "}" << analysisFailed;
        // The error "x" is passed over here because "data" of the wrong shape makes the whole
        // envelope undecodable.
        QTest::newRow("200 data not a diagnosis")
                << 200 << QByteArray(R"({"success":true,"error":"x","data":{"confidence":"alta"}})") << analysisFailed;
        QTest::newRow("200 success missing") << 200 << R"({"data":)" + data + "}" << analysisFailed;
        QTest::newRow("200 success not a boolean") << 200 << R"({"success":1,"data":)" + data + "}" << analysisFailed;
        QTest::newRow("200 error not a string") << 200 << QByteArray(R"({"success":false,"error":5})") << analysisFailed;
        QTest::newRow("200 html") << 200 << htmlPage << analysisFailed;
        QTest::newRow("200 empty body") << 200 << QByteArray() << analysisFailed;
        // The status outranks the body: a complete, successful envelope is still a failure under
        // 404.
        QTest::newRow("404 that would succeed") << 404 << R"({"success":true,"data":)" + data + "}" << analysisFailed;
        QTest::newRow("404 with error")
                << 404 << R"({"success":true,"error":"No encontrado","data":)" + data + "}" << u"No encontrado"_s;
        QTest::newRow("400 with error") << 400 << QByteArray(R"({"success":false,"error":"Foto ilegible"})") << u"Foto ilegible"_s;
        QTest::newRow("500 with error") << 500 << QByteArray(R"({"success":false,"error":"Servidor caído"})") << u"Servidor caído"_s;
        QTest::newRow("500 html") << 500 << htmlPage << analysisFailed;
    }

    void diagnoseEnvelope()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_fixture->server.setReply({ status, body });

        const auto outcome = run(BrotelaAPI::diagnoseJpeg(uploadOf(Photo(solidImage(QSize(8, 10)))), Organ::stem, u"Wele-Nzas"_s));

        // isNull() and not isEmpty(), to match how the table marks success.
        if (error.isNull()) {
            QVERIFY(outcome.value);
            QCOMPARE(*outcome.value, expectedDiagnosis());
        } else {
            const auto apiError = outcome.errorAs<APIError>();
            QVERIFY(apiError);
            QCOMPARE(apiError->message(), error);
            // Both accessors must give the same text, whichever of them a caller shows.
            QCOMPARE(apiError->localizedDescription(), error);
        }
    }

    // The history is cut to its last 10 messages: of 25, those with index 15 to 24 are sent, so
    // firstSent is 15. Shorter histories go out whole.
    void askBody_data()
    {
        QTest::addColumn<int>("historySize");
        QTest::addColumn<int>("firstSent");
        QTest::addColumn<QByteArray>("diagnosis"); // empty: none given
        QTest::addColumn<QJsonObject>("sentDiagnosis");

        QTest::newRow("25 messages, no diagnosis") << 25 << 15 << QByteArray() << QJsonObject();
        // The diagnosis is sent under shorter keys than it arrived with, and its severity as
        // Spanish display text: "moderate" becomes "Moderada". Fields missing from the diagnosis
        // are sent as empty texts.
        QTest::newRow("3 messages, with diagnosis")
                << 3 << 0 << diagnosisData
                << QJsonObject { { u"crop"_s, u"Cacao"_s }, { u"condition"_s, u"Mazorca negra"_s },
                                 { u"severity"_s, u"Moderada"_s }, { u"organ"_s, u""_s }, { u"description"_s, u""_s } };
        // Unlike the severity, the organ keeps its code: "leaf" goes out as "leaf". With no
        // messages, "history" is still sent, as an empty array.
        QTest::newRow("no messages, diagnosis without crop")
                << 0 << 0 << QByteArray(R"({"organ_analyzed":"leaf","description":"Manchas","severity_level":"critical"})")
                << QJsonObject { { u"crop"_s, u""_s }, { u"condition"_s, u""_s }, { u"severity"_s, u"Crítica"_s },
                                 { u"organ"_s, u"leaf"_s }, { u"description"_s, u"Manchas"_s } };
    }

    void askBody()
    {
        QFETCH(int, historySize);
        QFETCH(int, firstSent);
        QFETCH(QByteArray, diagnosis);
        QFETCH(QJsonObject, sentDiagnosis);
        m_fixture->server.setReply({ 200, R"({"success":true,"answer":"Poda las mazorcas enfermas."})" });
        std::optional<Diagnosis> given;
        if (!diagnosis.isEmpty())
            given = Diagnosis::fromJson(QJsonDocument::fromJson(diagnosis).object());
        const QList<ChatMessage> history = conversation(historySize);

        QVERIFY(run(BrotelaAPI::ask(u"¿Qué hago?"_s, u"Centro Sur"_s, u"fr"_s, given, history)).value);

        QCOMPARE(m_fixture->server.requests().size(), 1);
        const RawHttpServer::Request request = m_fixture->server.requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/api/assistant");
        QCOMPARE(request.header("Content-Type"), "application/json; charset=utf-8");
        QCOMPARE(request.header("User-Agent"), brotelaUserAgent);

        QJsonArray sentHistory;
        for (int i = firstSent; i < historySize; ++i)
            sentHistory.append(QJsonObject { { u"role"_s, history[i].role }, { u"content"_s, history[i].content } });
        // The identifier is read from the store after the call, because the request itself created
        // it.
        QJsonObject expected {
            { u"question"_s, u"¿Qué hago?"_s },
            { u"province"_s, u"Centro Sur"_s },
            { u"client_id"_s, u"ios-"_s + m_fixture->store.string(u"deviceID"_s).value_or(QString()) },
            { u"language"_s, u"fr"_s },
            { u"history"_s, sentHistory },
        };
        // Without a diagnosis the key must be absent, not null or empty. The comparison below
        // covers whole objects, so an extra key would fail it, while the order of keys does not
        // matter.
        if (given)
            expected.insert(u"diagnosis"_s, sentDiagnosis);
        QCOMPARE(jsonOf(request), expected);
    }

    // An answer needs a 2xx status and a non-empty "answer"; missing suggestions just give an
    // empty list. Failures follow the same rule as the diagnosis, with the assistant's own fixed
    // text.
    void askAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("suggestions");
        QTest::addColumn<QString>("error"); // null: the answer comes back

        QTest::newRow("answer only") << 200 << QByteArray(R"({"success":true,"answer":"Riega poco."})")
                                     << u"Riega poco."_s << QStringList() << QString();
        QTest::newRow("answer with suggestions")
                << 200 << QByteArray(R"({"success":true,"answer":"Sí.","suggested_questions":["¿Cuándo?","¿Cuánto?"]})")
                << u"Sí."_s << QStringList { u"¿Cuándo?"_s, u"¿Cuánto?"_s } << QString();
        QTest::newRow("answer not trimmed") << 200 << QByteArray(R"({"success":true,"answer":"  hola \n"})")
                                            << u"  hola \n"_s << QStringList() << QString();
        QTest::newRow("empty answer") << 200 << QByteArray(R"({"success":true,"answer":""})")
                                      << QString() << QStringList() << assistantUnavailable;
        // "success" is true, yet without an answer the call fails, and the error text from the
        // reply is what the user gets.
        QTest::newRow("no answer, error") << 200 << QByteArray(R"({"success":true,"error":"Pregunta vacía"})")
                                          << QString() << QStringList() << u"Pregunta vacía"_s;
        // One suggestion of the wrong type makes the whole reply unreadable, so the good answer
        // next to it is lost too.
        QTest::newRow("suggestions not texts") << 200 << QByteArray(R"({"success":true,"answer":"Sí.","suggested_questions":[1]})")
                                               << QString() << QStringList() << assistantUnavailable;
        QTest::newRow("500 with an answer") << 500 << QByteArray(R"({"success":true,"answer":"Sí."})")
                                            << QString() << QStringList() << assistantUnavailable;
        QTest::newRow("503 with error") << 503 << QByteArray(R"({"success":false,"error":"En mantenimiento"})")
                                        << QString() << QStringList() << u"En mantenimiento"_s;
        QTest::newRow("503 html") << 503 << htmlPage << QString() << QStringList() << assistantUnavailable;
        QTest::newRow("503 blank error") << 503 << QByteArray(R"({"success":false,"error":"  "})")
                                         << QString() << QStringList() << assistantUnavailable;
    }

    void askAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, answer);
        QFETCH(QStringList, suggestions);
        QFETCH(QString, error);
        m_fixture->server.setReply({ status, body });

        const auto outcome = run(BrotelaAPI::ask(u"¿Riego?"_s, u"Litoral"_s, u"es"_s, std::nullopt, {}));

        if (error.isNull()) {
            QVERIFY(outcome.value);
            QCOMPARE(outcome.value->answer, answer);
            QCOMPARE(outcome.value->suggestedQuestions, suggestions);
        } else {
            const auto apiError = outcome.errorAs<APIError>();
            QVERIFY(apiError);
            QCOMPARE(apiError->message(), error);
        }
    }

    // Translation falls back to the original text instead of failing. The "sent" column tells rows
    // where no request may be made from those where one was made and its reply was of no use.
    void translate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("sent");

        const QString text = u"Mancha negra"_s;
        // The prepared reply would turn the text into "x", so getting the original back shows that
        // the reply was not used.
        QTest::newRow("spanish asks nothing") << text << u"es"_s << 200 << QByteArray(R"({"text":"x"})") << false << text << false;
        QTest::newRow("empty text asks nothing") << QString() << u"fr"_s << 200 << QByteArray(R"({"text":"x"})") << false << QString() << false;
        QTest::newRow("translated") << text << u"fr"_s << 200 << QByteArray(R"({"text":"Tache noire"})") << false << u"Tache noire"_s << true;
        // An error answer's "text" is no translation.
        QTest::newRow("500 with a text") << text << u"en"_s << 500 << QByteArray(R"({"text":"Black spot"})") << false << text << true;
        QTest::newRow("404 with a text") << text << u"en"_s << 404 << QByteArray(R"({"text":"Not found"})") << false << text << true;
        QTest::newRow("299 translated") << text << u"en"_s << 299 << QByteArray(R"({"text":"Black spot"})") << false << u"Black spot"_s << true;
        QTest::newRow("empty translation") << text << u"fr"_s << 200 << QByteArray(R"({"text":""})") << false << text << true;
        QTest::newRow("no text key") << text << u"fr"_s << 200 << QByteArray(R"({"translated":"x"})") << false << text << true;
        QTest::newRow("html page") << text << u"fr"_s << 502 << htmlPage << false << text << true;
        QTest::newRow("connection dropped") << text << u"fr"_s << 200 << QByteArray() << true << text << true;
    }

    void translate()
    {
        QFETCH(QString, text);
        QFETCH(QString, lang);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(QString, result);
        QFETCH(bool, sent);
        RawHttpServer::Reply reply { status, body };
        reply.dropConnection = drop;
        m_fixture->server.setReply(reply);

        const auto outcome = run(BrotelaAPI::translate(text, lang));

        // Checked for each row, the dropped connection included: no failure here may surface as an
        // exception.
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, result);
        // Counts what the client built and not what the server received, since a dropped
        // connection can make one request arrive twice.
        QCOMPARE(m_fixture->manager.built().size(), sent ? 1 : 0);
        if (!sent)
            return;
        // Qt's HTTP layer itself sends once more when a connection closes before any answer.
        QVERIFY(!m_fixture->server.requests().isEmpty());
        const RawHttpServer::Request request = m_fixture->server.requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/api/translate");
        QCOMPARE(request.header("Content-Type"), "application/json; charset=utf-8");
        QVERIFY(request.header("User-Agent") != brotelaUserAgent);
        QCOMPARE(jsonOf(request), (QJsonObject { { u"text"_s, text }, { u"lang"_s, lang } }));
    }

    // Coordinates are written with the fewest digits that read back as the same double, and with
    // at least one decimal: 2 becomes "2.0". Below 0.0001 the exponent form takes over, so 0.00005
    // becomes "5e-05". Negative zero keeps its sign.
    void weatherQuery_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QByteArray>("coordinates");

        QTest::newRow("Malabo") << 3.75 << 8.78 << QByteArray("latitude=3.75&longitude=8.78");
        QTest::newRow("Annobón") << -1.42 << 5.62 << QByteArray("latitude=-1.42&longitude=5.62");
        QTest::newRow("whole degrees") << 2.0 << 8.0 << QByteArray("latitude=2.0&longitude=8.0");
        QTest::newRow("negative, one decimal") << -1.4 << 10.0 << QByteArray("latitude=-1.4&longitude=10.0");
        QTest::newRow("zero") << 0.0 << -0.0 << QByteArray("latitude=0.0&longitude=-0.0");
        QTest::newRow("tiny: exponent form") << 0.00005 << -0.000015 << QByteArray("latitude=5e-05&longitude=-1.5e-05");
        QTest::newRow("0.0001 stays decimal") << 0.0001 << 0.00012 << QByteArray("latitude=0.0001&longitude=0.00012");
        // 0.1 + 0.2 is not exactly 0.3 as a double, so the 17 digits must be kept; rounding to
        // fewer would send a different number.
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << 1.0 / 3 << QByteArray("latitude=0.30000000000000004&longitude=0.3333333333333333");
    }

    void weatherQuery()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QByteArray, coordinates);
        m_fixture->server.setReply({ 200, R"({"current":{"temperature_2m":27.4,"weather_code":3}})" });

        QVERIFY(run(BrotelaAPI::weather(lat, lon)).value);

        QCOMPARE(m_fixture->server.requests().size(), 1);
        const RawHttpServer::Request request = m_fixture->server.requests().first();
        QCOMPARE(request.method, "GET");
        // Compared as raw text, so the order of the parameters and the escaping count too: the
        // slash in the time zone is sent as %2F, the comma stays as it is.
        QCOMPARE(request.target, "/v1/forecast?" + coordinates + "&current=temperature_2m,weather_code&timezone=Africa%2FMalabo");
        // Without path and query only the scheme and host remain, which shows that the client
        // addressed the weather service and not the backend.
        QCOMPARE(m_fixture->manager.built().first().url().adjusted(QUrl::RemovePath | QUrl::RemoveQuery), BrotelaAPI::weatherURL());
        QVERIFY(request.header("User-Agent") != brotelaUserAgent);
        QVERIFY(!request.header("Content-Type"));
    }

    // The body alone decides: it must hold "current" with a numeric temperature and a whole-number
    // code. Unknown keys are ignored. Rows that do not decode carry zeros in the last two columns,
    // which are not compared.
    void weatherAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<double>("temp");
        QTest::addColumn<int>("code");

        QTest::newRow("current conditions")
                << 200 << QByteArray(R"({"latitude":3.75,"current":{"time":"2026-12-31T06:00","temperature_2m":27.4,"weather_code":3}})")
                << true << 27.4 << 3;
        // Unlike the backend calls, a status of 500 does not stop a readable body from being used.
        QTest::newRow("status not looked at") << 500 << QByteArray(R"({"current":{"temperature_2m":-2,"weather_code":95}})")
                                              << true << -2.0 << 95;
        QTest::newRow("code missing") << 200 << QByteArray(R"({"current":{"temperature_2m":27.4}})") << false << 0.0 << 0;
        QTest::newRow("code not whole") << 200 << QByteArray(R"({"current":{"temperature_2m":27.4,"weather_code":3.5}})") << false << 0.0 << 0;
        QTest::newRow("temperature a text") << 200 << QByteArray(R"({"current":{"temperature_2m":"27","weather_code":3}})") << false << 0.0 << 0;
        QTest::newRow("service error") << 400 << QByteArray(R"({"error":true,"reason":"Latitude must be in range"})") << false << 0.0 << 0;
        QTest::newRow("html") << 200 << htmlPage << false << 0.0 << 0;
    }

    void weatherAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, decoded);
        QFETCH(double, temp);
        QFETCH(int, code);
        m_fixture->server.setReply({ status, body });

        const auto outcome = run(BrotelaAPI::weather(3.75, 8.78));

        if (decoded) {
            QVERIFY(outcome.value);
            QCOMPARE(outcome.value->temp, temp);
            QCOMPARE(outcome.value->code, code);
        } else {
            // The service does not use the backend's envelope, so even its own error reply ends as
            // a decoding failure and never as an APIError with a text for the user.
            QVERIFY(outcome.errorAs<DecodingError>());
            QVERIFY(!outcome.errorAs<APIError>());
        }
    }

    void weatherProviderAsksTheWeatherService()
    {
        m_fixture->server.setReply({ 200, R"({"current":{"temperature_2m":26.5,"weather_code":61}})" });
        APIWeatherProvider provider;
        // Calling through the base reference tests the override that callers holding a
        // WeatherProvider reach.
        WeatherProvider &asCoreSeesIt = provider;

        const auto outcome = run(asCoreSeesIt.weather(-1.42, 5.62));

        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->temp, 26.5);
        QCOMPARE(outcome.value->code, 61);
        QVERIFY(m_fixture->server.requests().first().target.startsWith("/v1/forecast?latitude=-1.42&longitude=5.62&"));
    }

    void deviceIDIsSharedByConcurrentFirstRequests()
    {
        // One reply serves both operations: the assistant reads "answer", the diagnosis reads
        // "data".
        m_fixture->server.setReply({ 200, R"({"success":true,"answer":"Sí.","data":)" + diagnosisData + "}" });

        // Both start before either reaches the network.
        auto upload = captured(BrotelaAPI::diagnoseJpeg(uploadOf(Photo(solidImage(QSize(8, 10)))), Organ::leaf, u"Litoral"_s));
        auto question = captured(BrotelaAPI::ask(u"¿Y ahora?"_s, u"Litoral"_s, u"es"_s, std::nullopt, {}));
        // While this waits for the upload, the event loop also moves the question forward, so the
        // order of the two waits does not matter.
        QVERIFY(QCoro::waitFor(upload).value);
        QVERIFY(QCoro::waitFor(question).value);

        const auto deviceID = m_fixture->store.string(u"deviceID"_s);
        QVERIFY(deviceID);
        // A single write means that the second request picked up the identifier the first had
        // saved. Two writes would leave one request sent under an identifier that is no longer
        // stored.
        QCOMPARE(m_fixture->store.writeCount(u"deviceID"_s), 1);
        const QString client = u"ios-"_s + *deviceID;
        QCOMPARE(m_fixture->server.requests().size(), 2);
        // Requests may arrive in either order, so each is recognised by its path and not by its
        // position.
        for (const auto &request : m_fixture->server.requests()) {
            if (request.target == "/api/diagnose")
                QCOMPARE(QString::fromUtf8(request.formField("phone_number")), client);
            else
                QCOMPARE(jsonOf(request).value(u"client_id"_s).toString(), client);
        }
    }

    void storedDeviceIDIsSentUnchanged()
    {
        // Deliberately not an upper-case UUID: a stored identifier is neither checked for its form
        // nor normalised, so an installation keeps the one it has.
        m_fixture->store.setString(u"deviceID"_s, u"0a1b2c3d-lower-and-odd"_s);
        m_fixture->server.setReply({ 200, R"({"success":true,"answer":"Sí."})" });

        QVERIFY(run(BrotelaAPI::ask(u"¿Y ahora?"_s, u"Litoral"_s, u"es"_s, std::nullopt, {})).value);

        QCOMPARE(jsonOf(m_fixture->server.requests().first()).value(u"client_id"_s).toString(), u"ios-0a1b2c3d-lower-and-odd"_s);
        QCOMPARE(m_fixture->store.writeCount(u"deviceID"_s), 1); // only the test's own write
    }

    // Every installation with an empty stored identifier would otherwise send the same "ios-".
    void emptyStoredDeviceIDIsReplaced()
    {
        m_fixture->store.setString(u"deviceID"_s, QString());
        m_fixture->server.setReply({ 200, R"({"success":true,"answer":"Sí."})" });

        QVERIFY(run(BrotelaAPI::ask(u"¿Y ahora?"_s, u"Litoral"_s, u"es"_s, std::nullopt, {})).value);
        // The second question shows that the replacement is saved and reused. Had it been made
        // afresh each time, the write count below would be 3.
        QVERIFY(run(BrotelaAPI::ask(u"¿Y luego?"_s, u"Litoral"_s, u"es"_s, std::nullopt, {})).value);

        const auto deviceID = m_fixture->store.string(u"deviceID"_s);
        QVERIFY(deviceID);
        QVERIFY(uuidText.match(*deviceID).hasMatch());
        QCOMPARE(m_fixture->store.writeCount(u"deviceID"_s), 2); // the test's empty one, then the new one
        for (const auto &request : m_fixture->server.requests())
            QCOMPARE(jsonOf(request).value(u"client_id"_s).toString(), u"ios-"_s + *deviceID);
    }

    // Milliseconds: 3.5 minutes for a diagnosis, 2.5 for the assistant and one minute for the
    // other two.
    void requestTimeouts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("diagnose") << u"diagnose"_s << 210'000;
        QTest::newRow("ask") << u"ask"_s << 150'000;
        QTest::newRow("translate") << u"translate"_s << 60'000;
        QTest::newRow("weather") << u"weather"_s << 60'000;
    }

    void requestTimeouts()
    {
        QFETCH(QString, operation);
        QFETCH(int, timeoutMs);
        // An empty object is no valid answer for any of the four operations. That is fine here:
        // run() catches the exceptions, and only the request that was built is examined.
        m_fixture->server.setReply({ 200, "{}" });

        if (operation == u"diagnose")
            run(BrotelaAPI::diagnoseJpeg(uploadOf(Photo(solidImage(QSize(8, 10)))), Organ::leaf, u"Litoral"_s));
        else if (operation == u"ask")
            run(BrotelaAPI::ask(u"¿Y ahora?"_s, u"Litoral"_s, u"es"_s, std::nullopt, {}));
        else if (operation == u"translate")
            run(BrotelaAPI::translate(u"Hola"_s, u"en"_s));
        else
            run(BrotelaAPI::weather(1, 2));

        // Exactly one request, so the one examined below is the one the operation made.
        QCOMPARE(m_fixture->manager.built().size(), 1);
        const QNetworkRequest built = m_fixture->manager.built().first();
        QCOMPARE(built.transferTimeout(), timeoutMs);
        // The client follows redirects itself, each with a body of its own (see tst_transport).
        QCOMPARE(built.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(), int(QNetworkRequest::ManualRedirectPolicy));
    }

private:
    // Held by pointer so that it can be rebuilt for each test case, and so that its address stays
    // fixed: the manager factory captures it.
    std::unique_ptr<ClientFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestBrotelaAPI)
#include "tst_brotelaapi.moc"
