/*
 * Drives DesktopPermissions through request, allow and deny, and checks the outcome in status, in
 * its signals and in the settings store. Each test builds a fresh MemorySettingsStore with a
 * permissions object on top, so no answer carries over between tests, while a second object on the
 * same store plays a later start of the program. An answer given at the prompt is announced inside
 * the button call; one that is already stored is announced later, from the event loop, with no
 * prompt. A spy counts just what is emitted after it is created, so where it stands among the
 * steps matters.
 */
#include "desktoppermissions.h"
#include "memorysettingsstore.h"

#include <QSignalSpy>
#include <QTest>

using Resource = Permissions::Resource;
using Status = Permissions::Status;

class TestPermissions : public QObject
{
    Q_OBJECT
private slots:
    void answerAtPromptIsKeptForLaterStarts_data();
    void answerAtPromptIsKeptForLaterStarts();
    void determinedStateAnswersLaterWithoutPrompt();
    void requestsQueueOnePromptPerResource();
    void damagedStoredValueAsksAgain();
    void buttonsWithoutPromptDoNothing();
};

void TestPermissions::answerAtPromptIsKeptForLaterStarts_data()
{
    // Cells in a row must follow this column order, and the QFETCH calls must name the same types,
    // or the test fails at run time.
    QTest::addColumn<Resource>("resource");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<Status>("expected");
    QTest::addColumn<QString>("key");

    // The key column pins the exact settings name: under a renamed key, answers stored earlier
    // would no longer be found.
    QTest::newRow("location allowed") << Resource::Location << true << Status::AuthorizedWhenInUse
                                      << QStringLiteral("permission.location");
    QTest::newRow("location denied") << Resource::Location << false << Status::Denied
                                     << QStringLiteral("permission.location");
    QTest::newRow("camera allowed") << Resource::Camera << true << Status::AuthorizedWhenInUse
                                    << QStringLiteral("permission.camera");
    QTest::newRow("microphone denied") << Resource::Microphone << false << Status::Denied
                                       << QStringLiteral("permission.microphone");
    QTest::newRow("speech allowed") << Resource::SpeechRecognition << true << Status::AuthorizedWhenInUse
                                    << QStringLiteral("permission.speechRecognition");
}

void TestPermissions::answerAtPromptIsKeptForLaterStarts()
{
    QFETCH(Resource, resource);
    QFETCH(bool, allow);
    QFETCH(Status, expected);
    QFETCH(QString, key);

    // Declared outside the block below so that it outlives the first permissions object and can
    // hand its contents to the second.
    MemorySettingsStore store;
    {
        DesktopPermissions permissions(store);
        QCOMPARE(permissions.status(resource), Status::NotDetermined);
        QSignalSpy answered(&permissions, &Permissions::answered);
        QSignalSpy changed(&permissions, &Permissions::changed);

        permissions.request(resource);
        QVERIFY(permissions.pending());
        QCOMPARE(permissions.pendingResource(), resource);
        QVERIFY(!permissions.promptTitle().isEmpty());
        QVERIFY(!permissions.promptMessage().isEmpty());
        // Runs whatever request may have posted, so an answer queued without a button press would
        // be caught by the count.
        QCoreApplication::processEvents();
        QCOMPARE(answered.count(), 0); // nothing until the user taps a button

        // The counts are checked with no wait in between, so both signals have to be emitted
        // before allow or deny returns.
        allow ? permissions.allow() : permissions.deny();
        QVERIFY(!permissions.pending());
        QCOMPARE(answered.count(), 1);
        // The first index picks the emission, the second its argument: resource, then status.
        QCOMPARE(answered.at(0).at(0).value<Resource>(), resource);
        QCOMPARE(answered.at(0).at(1).value<Status>(), expected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(1).value<Status>(), expected);
        QCOMPARE(permissions.status(resource), expected);
    }
    // Shows only that something is stored; that it can be read back is shown by nextStart.
    QVERIFY(store.contains(key));

    DesktopPermissions nextStart(store);
    QCOMPARE(nextStart.status(resource), expected);
    // An answer must not spill over: after "location allowed", camera, microphone and speech still
    // have to be undetermined.
    for (Resource other : {Resource::Location, Resource::Camera, Resource::Microphone, Resource::SpeechRecognition}) {
        if (other != resource)
            QCOMPARE(nextStart.status(other), Status::NotDetermined);
    }
}

void TestPermissions::determinedStateAnswersLaterWithoutPrompt()
{
    MemorySettingsStore store;
    DesktopPermissions permissions(store);
    // Answered before the spies exist, so the signals of this first round are not counted below.
    permissions.request(Resource::Camera);
    permissions.deny();

    QSignalSpy answered(&permissions, &Permissions::answered);
    QSignalSpy changed(&permissions, &Permissions::changed);
    QSignalSpy pendingChanged(&permissions, &DesktopPermissions::pendingChanged);
    permissions.request(Resource::Camera);
    // The order matters: wait() needs an emission that comes after it starts, so a signal sent
    // from inside request would leave it to time out.
    QCOMPARE(answered.count(), 0); // never from inside the call
    QVERIFY(!permissions.pending());
    QVERIFY(answered.wait());
    QCOMPARE(answered.at(0).at(0).value<Resource>(), Resource::Camera);
    QCOMPARE(answered.at(0).at(1).value<Status>(), Status::Denied);
    // The status was Denied before and stays Denied, so there is no change to announce, only an
    // answer.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(pendingChanged.count(), 0);
}

void TestPermissions::requestsQueueOnePromptPerResource()
{
    MemorySettingsStore store;
    DesktopPermissions permissions(store);
    QSignalSpy answered(&permissions, &Permissions::answered);

    permissions.request(Resource::SpeechRecognition);
    permissions.request(Resource::Microphone);
    // Speech recognition is already at the prompt, so this repeat joins it rather than queueing a
    // third question.
    permissions.request(Resource::SpeechRecognition);
    QCOMPARE(permissions.pendingResource(), Resource::SpeechRecognition);
    const QString speechTitle = permissions.promptTitle();

    // Answers the speech prompt and moves straight on to the microphone, which is why pending()
    // stays true.
    permissions.allow();
    QVERIFY(permissions.pending());
    QCOMPARE(permissions.pendingResource(), Resource::Microphone);
    QVERIFY(permissions.promptTitle() != speechTitle);

    permissions.deny();
    QVERIFY(!permissions.pending());
    // Three requests give two answers, one per button press, because the repeated one was merged.
    QCOMPARE(answered.count(), 2);
    QCOMPARE(permissions.status(Resource::SpeechRecognition), Status::AuthorizedWhenInUse);
    QCOMPARE(permissions.status(Resource::Microphone), Status::Denied);
}

void TestPermissions::damagedStoredValueAsksAgain()
{
    MemorySettingsStore store;
    // Two kinds of damage: a string that is no known answer, and a boolean under a key read as a
    // string answer. Both must count as not yet asked, so that the user can be prompted again.
    store.setString(QStringLiteral("permission.location"), QStringLiteral("maybe"));
    store.setBoolean(QStringLiteral("permission.camera"), true);
    DesktopPermissions permissions(store);
    QCOMPARE(permissions.status(Resource::Location), Status::NotDetermined);
    QCOMPARE(permissions.status(Resource::Camera), Status::NotDetermined);
    permissions.request(Resource::Location);
    QVERIFY(permissions.pending());
}

void TestPermissions::buttonsWithoutPromptDoNothing()
{
    MemorySettingsStore store;
    DesktopPermissions permissions(store);
    QSignalSpy answered(&permissions, &Permissions::answered);
    permissions.allow();
    permissions.deny();
    // With no prompt open there is no resource to attach an answer to, so not even a write to the
    // store may happen.
    QCOMPARE(store.writeCount(), 0);
    QCOMPARE(answered.count(), 0);
    QCOMPARE(permissions.status(Resource::Location), Status::NotDetermined);
}

// Runs the tests under a QCoreApplication, which supplies the event loop that wait() and
// processEvents() need without a display.
QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"
