// The ways the app ends while it saves: killed outright (kill -9, what a crash or an
// out-of-memory kill does) and asked to end (SIGTERM, a logout or the system). A child process
// saves a history under a burst of changes as the app does; after it ends, the file is opened
// and its newest save compared with the saves the child had seen return.

#include "appstate.h"
#include "sqlitesettingsstore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

qint64 nowMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// A save the child saw return: its number and when.
struct Returned
{
    int save = 0;
    qint64 atMs = 0;
};

// A full history of camera-sized photos, as another writer leaves it: one stored value.
const QList<DiagnosisRecord> &oneValueHistory()
{
    static const QList<DiagnosisRecord> history = [] {
        QRandomGenerator random(99);
        QList<DiagnosisRecord> records;
        for (int i = 0; i < 60; ++i) {
            DiagnosisRecord record;
            record.organ = QStringLiteral("fruit");
            record.province = QStringLiteral("Litoral");
            record.diagnosis.description = QStringLiteral("entry %1").arg(i);
            QByteArray photo(150 * 1024, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / qsizetype(sizeof(quint32)));
            record.imageData = photo;
            records.append(record);
        }
        return records;
    }();
    return history;
}

} // namespace

class TestStoreEndings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endedDuringABurst_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("delayMs");
        QRandomGenerator random(20261231);
        for (int i = 0; i < 10; ++i) {
            const int delay = 150 + int(random.bounded(1500));
            QTest::addRow("kill -9 %d ms into the burst", delay) << int(SIGKILL) << delay;
        }
        for (int i = 0; i < 4; ++i) {
            const int delay = 150 + int(random.bounded(1500));
            QTest::addRow("SIGTERM %d ms into the burst", delay) << int(SIGTERM) << delay;
        }
    }

    // Killed, the file holds a whole history a few saves and milliseconds behind the newest
    // that had returned; told to end, it holds the newest, exit status is 0 and the log is
    // gone.
    void endedDuringABurst()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, delayMs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.sqlite"));

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QList<Returned> returned;
        bool ready = false;
        const QRegularExpression savedLine(QStringLiteral("^saved (\\d+) (\\d+)$"));
        const QRegularExpression durableLine(QStringLiteral("^durable (\\d+)$"));
        int durable = 0;
        const auto readLines = [&] {
            while (child.canReadLine()) {
                const QString line = QString::fromLatin1(child.readLine()).trimmed();
                if (line == QLatin1String("ready"))
                    ready = true;
                const auto match = savedLine.match(line);
                if (match.hasMatch())
                    returned.append({ match.captured(1).toInt(), match.captured(2).toLongLong() });
                const auto durableMatch = durableLine.match(line);
                if (durableMatch.hasMatch())
                    durable = std::max(durable, durableMatch.captured(1).toInt());
            }
        };
        connect(&child, &QProcess::readyReadStandardOutput, &child, readLines);
        QSignalSpy finished(&child, &QProcess::finished);
        // A save every 20 ms: a burst well beyond what a farmer's fingers can make.
        child.start(QStringLiteral(SAVING_BURST), { path, QStringLiteral("20") });
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(ready, 60000);
        QTest::qWait(delayMs);
        const qint64 signalledAt = nowMs();
        ::kill(pid_t(child.processId()), signalNumber);
        QVERIFY(finished.wait(60000));
        const qint64 endedAt = nowMs();
        readLines();
        QVERIFY(returned.size() > 3);

        SqliteSettingsStore store(path);
        AppState state(&store);
        QVERIFY(!state.history().isEmpty());
        const QString head = state.history().constFirst().diagnosis.description.value_or(QString());
        QVERIFY2(head.startsWith(QLatin1String("save ")), qPrintable(head));
        const int onDisk = head.mid(5).toInt();
        const int newest = returned.constLast().save;
        QVERIFY2(onDisk <= newest + 1, "a save the child never made");
        // Saves that had returned before the signal and are not in the file.
        int lost = 0;
        qint64 oldestLostMs = 0;
        for (const Returned &save : std::as_const(returned)) {
            if (save.save > onDisk && save.atMs <= signalledAt) {
                ++lost;
                oldestLostMs = std::max(oldestLostMs, signalledAt - save.atMs);
            }
        }
        // How many returned saves a kill takes, and how old they were, depends on the disk and on
        // what else the machine does: it is reported here and measured in bench_state. What the
        // store said was on disk must be there, however slow the disk.
        qInfo("%s after save %d: save %d in the file, save %d reported durable, %d returned saves lost, the oldest %lld ms before; ended %lld ms after the signal",
              signalNumber == SIGKILL ? "kill -9" : "SIGTERM", newest, onDisk, durable, lost, oldestLostMs, endedAt - signalledAt);
        QVERIFY2(onDisk >= durable, "a save the store had reported durable is not in the file");
        if (signalNumber == SIGKILL) {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QVERIFY2(durable > 0, "nothing was reported durable during the burst");
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(lost, 0);
            QVERIFY(onDisk >= newest);
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo(path + QStringLiteral("-wal")).size() == 0);
        }
    }

    void killedWhileRewritingOneValueHistory_data()
    {
        QTest::addColumn<int>("delayMs");
        for (const int delay : { 0, 20, 40, 50, 60, 70, 80, 100, 150, 300 })
            QTest::addRow("kill -9 %d ms after the start", delay) << delay;
    }

    // A start that finds the history as one value rewrites it into parts; killed at any point of
    // that, the next start finds one whole history, in one form or the other, every entry and
    // photo as it was; once the rewrite was reported on disk, in parts.
    void killedWhileRewritingOneValueHistory()
    {
        QFETCH(int, delayMs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.sqlite"));
        const QList<DiagnosisRecord> &history = oneValueHistory();
        {
            SqliteSettingsStore store(path);
            store.setData(QStringLiteral("history"), QJsonDocument(recordsToJson(history)).toJson(QJsonDocument::Compact));
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bool ready = false;
        bool durable = false;
        const auto readLines = [&] {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                ready = ready || line == "ready";
                durable = durable || line == "durable";
            }
        };
        connect(&child, &QProcess::readyReadStandardOutput, &child, readLines);
        QSignalSpy finished(&child, &QProcess::finished);
        child.start(QStringLiteral(SAVING_BURST), { path, QStringLiteral("rewrite") });
        QVERIFY(child.waitForStarted());
        // Waited for as it comes, not polled: the rewrite takes a few milliseconds.
        while (!ready && child.waitForReadyRead(60000))
            readLines();
        QVERIFY(ready);
        QThread::usleep(ulong(delayMs) * 1000);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(finished.wait(60000));
        readLines();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        SqliteSettingsStore store(path);
        const auto parts = store.dataParts(QStringLiteral("history"));
        QVERIFY(parts);
        qInfo("killed %d ms after the start: the history is in %s", delayMs,
              parts->size() == 1 ? "its one value" : "the store's parts");
        if (durable)
            QCOMPARE(parts->size(), 2 * history.size() + 1);
        QVERIFY(parts->size() == 1 || parts->size() == 2 * history.size() + 1);
        const AppState state(&store);
        QCOMPARE(state.history(), history);
    }
};

QTEST_GUILESS_MAIN(TestStoreEndings)
#include "tst_storeendings.moc"
