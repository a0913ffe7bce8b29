/*
 * Drives CameraModel through permission, opening, torch, focus, capture and teardown, mostly
 * against a fake backend and fake permissions, and at the end against the still-image and Qt
 * backends. The tests call the model on the GUI thread while the session work runs on a camera
 * thread, so what the backend did is read from a shared log. Because of that gap a test waits
 * first, with a QTRY macro or with a photo sent through the same queue, and checks afterwards.
 * CaptureQueue, which keeps photos in the order they were asked for, is also tested by itself.
 */
#include "cameramodel.h"
#include "capturequeue.h"
#include "fakecamerabackend.h"
#include "qtcamerabackend.h"
#include "stillimagecamerabackend.h"
#include "testjpeg.h"

#include <QImage>
#include <QMediaDevices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoSink>

// Lets a whole configuration travel as a QVariant, which openFailure's table column needs.
Q_DECLARE_METATYPE(FakeCameraConfig)

using Status = Permissions::Status;
using Resource = Permissions::Resource;

// Permission answers that come later, as the in-app prompt's do.
class FakePermissions : public Permissions
{
public:
    // status is what holds now, answer what a request will lead to. The answer plays a part only
    // while status is NotDetermined.
    FakePermissions(Status status, Status answer)
        : m_status(status)
        , m_answer(answer)
    {
    }

    [[nodiscard]] Status status(Resource) const override { return m_status; }
    void request(Resource resource) override
    {
        // Counted at the call itself, before the answer is out, so a test sees a request even if
        // its answer has no effect.
        ++requests;
        // The zero timer sends the answer from the event loop, after request has returned. With
        // this as its context, the timer is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this, resource] {
            // Only an open question is settled by the answer; a status already decided is reported
            // unchanged.
            if (m_status == Status::NotDetermined)
                m_status = m_answer;
            emit answered(resource, m_status);
        });
    }

    int requests = 0;

private:
    Status m_status;
    Status m_answer;
};

namespace {

// A JPEG of the given stored size, with an EXIF orientation tag unless it is 1.
QByteArray jpeg(QSize stored, int orientation = 1)
{
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray encoded = encodeJpeg(image);
    return orientation == 1 ? encoded : withExifOrientation(encoded, orientation);
}

// One model over a fake camera and fake permissions.
struct Rig
{
    // The defaults describe permission already granted, so a test that is not about permission can
    // pass a camera configuration alone or nothing.
    explicit Rig(FakeCameraConfig config = {}, Status status = Status::AuthorizedWhenInUse,
                 Status answer = Status::AuthorizedWhenInUse)
        : permissions(status, answer)
        , log(std::make_shared<FakeCameraLog>())
        , model(std::make_unique<CameraModel>(&permissions, std::make_unique<FakeCameraBackend>(std::move(config), log)))
    {
    }

    // The answer to a configuration and a photo both come back through the GUI thread's queue,
    // in the order the queue produced them: once a photo is in, everything posted before it has
    // been taken in, the camera's capabilities included.
    [[nodiscard]] Photo roundTrip()
    {
        std::optional<Photo> photo;
        model->capture([&photo](Photo p) { photo = p; });
        // Waiting runs the event loop, without which the completion could not arrive on this
        // thread. A timeout gives a null photo.
        if (!QTest::qWaitFor([&photo] { return photo.has_value(); }))
            return {};
        return *photo;
    }

    [[nodiscard]] bool start()
    {
        // Returns whether the session is running, so false covers a refused permission as well as
        // a camera that did not open; the model's error message tells them apart.
        model->requestAndStart();
        // A permission still being asked for answers first; the configuration follows it.
        if (!QTest::qWaitFor([this] { return model->authorized() || !model->errorMessage().isEmpty(); }))
            return false;
        (void)roundTrip();
        // The photo before this was taken only as a marker: by now the queued start has been
        // carried out or has failed. That capture counts in the log, so tests that count photos or
        // flashes must allow for it.
        return log->state().running;
    }

    // Declared before the model, which holds a pointer to it, so that it is destroyed after the
    // model.
    FakePermissions permissions;
    // Shared with the backend, so the log can still be read once the model and its backend are
    // gone.
    std::shared_ptr<FakeCameraLog> log;
    std::unique_ptr<CameraModel> model;
};

// Has to match the name of the thread the backend is called on, as the log records it.
const QString cameraThread = QStringLiteral("com.brotela.camera");

} // namespace

class TestCameraModel : public QObject
{
    Q_OBJECT

private slots:
    void permission_data();
    void permission();
    void cameraChoice_data();
    void cameraChoice();
    void openFailure_data();
    void openFailure();
    void configurationWhileRunningChangesNothing();
    void restartAfterStopKeepsTheConfiguration();
    void flashFollowsTorch_data();
    void flashFollowsTorch();
    void stopTurnsTorchOff();
    void deviceFailingLateSaysSo();
    void captureQueue_data();
    void captureQueue();
    void captureDeliversUprightPhoto_data();
    void captureDeliversUprightPhoto();
    void newerCaptureReplacesWaitingOne();
    void focusPoint_data();
    void focusPoint();
    void focusFollowsSupport_data();
    void focusFollowsSupport();
    void sessionWorkRunsOnTheCameraQueue();
    void destroyedModelLeavesQueuedWorkUndone();
    void permissionAnswerAfterModelIsGone();

    // From here on the model or the factory works with the real desktop backends, so these tests
    // build their own objects instead of a Rig.
    void stillImageBackendShowsAndDeliversThePicture();
    void stillImageBackendWithoutPicture_data();
    void stillImageBackendWithoutPicture();
    void desktopBackendChoice_data();
    void desktopBackendChoice();
    void qtBackendWithoutCameraSaysSo();
};

void TestCameraModel::permission_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<Status>("answer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("authorized");

    // The answer counts in the first two rows only. In the last two it would grant access, but
    // nothing may be asked: the expected number of requests is 0.
    QTest::newRow("not asked, granted") << Status::NotDetermined << Status::AuthorizedWhenInUse << 1 << true;
    QTest::newRow("not asked, denied") << Status::NotDetermined << Status::Denied << 1 << false;
    QTest::newRow("granted before") << Status::AuthorizedWhenInUse << Status::AuthorizedWhenInUse << 0 << true;
    QTest::newRow("denied before") << Status::Denied << Status::AuthorizedWhenInUse << 0 << false;
    QTest::newRow("restricted") << Status::Restricted << Status::AuthorizedWhenInUse << 0 << false;
}

void TestCameraModel::permission()
{
    QFETCH(Status, status);
    QFETCH(Status, answer);
    QFETCH(int, requests);
    QFETCH(bool, authorized);

    Rig rig({}, status, answer);
    // Attached before the start, so that the single change to authorized cannot be missed.
    QSignalSpy authorizedSpy(rig.model.get(), &CameraModel::authorizedChanged);
    // Even a permission granted earlier is not taken up until requestAndStart is called.
    QVERIFY(!rig.model->authorized());

    QCOMPARE(rig.start(), authorized);
    QCOMPARE(rig.permissions.requests, requests);
    QCOMPARE(rig.model->authorized(), authorized);
    QCOMPARE(authorizedSpy.count(), authorized ? 1 : 0);
    QCOMPARE(rig.model->errorMessage(), authorized ? QString() : CameraModel::deniedMessage);
    // Without permission the camera is never even looked for.
    QCOMPARE(rig.log->count(QStringLiteral("beginConfiguration")), authorized ? 1 : 0);
}

void TestCameraModel::cameraChoice_data()
{
    QTest::addColumn<bool>("backCamera");
    QTest::addColumn<QByteArray>("chosen");

    // The back camera is preferred; without one the default camera is taken, and the empty error
    // message below shows that this fallback is no failure.
    QTest::newRow("back camera") << true << FakeCameraBackend::backId;
    QTest::newRow("no back camera, default one") << false << FakeCameraBackend::defaultId;
}

void TestCameraModel::cameraChoice()
{
    QFETCH(bool, backCamera);
    QFETCH(QByteArray, chosen);

    FakeCameraConfig config;
    config.backCamera = backCamera;
    Rig rig(config);
    QVERIFY(rig.start());
    QCOMPARE(rig.log->state().cameraId, chosen);
    QCOMPARE(rig.model->errorMessage(), QString());
}

void TestCameraModel::openFailure_data()
{
    QTest::addColumn<FakeCameraConfig>("config");

    // Each configuration breaks one step of opening. Having no camera takes two switches, since a
    // missing back camera alone falls back to the default one.
    FakeCameraConfig noCamera;
    noCamera.backCamera = false;
    noCamera.defaultCamera = false;
    FakeCameraConfig inputNotMade;
    inputNotMade.inputMakeable = false;
    FakeCameraConfig inputRefused;
    inputRefused.inputAccepted = false;
    FakeCameraConfig outputRefused;
    outputRefused.outputAccepted = false;

    QTest::newRow("no camera") << noCamera;
    QTest::newRow("input cannot be made") << inputNotMade;
    QTest::newRow("input refused") << inputRefused;
    QTest::newRow("output refused") << outputRefused;
}

void TestCameraModel::openFailure()
{
    QFETCH(FakeCameraConfig, config);

    Rig rig(config);
    QSignalSpy authorizedSpy(rig.model.get(), &CameraModel::authorizedChanged);
    // Called directly instead of through start, because the outcome to wait for is the message.
    rig.model->requestAndStart();
    QTRY_COMPARE(rig.model->errorMessage(), CameraModel::openFailedMessage);

    // Permission and camera are separate matters: a camera that fails to open leaves the model
    // authorized.
    QVERIFY(rig.model->authorized());
    QCOMPARE(authorizedSpy.count(), 1);
    const FakeCameraLog::State state = rig.log->state();
    QVERIFY(!state.running);
    // All or nothing: a half-accepted configuration leaves the session as it was.
    QCOMPARE(state.inputs, 0);
    QCOMPARE(state.outputs, 0);
    // A configuration once begun is committed on the failing path too.
    QCOMPARE(rig.log->count(QStringLiteral("commitConfiguration")), 1);
}

void TestCameraModel::configurationWhileRunningChangesNothing()
{
    Rig rig;
    QVERIFY(rig.start());
    // The second start goes through the same queue; the round trip after it makes sure it has been
    // dealt with before the counts are read.
    rig.model->requestAndStart();
    (void)rig.roundTrip();

    QCOMPARE(rig.log->count(QStringLiteral("beginConfiguration")), 1);
    QCOMPARE(rig.log->count(QStringLiteral("startRunning")), 1);
    QCOMPARE(rig.log->state().inputs, 1);
    QCOMPARE(rig.log->state().outputs, 1);
    QCOMPARE(rig.model->errorMessage(), QString());
}

void TestCameraModel::restartAfterStopKeepsTheConfiguration()
{
    // The scan screen stops its camera each time it leaves the view and starts it when it
    // comes back: the second start must not fail on the camera it already holds.
    Rig rig;
    QVERIFY(rig.start());
    rig.model->stop();
    // stop only queues its work, so the log shows the end of the session a little later.
    QTRY_VERIFY(!rig.log->state().running);

    // The model is still authorized from the first start, so start's first wait ends at once and
    // its round trip is what waits for the session to run again.
    QVERIFY(rig.start());
    QCOMPARE(rig.model->errorMessage(), QString());
    // Still one input and one output: the restart reuses them and adds no second pair.
    QCOMPARE(rig.log->state().inputs, 1);
    QCOMPARE(rig.log->state().outputs, 1);
}

void TestCameraModel::flashFollowsTorch_data()
{
    QTest::addColumn<bool>("cameraHasTorch");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("lit");

    QTest::newRow("torch lit") << true << true << true;
    QTest::newRow("torch off") << true << false << false;
    QTest::newRow("camera without torch") << false << true << false;
}

void TestCameraModel::flashFollowsTorch()
{
    QFETCH(bool, cameraHasTorch);
    QFETCH(bool, toggle);
    QFETCH(bool, lit);

    FakeCameraConfig config;
    config.torch = cameraHasTorch;
    Rig rig(config);
    QVERIFY(rig.start());
    if (toggle)
        rig.model->toggleTorch();
    // Read without waiting, as the property changes on the GUI thread during the toggle. start has
    // already let the camera's capabilities in, so a camera without a torch is known by then.
    QCOMPARE(rig.model->torchOn(), lit);

    (void)rig.roundTrip();
    const FakeCameraLog::State state = rig.log->state();
    QCOMPARE(state.torch, lit);
    // start took a photo too, before the toggle, so only the last flash belongs to the capture
    // above.
    QCOMPARE(state.flashes.last(), lit);
    // Without a torch the request must not even reach the backend.
    if (!cameraHasTorch)
        QCOMPARE(rig.log->count(QStringLiteral("setTorch")), 0);
}

void TestCameraModel::stopTurnsTorchOff()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.model->toggleTorch();
    QVERIFY(rig.model->torchOn());
    QTRY_VERIFY(rig.log->state().torch);

    // Created after the toggle, so it counts only the change made by stop.
    QSignalSpy torchSpy(rig.model.get(), &CameraModel::torchOnChanged);
    rig.model->stop();
    // The model's property falls at once, while the device follows on the queue and has to be
    // waited for.
    QVERIFY(!rig.model->torchOn());
    QCOMPARE(torchSpy.count(), 1);
    QTRY_VERIFY(!rig.log->state().torch);
    // Not waited for: once the torch reads off, the session must already have stopped.
    QVERIFY(!rig.log->state().running);
}

void TestCameraModel::deviceFailingLateSaysSo()
{
    FakeCameraConfig config;
    config.failsLate = true;
    Rig rig(config);
    // The start itself succeeds: the device opens before it fails.
    QVERIFY(rig.start());
    QTRY_COMPARE(rig.model->errorMessage(), CameraModel::openFailedMessage);
    QVERIFY(rig.model->authorized());
    // No device to light any more.
    rig.model->toggleTorch();
    // After the late failure the torch stays off although this camera had one while it was open.
    QVERIFY(!rig.model->torchOn());
}

void TestCameraModel::captureQueue_data()
{
    // Each step: "add ID", "answer ID BYTES"; expected: the photos delivered, in order.
    QTest::addColumn<QStringList>("steps");
    // An empty string among the delivered photos stands for a capture that completed without a
    // picture.
    QTest::addColumn<QStringList>("delivered");

    // Answers may come in any order, but photos leave in the order of the adds: in the next row b
    // is held back until a has gone out.
    QTest::newRow("answered in order") << QStringList{"add 1", "add 2", "answer 1 a", "answer 2 b"} << QStringList{"a", "b"};
    QTest::newRow("answered out of order") << QStringList{"add 1", "add 2", "answer 2 b", "answer 1 a"} << QStringList{"a", "b"};
    // A negative id marks a capture the device refused. It completes empty, but only after those
    // added before it.
    QTest::newRow("refused waits its turn") << QStringList{"add 1", "add -1", "answer 1 a"} << QStringList{"a", ""};
    // The device never answers the first: it completes empty at its deadline and lets the
    // second through; its answer, coming after all, is dropped.
    QTest::newRow("never answered") << QStringList{"add 1", "add 2", "answer 2 b", "wait", "answer 1 a"} << QStringList{"", "b"};
    // An answer whose id was not added is ignored and does not disturb the one waiting.
    QTest::newRow("unknown answer") << QStringList{"add 1", "answer 7 x", "answer 1 a"} << QStringList{"a"};
}

void TestCameraModel::captureQueue()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, delivered);

    // A short deadline keeps the row that waits for it quick. The others answer well before it.
    CaptureQueue queue(std::chrono::milliseconds(100));
    QStringList photos;
    connect(&queue, &CaptureQueue::photoTaken, this, [&photos](const CapturedPhoto &photo) { photos.append(QString::fromLatin1(photo.encoded)); });
    for (const QString &step : std::as_const(steps)) {
        // "answer 2 b" splits into the verb, the id 2 and the bytes b; "wait" stands alone and
        // falls through to the last branch, which waits for the first delivery.
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("add"))
            queue.add(words[1].toInt());
        else if (words[0] == QLatin1String("answer"))
            queue.answer(words[1].toInt(), words[2].toLatin1());
        else
            QTRY_VERIFY(!photos.isEmpty());
    }
    QTRY_COMPARE(photos, delivered);
    // Nothing more comes, not even from the deadlines of the answered ones.
    QTest::qWait(200);
    // The 200 ms are twice the deadline, enough for a timer left running to fire and add an extra
    // photo.
    QCOMPARE(photos, delivered);
}

void TestCameraModel::captureDeliversUprightPhoto_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QSize>("size");

    QTest::newRow("upright") << jpeg(QSize(40, 20)) << QSize(40, 20);
    // EXIF orientation 6 means the picture is shown turned by a quarter, so 40 by 20 as stored
    // becomes 20 by 40.
    QTest::newRow("stored sideways") << jpeg(QSize(40, 20), 6) << QSize(20, 40);
    // No bytes at all is how the backend reports a failed capture. Like undecodable bytes it must
    // end in a null photo, whose image has the size 0 by 0.
    QTest::newRow("capture failed") << QByteArray() << QSize(0, 0);
    QTest::newRow("undecodable") << QByteArrayLiteral("not a picture") << QSize(0, 0);
}

void TestCameraModel::captureDeliversUprightPhoto()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QSize, size);

    FakeCameraConfig config;
    config.photos = {encoded};
    Rig rig(config);
    QVERIFY(rig.start());

    // Counts the completions, since a failed capture has to call back as well and a null photo
    // alone could also mean that nobody called.
    int calls = 0;
    Photo photo;
    rig.model->capture([&](Photo p) {
        ++calls;
        photo = p;
    });
    QTRY_COMPARE(calls, 1);
    QCOMPARE(photo.isNull(), size.isEmpty());
    QCOMPARE(photo.image().size(), size);
}

void TestCameraModel::newerCaptureReplacesWaitingOne()
{
    FakeCameraConfig config;
    config.photos = {jpeg(QSize(10, 10)), jpeg(QSize(20, 20)), jpeg(QSize(30, 30))};
    Rig rig(config);
    // Not start, whose round trip would use up the first of the three photos.
    rig.model->requestAndStart();

    int first = 0;
    QList<QSize> second;
    // Only one completion is kept waiting, so the second capture drops this one without calling
    // it.
    rig.model->capture([&](Photo) { ++first; });
    rig.model->capture([&](Photo p) { second.append(p.image().size()); });
    QTRY_COMPARE(second.size(), 1);
    // The second photo arrives with nobody waiting; a further capture shows it has been handled.
    const Photo third = rig.roundTrip();
    QVERIFY(!third.isNull());

    QCOMPARE(first, 0);
    // The photo of the first capture, 10 by 10, goes to whoever is waiting when it arrives, here
    // the second caller, who is called only once.
    QCOMPARE(second, QList<QSize>{QSize(10, 10)});
    // The dropped completion did not cancel its photo: all three captures reached the device.
    QCOMPARE(rig.log->state().flashes.size(), 3);
}

void TestCameraModel::focusPoint_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QSizeF>("in");
    QTest::addColumn<QPointF>("expected");

    // The tap is divided by the preview's size: 195 / 390 and 422 / 844 both give 0.5.
    QTest::newRow("centre") << QPointF(195, 422) << QSizeF(390, 844) << QPointF(0.5, 0.5);
    QTest::newRow("bottom edge") << QPointF(39, 844) << QSizeF(390, 844) << QPointF(0.1, 1.0);
    // 780 / 390 gives 2.0 and -84.4 / 844 gives -0.1; values outside 0 to 1 are passed on.
    QTest::newRow("taken as is, not clamped") << QPointF(780, -84.4) << QSizeF(390, 844) << QPointF(2.0, -0.1);
    // An empty preview cannot be divided by, so the point goes through unscaled.
    QTest::newRow("empty preview") << QPointF(0.5, 0.25) << QSizeF(0, 0) << QPointF(0.5, 0.25);
}

void TestCameraModel::focusPoint()
{
    QFETCH(QPointF, at);
    QFETCH(QSizeF, in);
    QFETCH(QPointF, expected);

    Rig rig;
    QVERIFY(rig.start());
    rig.model->focus(at, in);
    // Waits for the exposure and then reads the focus without waiting, which holds only while the
    // focus is set no later than the exposure.
    QTRY_VERIFY(rig.log->state().exposure.has_value());
    QCOMPARE(*rig.log->state().focus, expected);
    QCOMPARE(*rig.log->state().exposure, expected);
}

void TestCameraModel::focusFollowsSupport_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("focusPoint");
    QTest::addColumn<bool>("exposurePoint");

    QTest::newRow("focus and exposure") << true << true << true;
    QTest::newRow("focus only") << true << true << false;
    // A camera that supports only an exposure point gets neither: exposure goes along with focus
    // and is not set by itself.
    QTest::newRow("no focus point") << true << false << true;
    QTest::newRow("no camera yet") << false << true << true;
}

void TestCameraModel::focusFollowsSupport()
{
    QFETCH(bool, started);
    QFETCH(bool, focusPoint);
    QFETCH(bool, exposurePoint);

    FakeCameraConfig config;
    config.focusPoint = focusPoint;
    config.exposurePoint = exposurePoint;
    Rig rig(config);
    // In the row without a start, focus is called on a model that has no camera, and must leave
    // nothing behind.
    if (started)
        QVERIFY(rig.start());
    rig.model->focus(QPointF(10, 10), QSizeF(100, 100));
    // Work on the queue runs in order: once this photo is taken, the focus has been set or not.
    (void)rig.roundTrip();

    const bool focused = started && focusPoint;
    QCOMPARE(rig.log->state().focus.has_value(), focused);
    QCOMPARE(rig.log->state().exposure.has_value(), focused && exposurePoint);
}

void TestCameraModel::sessionWorkRunsOnTheCameraQueue()
{
    Rig rig;
    QVERIFY(rig.start());
    // Torch, focus and stop, along with the start before them, send different kinds of work to the
    // backend, so the log sees more than one kind of call.
    rig.model->toggleTorch();
    rig.model->focus(QPointF(1, 1), QSizeF(2, 2));
    rig.model->stop();
    QTRY_VERIFY(!rig.log->state().running);

    // The set holds each thread's name once, so a single call made from the GUI thread would add a
    // second name and fail this.
    QCOMPARE(rig.log->threads(), QSet<QString>{cameraThread});
}

void TestCameraModel::destroyedModelLeavesQueuedWorkUndone()
{
    FakeCameraConfig config;
    // The semaphore starts with no permits, so the fake camera blocks on it. The copy of the
    // configuration given to the Rig shares it, which lets the test release it later.
    config.gate = std::make_shared<QSemaphore>();
    config.photos = {jpeg(QSize(10, 10))};
    Rig rig(config);

    // The queue is held inside the configuration; the GUI thread goes on regardless.
    rig.model->requestAndStart();
    // Seeing this call in the log shows that the camera thread has entered the configuration, so
    // the capture and stop below line up behind it.
    QTRY_COMPARE(rig.log->count(QStringLiteral("beginConfiguration")), 1);
    int completions = 0;
    rig.model->capture([&completions](Photo) { ++completions; });
    rig.model->stop();
    // Destroying the model must not wait for the held queue: the gate is opened only after this
    // line, so waiting here would never end.
    rig.model.reset();

    config.gate->release();
    // The backend goes away some time after the model, once the released work has ended, and the
    // log outlives both.
    QTRY_VERIFY(rig.log->state().destroyed);
    // The configuration under way finished; what waited behind it never ran.
    QCOMPARE(rig.log->count(QStringLiteral("startRunning")), 1);
    QCOMPARE(rig.log->count(QStringLiteral("capturePhoto")), 0);
    QCOMPARE(rig.log->count(QStringLiteral("stopRunning")), 0);
    // The waiting completion is dropped with the model and not called with an empty photo.
    QCOMPARE(completions, 0);
}

void TestCameraModel::permissionAnswerAfterModelIsGone()
{
    Rig rig({}, Status::NotDetermined, Status::AuthorizedWhenInUse);
    QSignalSpy answered(&rig.permissions, &Permissions::answered);
    rig.model->requestAndStart();
    // No event loop has run since the request, so the answer is still pending when the model goes.
    rig.model.reset();

    QVERIFY(answered.wait());
    QTRY_VERIFY(rig.log->state().destroyed);
    // The late answer must neither reach the destroyed model nor touch the backend: not one call
    // was logged.
    QCOMPARE(rig.log->calls(), QStringList());
}

void TestCameraModel::stillImageBackendShowsAndDeliversThePicture()
{
    // Busy detail, which a lossy step on the way would not keep.
    QImage leaf(64, 32, QImage::Format_RGB32);
    // The products and the exclusive or make neighbouring pixels differ sharply, so encoding the
    // picture again on the way would change it visibly in the comparison below.
    for (int y = 0; y < leaf.height(); ++y)
        for (int x = 0; x < leaf.width(); ++x)
            leaf.setPixel(x, y, qRgb((x * 37) ^ (y * 91), (x * y) & 0xff, (x * 11 + y * 5) & 0xff));
    // Stored as 64 by 32 with orientation 6, so both preview and photo must come out as 32 by 64.
    const QByteArray leafFile = withExifOrientation(encodeJpeg(leaf), 6);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("leaf.jpg"));
    {
        // The inner block closes the file, and so writes it out in full, before the backend reads
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(leafFile);
    }

    FakePermissions permissions(Status::AuthorizedWhenInUse, Status::AuthorizedWhenInUse);
    // Declared before the engine and the preview, which refers to it, so the preview is destroyed
    // first.
    CameraModel model(&permissions, std::make_unique<StillImageCameraBackend>(path));

    // The preview as the scan screen builds it.
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(BROTELA_SOURCE_DIR "/ui/scan/CameraPreview.qml")));
    // The camera is passed as an initial property, so it is already set when the component's
    // bindings are first evaluated.
    std::unique_ptr<QObject> preview(component.createWithInitialProperties({{QStringLiteral("camera"), QVariant::fromValue(&model)}}));
    QVERIFY2(preview, qPrintable(component.errorString()));
    auto *sink = preview->property("videoSink").value<QVideoSink *>();
    QVERIFY(sink);
    // Creating the preview is enough to hand its sink to the model; the test does not set it.
    QCOMPARE(model.previewSink(), sink);
    QCOMPARE(preview->property("fillMode").toInt(), int(Qt::KeepAspectRatioByExpanding));

    model.requestAndStart();
    QTRY_COMPARE(sink->videoFrame().size(), QSize(32, 64));

    Photo photo;
    model.capture([&photo](Photo p) { photo = p; });
    QTRY_VERIFY(!photo.isNull());
    QCOMPARE(photo.image().size(), QSize(32, 64));
    // Exactly the bitmap the file decodes to, nothing lost on the way.
    QCOMPARE(photo.image(), Photo::fromEncoded(leafFile).image());
    QCOMPARE(model.errorMessage(), QString());

    // A capture on the stopped session completes, without a photo.
    model.stop();
    // The optional tells a completion that brought a null photo from one that has not come.
    std::optional<Photo> afterStop;
    model.capture([&afterStop](Photo p) { afterStop = p; });
    QTRY_VERIFY(afterStop.has_value());
    QVERIFY(afterStop->isNull());
}

void TestCameraModel::stillImageBackendWithoutPicture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");

    QTest::newRow("missing file") << QByteArray() << false;
    // The bytes open like a GIF, but no picture follows, so recognising the beginning is not
    // enough.
    QTest::newRow("not a picture") << QByteArrayLiteral("GIF89a but not really") << true;
}

void TestCameraModel::stillImageBackendWithoutPicture()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    FakePermissions permissions(Status::AuthorizedWhenInUse, Status::AuthorizedWhenInUse);
    CameraModel model(&permissions, std::make_unique<StillImageCameraBackend>(path));
    model.requestAndStart();
    // A missing file and an undecodable one both end in the message a camera that cannot open
    // gives, with permission left as granted.
    QTRY_COMPARE(model.errorMessage(), CameraModel::openFailedMessage);
    QVERIFY(model.authorized());
}

void TestCameraModel::desktopBackendChoice_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("stillImage");

    // An empty setting selects the Qt backend. The path in the next row need not exist, because
    // only the type of the backend is checked and nothing is opened.
    QTest::newRow("unset") << QString() << false;
    QTest::newRow("a picture") << QStringLiteral("/tmp/leaf.jpg") << true;
}

void TestCameraModel::desktopBackendChoice()
{
    QFETCH(QString, setting);
    QFETCH(bool, stillImage);

    const std::unique_ptr<CameraBackend> backend = createDesktopCameraBackend(setting);

    // Both casts are checked, so the result must be the one type and not merely fail to be the
    // other.
    QCOMPARE(qobject_cast<StillImageCameraBackend *>(backend.get()) != nullptr, stillImage);
    QCOMPARE(qobject_cast<QtCameraBackend *>(backend.get()) != nullptr, !stillImage);
}

void TestCameraModel::qtBackendWithoutCameraSaysSo()
{
    // With a camera attached the backend might open it, and the expected failure would not come.
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");

    FakePermissions permissions(Status::AuthorizedWhenInUse, Status::AuthorizedWhenInUse);
    CameraModel model(&permissions, std::make_unique<QtCameraBackend>());
    model.requestAndStart();
    QTRY_COMPARE(model.errorMessage(), CameraModel::openFailedMessage);
    QVERIFY(model.authorized());

    std::optional<Photo> photo;
    // A capture has to complete even when no camera was opened, or its caller would wait for good;
    // it brings a null photo.
    model.capture([&photo](Photo p) { photo = p; });
    QTRY_VERIFY(photo.has_value());
    QVERIFY(photo->isNull());
}

// Unlike the guiless variant, this creates a GUI application, which the QML preview needs.
QTEST_MAIN(TestCameraModel)
#include "tst_cameramodel.moc"
