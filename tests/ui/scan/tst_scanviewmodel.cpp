// The scan screen's logic over a fake camera and a loopback backend: photos into review, the
// shutter, the analysis and what it leaves in the history.

#include "cameramodel.h"
#include "pendingtexts.h"
#include "scanviewmodel.h"
#include "screenfixture.h"
#include "testjpeg.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray diagnosisAnswer = R"({"success":true,"data":{"crop_detected":"Cacao",)"
                                   R"("condition_detected":"Mazorca negra","confidence":0.91}})";

// A landscape picture whose centre 4 : 5 part is green, with a blue band left of it and a red
// band right of it: a crop from anywhere but the centre shows a band at its edge.
QImage bandedLandscape(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int cut = (size.width() - size.height() * 4 / 5) / 2;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = x < cut ? qRgb(20, 20, 230) : x >= size.width() - cut ? qRgb(230, 20, 20) : qRgb(30, 200, 60);
    }
    return image;
}

bool greenish(QRgb pixel)
{
    return qGreen(pixel) > qRed(pixel) + 80 && qGreen(pixel) > qBlue(pixel) + 80;
}

// Lets the photo workers finish and their answers reach this thread.
void settlePhotoWork()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The multipart request with its random boundary taken out, headers included.
QByteArray withoutBoundary(const RawHttpServer::Request &request)
{
    const QByteArray contentType = request.header("Content-Type").value_or(QByteArray());
    const QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9);
    QByteArray all = request.method + ' ' + request.target + '\n';
    for (const auto &[name, value] : request.headers)
        all += name + ": " + value + '\n';
    all += request.body;
    return all.replace(boundary, "BOUNDARY");
}

// A reply of the loopback server: an answer, a byte at a time when trickleMs is given, or a
// connection dropped unanswered after dropMs.
RawHttpServer::Reply dropped(int dropMs)
{
    RawHttpServer::Reply answer;
    answer.dropConnection = true;
    answer.dropDelayMs = dropMs;
    return answer;
}

// One scan screen in its world, with files to pick; prepare sets the doubles up before the
// screen takes its camera.
struct Screen : ScreenFixture
{
    explicit Screen(std::function<void(TestServices &)> prepare = {})
    {
        if (prepare)
            prepare(services);
        state->setProvince(u"Litoral"_s);
        model = std::make_unique<ScanViewModel>();
        model->setState(state.get());
        model->setServices(services.services());
        client.server.setReply({ 200, diagnosisAnswer });
    }

    [[nodiscard]] QUrl file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = files.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return QUrl::fromLocalFile(path);
    }

    // Picks a photo and waits for the review to have it.
    [[nodiscard]] bool review(QSize size = QSize(1200, 900))
    {
        model->setPickerItem(file(u"photo.jpg"_s, encodeJpeg(bandedLandscape(size))));
        return QTest::qWaitFor([this] { return model->hasCaptured(); });
    }

    // Sends the reviewed photo and waits for the analysis to end either way.
    [[nodiscard]] bool analyzeAndWait()
    {
        model->analyze();
        return QTest::qWaitFor([this] { return !model->analyzing(); }, 20000);
    }

    std::unique_ptr<ScanViewModel> model;
    QTemporaryDir files;
};

} // namespace

class TestScanViewModel : public QObject
{
    Q_OBJECT

private slots:
    void pickedLandscapeReachesReviewAsCentrePortrait();
    void pickedFileThatIsNoPhotoDoesNothing_data();
    void pickedFileThatIsNoPhotoDoesNothing();
    void shutterFlashesOnceAndReviewsTheCrop();
    void captureWithoutPhotoSaysSo();
    void retakeDropsThePhotoAndAnalyzeSendsIt();
    void successHeadsTheHistoryAndOpensTheResult();
    void bothModesSendTheSameRequest();
    void transferFailureKeepsThePhoto_data();
    void transferFailureKeepsThePhoto();
    void cancelEndsAStalledRequestAndKeepsThePhoto();
    void answerAfterCancelMakesOneEntry();
    void answerAfterTheScreenIsGoneIsStillStored();
    void refusedCameraLeavesTheGalleryWorking();
};

void TestScanViewModel::pickedLandscapeReachesReviewAsCentrePortrait()
{
    Screen screen;
    QSignalSpy captured(screen.model.get(), &ScanViewModel::capturedChanged);
    QVERIFY(screen.review(QSize(4032, 3024)));

    // The 2420 x 3024 crop, shown through the upload's bitmap: the screen has fewer pixels still.
    const QImage photo = screen.model->captured();
    QCOMPARE(photo.size(), QSize(1280, 1600));
    for (int y : { 5, 800, 1594 }) {
        QVERIFY(greenish(photo.pixel(8, y)));
        QVERIFY(greenish(photo.pixel(photo.width() - 9, y)));
    }
    QCOMPARE(captured.count(), 1);
    QVERIFY(!screen.model->reviewId().isEmpty());

    // The next photo is a new review, even when it is the same file again.
    const QString firstReview = screen.model->reviewId();
    screen.model->retake();
    QVERIFY(screen.review(QSize(4032, 3024)));
    QVERIFY(screen.model->reviewId() != firstReview);
}

void TestScanViewModel::pickedFileThatIsNoPhotoDoesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("written");
    QTest::newRow("undecodable") << QByteArray("not a picture at all, just words") << true;
    QTest::newRow("truncated JPEG") << encodeJpeg(bandedLandscape(QSize(400, 300))).left(20) << true;
    QTest::newRow("unreadable (missing)") << QByteArray() << false;
}

void TestScanViewModel::pickedFileThatIsNoPhotoDoesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, written);
    Screen screen;
    QSignalSpy captured(screen.model.get(), &ScanViewModel::capturedChanged);
    QSignalSpy message(screen.model.get(), &ScanViewModel::messageChanged);
    const QUrl item = written ? screen.file(u"picked.jpg"_s, bytes)
                              : QUrl::fromLocalFile(screen.files.filePath(u"gone.jpg"_s));
    QVERIFY(!item.isEmpty());

    screen.model->setPickerItem(item);
    settlePhotoWork();

    QVERIFY(!screen.model->hasCaptured());
    QCOMPARE(captured.count(), 0);
    QCOMPARE(message.count(), 0);
    QCOMPARE(screen.model->message(), QString());
    QCOMPARE(screen.model->pickerItem(), item);
}

void TestScanViewModel::shutterFlashesOnceAndReviewsTheCrop()
{
    Screen screen([](TestServices &services) {
        services.camera.photos = { encodeJpeg(bandedLandscape(QSize(1600, 1200))) };
    });
    screen.model->appeared();
    QTRY_VERIFY(screen.services.cameraLog->state().running);
    QSignalSpy flash(screen.model.get(), &ScanViewModel::shutterFlashChanged);

    QElapsedTimer clock;
    clock.start();
    screen.model->shutter();
    QVERIFY(screen.model->shutterFlash());
    QCOMPARE(screen.services.haptics.impacts, QList<Haptics::Style>{ Haptics::Style::Medium });

    QCOMPARE(flash.count(), 1);
    QVERIFY(flash.wait(2000));
    QVERIFY(!screen.model->shutterFlash());
    QVERIFY2(clock.elapsed() >= ScanViewModel::shutterFlashMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(flash.count(), 2);

    QTRY_VERIFY(screen.model->hasCaptured());
    QCOMPARE(screen.model->captured().size(), QSize(960, 1200));
    QVERIFY(greenish(screen.model->captured().pixel(4, 600)));
    QCOMPARE(screen.services.haptics.impacts.size(), 1);

    screen.model->disappeared();
    QTRY_VERIFY(!screen.services.cameraLog->state().running);
}

void TestScanViewModel::captureWithoutPhotoSaysSo()
{
    Screen screen; // the fake camera's default answer is a failed capture
    screen.model->appeared();
    QTRY_VERIFY(screen.services.cameraLog->state().running);

    screen.model->shutter();

    QTRY_COMPARE(screen.model->error(), ScanViewModel::captureFailedMessage);
    QCOMPARE(screen.model->message(), ScanViewModel::captureFailedMessage);
    QVERIFY(!screen.model->hasCaptured());

    // A later good photo leaves the message where it is.
    QVERIFY(screen.review());
    QCOMPARE(screen.model->message(), ScanViewModel::captureFailedMessage);
}

void TestScanViewModel::retakeDropsThePhotoAndAnalyzeSendsIt()
{
    Screen screen;
    QVERIFY(screen.review());
    screen.model->retake();
    QVERIFY(!screen.model->hasCaptured());
    QVERIFY(!screen.model->analyzing());
    QCOMPARE(screen.model->reviewId(), QString());

    QVERIFY(screen.review());
    const QImage reviewed = screen.model->captured();
    screen.model->analyze();
    // The sheet closes and the overlay shows the same photo at once.
    QVERIFY(!screen.model->hasCaptured());
    QVERIFY(screen.model->analyzing());
    QCOMPARE(screen.model->analyzingImage().cacheKey(), reviewed.cacheKey());
    QTRY_VERIFY(screen.model->hasResult());

    // "Analizar" without a photo under review starts nothing.
    const int requests = screen.client.server.requests().size();
    screen.model->analyze();
    QVERIFY(!screen.model->analyzing());
    settlePhotoWork();
    QCOMPARE(screen.client.server.requests().size(), requests);
}

void TestScanViewModel::successHeadsTheHistoryAndOpensTheResult()
{
    Screen screen;
    const DiagnosisRecord older{ .organ = u"leaf"_s, .province = u"Kié-Ntem"_s };
    screen.state->setHistory({ older });
    screen.model->setOrgan(u"fruit"_s);
    QVERIFY(screen.review(QSize(4032, 3024)));
    QVERIFY(screen.analyzeAndWait());

    QCOMPARE(screen.model->error(), QString());
    QVERIFY(screen.model->analyzingImage().isNull());
    const QList<DiagnosisRecord> history = screen.state->history();
    QCOMPARE(history.size(), 2);
    QCOMPARE(history.at(1), older);
    const DiagnosisRecord &made = history.first();
    QCOMPARE(made.organ, u"fruit"_s);
    QCOMPARE(made.province, u"Litoral"_s);
    QVERIFY(!made.applied);
    QCOMPARE(made.diagnosis.conditionDetected, u"Mazorca negra"_s);
    QVERIFY(made.imageData);
    const QImage stored = QImage::fromData(*made.imageData, "JPEG");
    QCOMPARE(qMax(stored.width(), stored.height()), 900);
    QCOMPARE(stored.height(), 900);
    QVERIFY(screen.model->hasResult());
    QCOMPARE(qvariant_cast<DiagnosisRecord>(screen.model->result()), made);
    QCOMPARE(screen.model->resultId(), made.id.toString(QUuid::WithoutBraces));

    // What went out: the organ and province chosen, a photo within the upload's 1600 points.
    QCOMPARE(screen.client.server.requests().size(), 1);
    const auto &request = screen.client.server.requests().first();
    QCOMPARE(request.formField("organ"), "fruit");
    QCOMPARE(request.formField("province"), "Litoral");

    // Saved: a restart finds it first.
    AppState restarted(&screen.store);
    QCOMPARE(restarted.history().first(), made);

    screen.model->dismissResult();
    QVERIFY(!screen.model->hasResult());
    QVERIFY(!screen.model->result().isValid());
    QCOMPARE(screen.model->resultId(), QString());
}

void TestScanViewModel::bothModesSendTheSameRequest()
{
    Screen screen;
    screen.model->setOrgan(u"stem"_s);
    for (const QString &mode : { u"Diagnosticar"_s, u"Identificar"_s }) {
        screen.model->setMode(mode);
        QCOMPARE(screen.model->mode(), mode);
        QVERIFY(screen.review());
        QVERIFY(screen.analyzeAndWait());
        screen.model->dismissResult();
    }
    const auto &requests = screen.client.server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(withoutBoundary(requests.at(1)), withoutBoundary(requests.at(0)));
    QCOMPARE(screen.state->history().at(0).organ, screen.state->history().at(1).organ);
}

void TestScanViewModel::transferFailureKeepsThePhoto_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("kept");
    QTest::newRow("connection refused") << u"refuse"_s << false << PendingTexts::kept(TransferError::Kind::Unreachable) << true;
    QTest::newRow("connection refused, no network") << u"refuse"_s << true << PendingTexts::kept(TransferError::Kind::Offline) << true;
    QTest::newRow("dropped unanswered") << u"drop"_s << false << PendingTexts::kept(TransferError::Kind::Interrupted) << true;
    QTest::newRow("no answer within the deadline") << u"stall"_s << false << PendingTexts::kept(TransferError::Kind::TimedOut) << true;
    QTest::newRow("service refuses the photo") << u"refusal"_s << false << u"Foto demasiado oscura."_s << false;
}

void TestScanViewModel::transferFailureKeepsThePhoto()
{
    QFETCH(QString, fault);
    QFETCH(bool, offline);
    QFETCH(QString, message);
    QFETCH(bool, kept);
    Screen screen;
    if (offline)
        screen.services.reachability.setStatus(Reachability::Status::Offline);
    if (fault == u"refuse")
        QVERIFY(screen.client.refuseConnections());
    else if (fault == u"drop")
        screen.client.server.setReply(dropped(0));
    else if (fault == u"stall") {
        // The deadline shortened so that it passes while the server still holds the request.
        screen.client.manager.setTransferTimeout(400);
        screen.client.server.setReply(dropped(5000));
    }
    else
        screen.client.server.setReply(RawHttpServer::replyWith(200, R"({"success":false,"error":"Foto demasiado oscura."})"));
    screen.model->setOrgan(u"fruit"_s);

    QVERIFY(screen.review());
    QVERIFY(screen.analyzeAndWait());
    // Back at the camera with the farmer's words, no result, nothing in the history.
    QCOMPARE(screen.model->error(), message);
    QVERIFY(screen.model->analyzingImage().isNull());
    QVERIFY(!screen.model->hasCaptured());
    QVERIFY(!screen.model->hasResult());
    QVERIFY(screen.state->history().isEmpty());

    const QList<PendingDiagnosis> waiting = screen.state->pending()->entries();
    QCOMPARE(waiting.size(), kept ? 1 : 0);
    if (kept) {
        const PendingDiagnosis &entry = waiting.first();
        QCOMPARE(entry.organ, u"fruit"_s);
        QCOMPARE(entry.province, u"Litoral"_s);
        QVERIFY(!entry.refused);
        QVERIFY(!entry.failure.isEmpty());
        QVERIFY(QImage::fromData(entry.upload, "JPEG").width() > 0);
        QVERIFY(entry.imageData && QImage::fromData(*entry.imageData, "JPEG").height() == 900);
        // What waits is the very upload that went out.
        if (fault == u"drop" || fault == u"stall")
            QVERIFY(screen.client.server.requests().first().body.contains(entry.upload));
        // Kept in the store: a restart finds it.
        AppState restarted(&screen.store);
        QCOMPARE(restarted.pending()->entries(), waiting);
    }

    // The next analysis clears the message.
    screen.client.manager.setTarget(screen.client.server.origin());
    screen.client.manager.setTransferTimeout(0);
    screen.client.server.setReply(RawHttpServer::replyWith(200, diagnosisAnswer));
    QVERIFY(screen.review());
    screen.model->analyze();
    QCOMPARE(screen.model->error(), QString());
    QTRY_VERIFY(screen.model->hasResult());
}

void TestScanViewModel::cancelEndsAStalledRequestAndKeepsThePhoto()
{
    Screen screen;
    // Accepts the request and never answers (until long after the test has looked).
    screen.client.server.setReply(dropped(1500));
    QVERIFY(screen.review());
    QSignalSpy arrived(&screen.client.server, &RawHttpServer::requestReceived);
    QSignalSpy history(screen.state.get(), &AppState::historyChanged);
    screen.model->analyze();
    QVERIFY(arrived.wait(10000));
    QVERIFY(screen.model->analyzing());

    QElapsedTimer clock;
    clock.start();
    screen.model->cancelAnalysis();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.model->analyzing(), 500);
    QVERIFY(clock.elapsed() <= 500);
    QCOMPARE(screen.model->error(), PendingTexts::kept(TransferError::Kind::Cancelled));
    QCOMPARE(screen.state->pendingCount(), 1);
    const PendingDiagnosis entry = screen.state->pending()->entries().first();
    QVERIFY(screen.client.server.requests().first().body.contains(entry.upload));

    // However the request ends, nothing more happens: no second photo, no entry, same words.
    QTest::qWait(2000);
    QCOMPARE(screen.state->pendingCount(), 1);
    QCOMPARE(screen.state->pending()->entries().first(), entry);
    QCOMPARE(history.count(), 0);
    QCOMPARE(screen.model->error(), PendingTexts::kept(TransferError::Kind::Cancelled));
    QVERIFY(!screen.model->analyzing());
    // Cancelling with nothing running does nothing.
    screen.model->cancelAnalysis();
    QCOMPARE(screen.state->pendingCount(), 1);
}

void TestScanViewModel::answerAfterCancelMakesOneEntry()
{
    // A transfer that does not stop when asked still answers: the kept photo becomes one entry.
    Screen screen;
    // The answer comes a byte at a time, 5 ms apart.
    RawHttpServer::Reply slow = RawHttpServer::replyWith(200, diagnosisAnswer);
    slow.trickleIntervalMs = 5;
    screen.client.server.setReply(slow);
    QVERIFY(screen.review());
    QSignalSpy arrived(&screen.client.server, &RawHttpServer::requestReceived);
    screen.model->analyze();
    QVERIFY(arrived.wait(10000));
    screen.model->cancelAnalysis();
    QCOMPARE(screen.state->pendingCount(), 1);
    const QUuid id = screen.state->pending()->entries().first().id;

    // Either the request was ended (the photo waits) or its answer came (one entry, no photo
    // waiting); never both, never two entries.
    QTest::qWait(2000);
    const qsizetype entries = screen.state->history().size();
    QVERIFY(entries <= 1);
    QCOMPARE(screen.state->pendingCount(), 1 - int(entries));
    if (entries == 1)
        QCOMPARE(screen.state->history().first().id, id);
    QVERIFY(!screen.model->hasResult());
}

void TestScanViewModel::answerAfterTheScreenIsGoneIsStillStored()
{
    Screen screen;
    QVERIFY(screen.review());
    QSignalSpy history(screen.state.get(), &AppState::historyChanged);
    screen.model->analyze();
    // The farmer leaves the tab: the root view destroys the screen.
    screen.model.reset();

    QVERIFY(history.wait(20000));
    QCOMPARE(screen.state->history().size(), 1);
    QCOMPARE(screen.state->history().first().organ, u"leaf"_s);
    QCOMPARE(screen.client.server.requests().size(), 1);
}

void TestScanViewModel::refusedCameraLeavesTheGalleryWorking()
{
    Screen screen([](TestServices &services) {
        services.permissions.set(Permissions::Resource::Camera, Permissions::Status::Denied);
    });
    screen.model->appeared();
    QTRY_COMPARE(screen.model->message(), CameraModel::deniedMessage);
    QVERIFY(!screen.model->camera()->authorized());

    QVERIFY(screen.review());
    QVERIFY(!screen.model->analyzing());

    // The screen's own failure wins over the camera's message while it stands.
    screen.client.server.setReply({ 200, R"({"success":false,"error":"Foto demasiado oscura."})" });
    QVERIFY(screen.analyzeAndWait());
    QCOMPARE(screen.model->message(), u"Foto demasiado oscura."_s);
}

QTEST_MAIN(TestScanViewModel)

#include "tst_scanviewmodel.moc"
