// Photos that wait for their diagnosis, against a loopback backend with the network switched by
// hand: they outlive a restart and a killed run, go by themselves when the network comes back
// (each once, oldest first, as one history entry with the photo's own date), wait out a
// refusal for the farmer, and retry after a failure with a growing pause.

#include "pendinglistmodel.h"
#include "pendingsender.h"
#include "pendingtexts.h"
#include "screenfixture.h"
#include "sqlitesettingsstore.h"
#include "testjpeg.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray diagnosisAnswer = R"({"success":true,"data":{"crop_detected":"Cacao",)"
                                   R"("condition_detected":"Mazorca negra","confidence":0.91}})";

// A photo as the scan screen keeps it, told apart by its province; taken minutesAgo minutes ago.
PendingDiagnosis keptPhoto(const QString &province, int minutesAgo)
{
    QImage image(400, 500, QImage::Format_RGB32);
    image.fill(QColor(40, 140 + minutesAgo, 60));
    PendingDiagnosis entry;
    entry.date = Instant{Instant::now().secondsSinceReferenceDate - 60.0 * minutesAgo};
    entry.organ = u"leaf"_s;
    entry.province = province;
    entry.upload = encodeJpeg(image);
    entry.imageData = encodeJpeg(image.scaled(200, 250));
    entry.failure = u"Sin conexión. Se enviará cuando vuelva la señal."_s;
    return entry;
}

QStringList provincesSent(const RawHttpServer &server)
{
    QStringList provinces;
    for (const auto &request : server.requests())
        provinces.append(QString::fromUtf8(request.formField("province")));
    return provinces;
}

} // namespace

class TestPendingSender : public QObject
{
    Q_OBJECT

private slots:
    void survivesARestartAndGoesOnceWhenTheNetworkReturns();
    void survivesAKilledRun();
    void refusedPhotoWaitsForTheFarmer();
    void failedTryWaitsLongerEachTime();
    void discardedWhileGoingMakesNothing();
    void sendNowGoesEvenWithNoNetwork();
};

void TestPendingSender::survivesARestartAndGoesOnceWhenTheNetworkReturns()
{
    ScreenFixture world;
    world.client.server.setReply(RawHttpServer::replyWith(200, diagnosisAnswer));
    world.services.reachability.setStatus(Reachability::Status::Offline);
    const QList<PendingDiagnosis> kept{keptPhoto(u"Litoral"_s, 30), keptPhoto(u"Centro Sur"_s, 20),
                                       keptPhoto(u"Annobón"_s, 10)};
    for (const PendingDiagnosis &entry : kept)
        world.state->pending()->keep(entry);

    // Quit and start again: a new state over the same store, with no network yet.
    world.state = std::make_unique<AppState>(&world.store);
    QCOMPARE(world.state->pending()->entries(), kept);
    PendingSender sender(world.state.get(), &world.services.reachability);
    sender.start();
    QTest::qWait(PendingSender::firstRetryMs + 300);
    QVERIFY(world.client.server.requests().isEmpty());
    QVERIFY(world.client.manager.built().isEmpty());

    world.services.reachability.setStatus(Reachability::Status::Online);
    QTRY_COMPARE_WITH_TIMEOUT(world.state->history().size(), 3, 20000);
    // And no more: each photo went once, oldest first.
    QTest::qWait(PendingSender::firstRetryMs + 300);
    QCOMPARE(provincesSent(world.client.server), (QStringList{u"Litoral"_s, u"Centro Sur"_s, u"Annobón"_s}));
    QCOMPARE(world.state->pendingCount(), 0);

    // One entry per photo, newest at the head, each with its photo's id, date, place and picture.
    const QList<DiagnosisRecord> history = world.state->history();
    for (int i = 0; i < 3; ++i) {
        const PendingDiagnosis &photo = kept.at(2 - i);
        QCOMPARE(history.at(i).id, photo.id);
        QCOMPARE(history.at(i).date, photo.date);
        QCOMPARE(history.at(i).province, photo.province);
        QCOMPARE(history.at(i).imageData, photo.imageData);
        QCOMPARE(history.at(i).diagnosis.conditionDetected, u"Mazorca negra"_s);
        QVERIFY(world.state->isReady(photo.id));
    }
    QCOMPARE(world.state->readyCount(), 3);
    AppState restarted(&world.store);
    QCOMPARE(restarted.history(), history);
    QCOMPARE(restarted.pendingCount(), 0);
}

void TestPendingSender::survivesAKilledRun()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(u"settings.sqlite"_s);
    const PendingDiagnosis waiting = keptPhoto(u"Litoral"_s, 5);
    const PendingDiagnosis answered = keptPhoto(u"Bioko Sur"_s, 3);

    // A run killed while two photos wait, one of them just made into an entry: the entry was
    // written, the photo not yet forgotten.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        auto *store = new SqliteSettingsStore(file);
        auto *state = new AppState(store);
        state->pending()->keep(waiting);
        state->pending()->keep(answered);
        DiagnosisRecord record;
        record.id = answered.id;
        record.date = answered.date;
        record.province = answered.province;
        state->setHistory({record});
        store->waitForWrites();
        std::raise(SIGKILL);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));

    SqliteSettingsStore store(file);
    AppState state(&store);
    QCOMPARE(state.history().size(), 1);
    QCOMPARE(state.pending()->entries(), QList<PendingDiagnosis>{waiting});

    // The one still waiting goes once, and the history then holds two entries.
    ClientFixture client;
    client.server.setReply(RawHttpServer::replyWith(200, diagnosisAnswer));
    SwitchableReachability reachability;
    PendingSender sender(&state, &reachability);
    sender.start();
    QTRY_COMPARE_WITH_TIMEOUT(state.history().size(), 2, 20000);
    QCOMPARE(client.server.requests().size(), 1);
    QCOMPARE(state.history().first().id, waiting.id);
}

void TestPendingSender::refusedPhotoWaitsForTheFarmer()
{
    ScreenFixture world;
    world.client.server.setReply(RawHttpServer::replyWith(200, R"({"success":false,"error":"Foto borrosa."})"));
    const PendingDiagnosis photo = keptPhoto(u"Litoral"_s, 1);
    world.state->pending()->keep(photo);
    PendingSender sender(world.state.get(), &world.services.reachability);
    sender.start();
    QTRY_VERIFY(world.state->pending()->find(photo.id)->refused);
    QCOMPARE(world.state->pending()->find(photo.id)->failure, u"Foto borrosa."_s);

    // Neither time nor the network coming back sends it again.
    QTest::qWait(2 * PendingSender::firstRetryMs + 500);
    world.services.reachability.setStatus(Reachability::Status::Offline);
    world.services.reachability.setStatus(Reachability::Status::Online);
    QTest::qWait(300);
    QCOMPARE(world.client.server.requests().size(), 1);
    AppState restarted(&world.store);
    QVERIFY(restarted.pending()->find(photo.id)->refused);

    // The farmer's "Enviar ahora" does, and this time the service answers.
    world.client.server.setReply(RawHttpServer::replyWith(200, diagnosisAnswer));
    sender.sendNow(photo.id.toString(QUuid::WithoutBraces));
    QTRY_COMPARE(world.state->history().size(), 1);
    QCOMPARE(world.client.server.requests().size(), 2);
    QCOMPARE(world.state->pendingCount(), 0);
}

void TestPendingSender::failedTryWaitsLongerEachTime()
{
    ScreenFixture world;
    world.client.server.setReply(RawHttpServer::replyWith(200, diagnosisAnswer));
    QVERIFY(world.client.refuseConnections());
    // The platform cannot tell: the sender tries at start and then with a growing pause.
    world.services.reachability.setStatus(Reachability::Status::Unknown);
    const PendingDiagnosis photo = keptPhoto(u"Litoral"_s, 1);
    world.state->pending()->keep(photo);
    PendingSender sender(world.state.get(), &world.services.reachability);
    sender.start();

    QTRY_COMPARE(world.client.manager.built().size(), 1);
    QTRY_VERIFY(!sender.isSending());
    QCOMPARE(sender.retryDelay(), 2 * PendingSender::firstRetryMs);
    QCOMPARE(world.state->pending()->find(photo.id)->failure, PendingTexts::waiting(TransferError::Kind::Unreachable));
    // Not before the first pause is over, then once.
    QTest::qWait(PendingSender::firstRetryMs - 500);
    QCOMPARE(world.client.manager.built().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(world.client.manager.built().size(), 2, 2000);
    QTRY_COMPARE(sender.retryDelay(), 4 * PendingSender::firstRetryMs);

    // The service is back: the next try goes through, and one entry is made.
    world.client.manager.setTarget(world.client.server.origin());
    QTRY_COMPARE_WITH_TIMEOUT(world.state->history().size(), 1, 10000);
    QCOMPARE(world.client.server.requests().size(), 1);
    QCOMPARE(sender.retryDelay(), PendingSender::firstRetryMs);
}

void TestPendingSender::discardedWhileGoingMakesNothing()
{
    ScreenFixture world;
    // The answer trickles in a byte at a time: the farmer discards the photo before it is in.
    RawHttpServer::Reply slow = RawHttpServer::replyWith(200, diagnosisAnswer);
    slow.trickleIntervalMs = 5;
    world.client.server.setReply(slow);
    const PendingDiagnosis photo = keptPhoto(u"Litoral"_s, 1);
    const PendingDiagnosis next = keptPhoto(u"Litoral"_s, 0);
    world.state->pending()->keep(photo);
    world.state->pending()->keep(next);
    PendingSender sender(world.state.get(), &world.services.reachability);
    QSignalSpy arrived(&world.client.server, &RawHttpServer::requestReceived);
    sender.start();
    QVERIFY(arrived.wait());
    QCOMPARE(sender.sendingId(), photo.id.toString(QUuid::WithoutBraces));
    // Its row says it is going out (newest first: it is the second row).
    PendingListModel rows;
    rows.setState(world.state.get());
    rows.setSender(&sender);
    QVERIFY(rows.data(rows.index(1), PendingListModel::SendingRole).toBool());
    QCOMPARE(rows.data(rows.index(1), PendingListModel::TitleRole).toString(), u"Enviando foto…"_s);
    QVERIFY(!rows.data(rows.index(0), PendingListModel::SendingRole).toBool());
    sender.discard(sender.sendingId());
    QVERIFY(!world.state->pending()->find(photo.id));

    // The next photo goes on; the discarded one never becomes an entry.
    QTRY_COMPARE_WITH_TIMEOUT(world.state->pendingCount(), 0, 20000);
    QTRY_COMPARE(world.state->history().size(), 1);
    QCOMPARE(world.state->history().first().id, next.id);
}

void TestPendingSender::sendNowGoesEvenWithNoNetwork()
{
    ScreenFixture world;
    world.client.server.setReply(RawHttpServer::replyWith(200, diagnosisAnswer));
    world.services.reachability.setStatus(Reachability::Status::Offline);
    const PendingDiagnosis photo = keptPhoto(u"Litoral"_s, 1);
    world.state->pending()->keep(photo);
    PendingSender sender(world.state.get(), &world.services.reachability);
    sender.start();
    QTest::qWait(300);
    QVERIFY(world.client.server.requests().isEmpty());

    // The platform may be wrong: the farmer's tap tries all the same.
    sender.sendNow(photo.id.toString(QUuid::WithoutBraces));
    QTRY_COMPARE(world.state->history().size(), 1);
    QCOMPARE(world.client.server.requests().size(), 1);
}

QTEST_MAIN(TestPendingSender)

#include "tst_pendingsender.moc"
