// Child process of tst_storeendings: a farmer's history under a burst of changes, each saved as
// the app saves it, until the process is killed or told to quit. After each save returns it
// prints "saved N T": N names the save (the newest entry's description reads "save N"), T is
// the monotonic clock in milliseconds; once the store reports a save on disk it prints
// "durable N" for the newest save that change holds. It ends as the app does: SIGTERM, SIGINT or SIGHUP quit
// the event loop, and what waits is written out within the app's bound before exit status 0.
// Given "rewrite" instead of an interval, it only starts on the file as it finds it (a history
// kept as one value, which the state rewrites into the store's parts), prints "ready" once the
// state is made and "durable" once the store reports the rewrite on disk, and waits.

#include "appstate.h"
#include "quitsignals.h"
#include "sqlitesettingsstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

DiagnosisRecord newRecord(QRandomGenerator &random, int save)
{
    DiagnosisRecord record;
    record.organ = QStringLiteral("fruit");
    record.province = QStringLiteral("Litoral");
    record.diagnosis.cropDetected = QStringLiteral("Cacao");
    record.diagnosis.confidence = 0.87;
    record.diagnosis.description = QStringLiteral("save %1").arg(save);
    // A camera JPEG is close to random bytes.
    QByteArray photo(150 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / qsizetype(sizeof(quint32)));
    record.imageData = photo;
    return record;
}

qint64 nowMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QuitSignals quitSignals;
    if (!quitSignals.isInstalled())
        return 4;
    const int intervalMs = QByteArray(argv[2]).toInt();
    auto store = std::make_unique<SqliteSettingsStore>(QString::fromLocal8Bit(argv[1]));
    if (!store->isPersistent())
        return 3;
    if (QByteArray(argv[2]) == "rewrite") {
        QObject::connect(store.get(), &SqliteSettingsStore::madeDurable, &app, [] {
            std::printf("durable\n");
            std::fflush(stdout);
        }, Qt::QueuedConnection);
        const AppState state(store.get());
        std::printf("ready\n");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    auto state = std::make_unique<AppState>(store.get());
    QRandomGenerator random(7);
    QList<DiagnosisRecord> history;
    for (int i = 0; i < 20; ++i)
        history.append(newRecord(random, 0));
    state->setHistory(history);
    store->waitForWrites();
    std::printf("ready\n");
    std::fflush(stdout);

    // The store's change number each save ended on, to name the saves a durable change holds.
    QList<std::pair<quint64, int>> changes;
    int reportedDurable = 0;
    QObject::connect(store.get(), &SqliteSettingsStore::madeDurable, &app, [&](quint64 change) {
        int newest = reportedDurable;
        for (const auto &[saveChange, saveNumber] : std::as_const(changes))
            if (saveChange <= change)
                newest = std::max(newest, saveNumber);
        if (newest > reportedDurable) {
            reportedDurable = newest;
            std::printf("durable %d\n", newest);
            std::fflush(stdout);
        }
    }, Qt::QueuedConnection);

    // Scans and "Marcar tratamiento aplicado", one after another: a new entry with its photo at
    // the head, or the head entry's mark flipped; either way the head names the save.
    int save = 0;
    QTimer burst;
    QObject::connect(&burst, &QTimer::timeout, &app, [&] {
        ++save;
        if (save % 3 == 0) {
            QList<DiagnosisRecord> next = state->history();
            next.prepend(newRecord(random, save));
            state->setHistory(next);
        } else {
            DiagnosisRecord head = state->history().constFirst();
            head.applied = !head.applied;
            head.diagnosis.description = QStringLiteral("save %1").arg(save);
            state->updateHistoryEntry(head);
        }
        changes.append({ store->lastChange(), save });
        std::printf("saved %d %lld\n", save, nowMs());
        std::fflush(stdout);
    });
    burst.start(intervalMs);
    const int status = QCoreApplication::exec();
    if (!store->waitForWrites(QDeadlineTimer(2000)))
        std::_Exit(5);
    state.reset();
    store.reset();
    return status;
}
