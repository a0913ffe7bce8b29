// Main-thread cost of saving and loading a full history: 100 entries, each with a 150 KB photo,
// also while another program floods the same disk with writes it flushes.
// The "Plain" cases are the straightforward way (encode the whole list with QJsonDocument, write
// one buffer); the "AppState" cases are what the app does.

#include "appstate.h"
#include "sqlitesettingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThreadPool>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

constexpr int entries = 100;
constexpr qsizetype photoSize = 150 * 1024;

DiagnosisRecord makeRecord(QRandomGenerator &random)
{
    DiagnosisRecord record;
    record.organ = QStringLiteral("fruit");
    record.province = QStringLiteral("Litoral");
    Diagnosis &d = record.diagnosis;
    d.cropDetected = QStringLiteral("Cacao");
    d.scientificName = QStringLiteral("Theobroma cacao");
    d.conditionDetected = QStringLiteral("Mazorca negra");
    d.pathogenScientific = QStringLiteral("Phytophthora palmivora");
    d.severityLevel = QStringLiteral("alta");
    d.severityPercentage = 35;
    d.confidence = 0.87;
    d.description = QStringLiteral("Manchas marrones que avanzan desde la punta de la mazorca.");
    d.symptoms = QStringList { QStringLiteral("Manchas marrones"), QStringLiteral("Micelio blanco") };
    Treatment t;
    t.organicHome = Treatment::Organic { QStringLiteral("Caldo bordelés"), QStringLiteral("Cal y sulfato"),
                                         QStringLiteral("150 g"), QStringLiteral("2000 FCFA") };
    t.culturalPractices = QStringList { QStringLiteral("Retirar mazorcas enfermas") };
    d.treatments = t;
    // Camera JPEG is close to random bytes.
    QByteArray photo(photoSize, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / sizeof(quint32));
    record.imageData = photo;
    return record;
}

QList<DiagnosisRecord> makeHistory()
{
    QRandomGenerator random(42);
    QList<DiagnosisRecord> history;
    for (int i = 0; i < entries; ++i)
        history.append(makeRecord(random));
    return history;
}

QString storeFile(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("settings.sqlite"));
}

void PlainAssignHistory(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteSettingsStore store(storeFile(dir));
    QList<DiagnosisRecord> history = makeHistory();
    for (auto _ : state) {
        history[0].applied = !history[0].applied;
        const QByteArray json = QJsonDocument(recordsToJson(history)).toJson(QJsonDocument::Compact);
        store.setData(QStringLiteral("history"), json);
    }
}
BENCHMARK(PlainAssignHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainLoadHistory(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        SqliteSettingsStore store(storeFile(dir));
        store.setData(QStringLiteral("history"),
                      QJsonDocument(recordsToJson(makeHistory())).toJson(QJsonDocument::Compact));
    }
    for (auto _ : state) {
        SqliteSettingsStore store(storeFile(dir));
        const auto history = recordsFromJson<DiagnosisRecord>(
                QJsonDocument::fromJson(*store.data(QStringLiteral("history"))).array());
        if (!history || history->size() != entries)
            state.SkipWithError("history did not load");
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(PlainLoadHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The result screen's "Marcar tratamiento aplicado".
void AppStateToggleApplied(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteSettingsStore store(storeFile(dir));
    AppState appState(&store);
    appState.setHistory(makeHistory());
    const QUuid id = appState.history().at(entries / 2).id;
    bool applied = false;
    double slowest = 0;
    for (auto _ : state) {
        applied = !applied;
        QElapsedTimer timer;
        timer.start();
        appState.setApplied(id, applied);
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
    }
    // Checkpoints of the database log land in some saves; the mean hides them.
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(AppStateToggleApplied)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scan flow: a new entry with its photo at the head of a full history.
void AppStateInsertEntry(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteSettingsStore store(storeFile(dir));
    AppState appState(&store);
    appState.setHistory(makeHistory());
    QRandomGenerator random(7);
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<DiagnosisRecord> history = appState.history();
        history.prepend(makeRecord(random));
        history.removeLast(); // keeps the list at its stored size, as the cap does across restarts
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        appState.setHistory(history);
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(AppStateInsertEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every record new to the state: the first save of a list that was not loaded from parts.
void AppStateAssignAllNew(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteSettingsStore store(storeFile(dir));
    const QList<DiagnosisRecord> first = makeHistory();
    QList<DiagnosisRecord> second = first;
    for (DiagnosisRecord &record : second)
        record.id = QUuid::createUuid();
    bool useFirst = false;
    for (auto _ : state) {
        state.PauseTiming();
        AppState appState(&store);
        useFirst = !useFirst;
        state.ResumeTiming();
        appState.setHistory(useFirst ? first : second);
    }
}
BENCHMARK(AppStateAssignAllNew)->Unit(benchmark::kMillisecond)->UseRealTime();

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

// Start-up: opening the store and building the state from it, with the history in the store's
// own parts (0), as the one buffer another writer leaves (1), or as that buffer after the start
// that found it rewrote it (2). The floor, measured in turn with
// each load: opening the store, which reads every stored row into memory, and decoding the
// photos' Base64 with a table decoder. Also the load with every photo then decoded (as scrolling
// the whole history would). Medians of the interleaved runs.
// Target: the load at most 1.3 times the floor.
void AppStateLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<DiagnosisRecord> history = makeHistory();
    {
        SqliteSettingsStore store(storeFile(dir));
        if (state.range(0) >= 1) {
            store.setData(QStringLiteral("history"), QJsonDocument(recordsToJson(history)).toJson(QJsonDocument::Compact));
        } else {
            AppState appState(&store);
            appState.setHistory(history);
        }
    }
    if (state.range(0) == 2) {
        // One start that finds the value and rewrites it, as the farmer's first after an update.
        SqliteSettingsStore store(storeFile(dir));
        AppState appState(&store);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        store.waitForWrites();
        if (store.dataParts(QStringLiteral("history"))->size() == 1)
            state.SkipWithError("the history was not rewritten");
    }
    // The state rewrites a history found as one value into parts: each run starts from the file
    // as it was made.
    const QString made = dir.filePath(QStringLiteral("made.sqlite"));
    QFile::copy(storeFile(dir), made);
    const auto restore = [&dir, &made] {
        for (const QString &name : QDir(dir.path()).entryList({ QStringLiteral("settings.sqlite*") }))
            QFile::remove(dir.filePath(name));
        QFile::copy(made, storeFile(dir));
    };
    QList<QByteArray> photoTexts;
    for (const DiagnosisRecord &record : history)
        photoTexts.append(record.imageData->toBase64());
    constexpr double target = 1.3;
    QList<double> floorMs, loadMs, withPhotosMs;
    for (auto _ : state) {
        restore();
        QElapsedTimer timer;
        timer.start();
        {
            SqliteSettingsStore store(storeFile(dir));
            benchmark::DoNotOptimize(store.dataParts(QStringLiteral("history")));
            for (const QByteArray &text : std::as_const(photoTexts))
                benchmark::DoNotOptimize(PhotoData::decodeBase64(text));
            floorMs.append(double(timer.nsecsElapsed()) / 1e6);
        }
        restore();
        timer.restart();
        SqliteSettingsStore store(storeFile(dir));
        AppState appState(&store);
        loadMs.append(double(timer.nsecsElapsed()) / 1e6);
        const QList<DiagnosisRecord> loaded = appState.history();
        for (const DiagnosisRecord &record : loaded)
            benchmark::DoNotOptimize(record.imageData->size());
        withPhotosMs.append(double(timer.nsecsElapsed()) / 1e6);
        if (loaded.size() != entries)
            state.SkipWithError("history did not load");
        // Work the load left to a worker ends before the next run begins.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    const double floor = median(floorMs);
    const double ratio = floor > 0 ? median(loadMs) / floor : 0;
    state.counters["floor_ms"] = floor;
    state.counters["load_ms"] = median(loadMs);
    state.counters["ratio_to_floor"] = ratio;
    state.counters["target_ratio"] = target;
    state.counters["with_photos_ratio"] = floor > 0 ? median(withPhotosMs) / floor : 0;
    std::printf("history load (%s, %lld runs): median %.1f ms, floor %.1f ms, ratio %.2f (target <= %.1f: %s); "
                "with every photo decoded %.1f ms, ratio %.2f\n",
                state.range(0) == 0 ? "parts" : state.range(0) == 1 ? "one buffer" : "one buffer, next start", static_cast<long long>(loadMs.size()), median(loadMs), floor,
                ratio, target, ratio <= target ? "met" : "missed", median(withPhotosMs),
                floor > 0 ? median(withPhotosMs) / floor : 0);
}
BENCHMARK(AppStateLoad)->ArgName("form")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

// Another program writing 100 MB to the folder's disk and flushing it, started over whenever it
// is done, for as long as this lives.
class DiskFlood
{
public:
    explicit DiskFlood(const QTemporaryDir &dir)
        : m_target(dir.filePath(QStringLiteral("flood")))
    {
        start();
    }
    ~DiskFlood()
    {
        m_dd.kill();
        m_dd.waitForFinished();
    }
    void keepGoing()
    {
        if (m_dd.state() == QProcess::NotRunning || m_dd.waitForFinished(0))
            start();
    }

private:
    void start()
    {
        m_dd.start(QStringLiteral("dd"), { QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + m_target,
                                           QStringLiteral("bs=1M"), QStringLiteral("count=100"),
                                           QStringLiteral("conv=fsync") });
        m_dd.waitForStarted();
    }

    QString m_target;
    QProcess m_dd;
};

// "Marcar tratamiento aplicado" while the disk is flooded: the slowest save on the GUI thread,
// and the slowest commit behind it (what a save committed on the GUI thread would have cost).
void AppStateToggleAppliedOnFloodedDisk(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteSettingsStore store(storeFile(dir));
    AppState appState(&store);
    appState.setHistory(makeHistory());
    store.waitForWrites();
    const QUuid id = appState.history().at(entries / 2).id;
    DiskFlood flood(dir);
    bool applied = false;
    double slowest = 0;
    double slowestCommit = 0;
    for (auto _ : state) {
        flood.keepGoing();
        applied = !applied;
        QElapsedTimer timer;
        timer.start();
        appState.setApplied(id, applied);
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
        store.waitForWrites();
        slowestCommit = std::max(slowestCommit, timer.nsecsElapsed() / 1e6);
    }
    state.counters["slowest_gui_ms"] = slowest;
    state.counters["slowest_commit_ms"] = slowestCommit;
}
BENCHMARK(AppStateToggleAppliedOnFloodedDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, qsizetype(fraction * double(values.size()))));
}

// The floor of a save's way to the disk: one commit of a changed history entry (its photo as
// Base64, ~200 KB) in a bare WAL database with the store's page size, with the sync setting
// given, on the same disk.
double bareCommitMs(const QTemporaryDir &dir, const char *synchronous, int commits)
{
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("floor.sqlite")));
    QFile::remove(QString::fromLocal8Bit(path));
    QFile::remove(QString::fromLocal8Bit(path + "-wal"));
    sqlite3 *db = nullptr;
    sqlite3_open(path.constData(), &db);
    const QByteArray setup = "PRAGMA page_size = 16384; PRAGMA journal_mode = WAL; PRAGMA synchronous = "
            + QByteArray(synchronous) + "; CREATE TABLE parts (id INTEGER PRIMARY KEY, bytes BLOB)";
    sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr);
    const QByteArray entry(200 * 1024, 'e');
    QList<double> times;
    for (int i = 0; i < commits; ++i) {
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt *statement = nullptr;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO parts (id, bytes) VALUES (?1, ?2)", -1, &statement, nullptr);
        sqlite3_bind_int(statement, 1, i % 4);
        sqlite3_bind_blob(statement, 2, entry.constData(), int(entry.size()), SQLITE_STATIC);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    sqlite3_close(db);
    return percentile(times, 0.5);
}

// Whether a commit syncs its log (FULL) or leaves it to the next checkpoint (NORMAL): the cost
// of one commit of a changed history entry, on its own, with each setting.
void BareCommit(benchmark::State &state)
{
    QTemporaryDir dir;
    const char *synchronous = state.range(0) == 1 ? "FULL" : "NORMAL";
    for (auto _ : state)
        state.counters["median_commit_ms"] = bareCommitMs(dir, synchronous, 50);
}
BENCHMARK(BareCommit)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A burst of 200 history changes back to back (a new entry with its 150 KB photo, then its mark
// flipped, and so on) on a full history, on a quiet disk (0) and on a flooded one (1): the most
// values waiting at once, the time from each save's return to its being durable (median, p99,
// max, and p99 as a ratio to one bare FULL commit measured now on the same disk), and the
// GUI-thread cost of each save (median and slowest, and the median as a ratio to encoding one
// record, the least a save must do).
// Targets: waiting at most the number of keys; p99 to durable at most 200 ms; slowest GUI-thread
// cost at most 16 ms, flood or not.
void AppStateBurstToDurable(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteSettingsStore store(storeFile(dir));
    AppState appState(&store);
    appState.setHistory(makeHistory());
    store.waitForWrites();
    const double commitFloorMs = bareCommitMs(dir, "FULL", 20);
    QRandomGenerator random(11);
    const DiagnosisRecord sample = makeRecord(random);
    QList<double> encodeTimes;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer encodeTimer;
        encodeTimer.start();
        benchmark::DoNotOptimize(QJsonDocument(sample.toJson()).toJson(QJsonDocument::Compact));
        encodeTimes.append(double(encodeTimer.nsecsElapsed()) / 1e6);
    }
    const double encodeFloorMs = percentile(encodeTimes, 0.5);

    std::unique_ptr<DiskFlood> flood;
    if (state.range(0) == 1)
        flood = std::make_unique<DiskFlood>(dir);

    // When each change became durable, by change number; filled on the writer thread.
    std::mutex durableMutex;
    QList<std::pair<quint64, qint64>> durableAt;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&store, &SqliteSettingsStore::madeDurable, &store, [&](quint64 change) {
        const std::lock_guard lock(durableMutex);
        durableAt.append({ change, clock.nsecsElapsed() });
    }, Qt::DirectConnection);

    QList<double> toDurable, guiCost;
    qsizetype mostWaiting = 0;
    for (auto _ : state) {
        QList<std::pair<quint64, qint64>> returnedAt;
        for (int i = 0; i < 200; ++i) {
            if (flood)
                flood->keepGoing();
            const qint64 before = clock.nsecsElapsed();
            if (i % 2 == 0) {
                QList<DiagnosisRecord> history = appState.history();
                history.prepend(makeRecord(random));
                history.removeLast();
                const qint64 made = clock.nsecsElapsed();
                appState.setHistory(history);
                returnedAt.append({ store.lastChange(), clock.nsecsElapsed() });
                guiCost.append(double(returnedAt.constLast().second - made) / 1e6);
            } else {
                appState.setApplied(appState.history().constFirst().id, true);
                returnedAt.append({ store.lastChange(), clock.nsecsElapsed() });
                guiCost.append(double(returnedAt.constLast().second - before) / 1e6);
            }
            mostWaiting = std::max(mostWaiting, store.waitingValues());
        }
        store.waitForWrites();
        const std::lock_guard lock(durableMutex);
        for (const auto &[change, returned] : std::as_const(returnedAt)) {
            const auto durable = std::find_if(durableAt.cbegin(), durableAt.cend(),
                                              [change = change](const auto &entry) { return entry.first >= change; });
            if (durable != durableAt.cend())
                toDurable.append(double(durable->second - returned) / 1e6);
        }
    }
    const double p99 = percentile(toDurable, 0.99);
    state.counters["waiting_max"] = double(mostWaiting);
    state.counters["keys"] = double(QStringList { "history" }.size());
    state.counters["durable_median_ms"] = percentile(toDurable, 0.5);
    state.counters["durable_p99_ms"] = p99;
    state.counters["durable_max_ms"] = percentile(toDurable, 1.0);
    state.counters["durable_p99_target_ms"] = 200;
    state.counters["bare_commit_ms"] = commitFloorMs;
    state.counters["durable_p99_to_bare_commit"] = commitFloorMs > 0 ? p99 / commitFloorMs : 0;
    state.counters["gui_median_ms"] = percentile(guiCost, 0.5);
    state.counters["gui_slowest_ms"] = percentile(guiCost, 1.0);
    state.counters["gui_slowest_target_ms"] = 16;
    state.counters["gui_median_to_encode_one"] = encodeFloorMs > 0 ? percentile(guiCost, 0.5) / encodeFloorMs : 0;
}
BENCHMARK(AppStateBurstToDurable)->ArgName("flood")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Opening a 10 MB file whose pages were mixed up by a disk that dropped flushes: the time, as
// a ratio to opening the same file whole; and opening the file on which the open once looped.
// Target: at most 2 s each.
void OpenDamagedFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString healthy = dir.filePath(QStringLiteral("healthy.sqlite"));
    {
        SqliteSettingsStore store(healthy);
        AppState appState(&store);
        QList<DiagnosisRecord> history = makeHistory();
        history = history.first(50);
        appState.setHistory(history);
    }
    QFile file(healthy);
    file.open(QIODevice::ReadOnly);
    const QByteArray whole = file.readAll();
    file.close();
    // Pages of one version written over those of another, as a disk that kept some writes
    // and dropped others leaves them.
    constexpr qsizetype page = 16384;
    QByteArray damaged = whole;
    QRandomGenerator random(5);
    const qsizetype pages = damaged.size() / page;
    for (int i = 0; i < 24; ++i) {
        const qsizetype from = 1 + random.bounded(int(pages - 1));
        const qsizetype to = 1 + random.bounded(int(pages - 1));
        std::copy_n(whole.constData() + from * page, page, damaged.data() + to * page);
    }
    bool setAside = false;
    const auto openMs = [&dir, &setAside](const QByteArray &bytes) {
        const QString path = dir.filePath(QStringLiteral("open.sqlite"));
        for (const QString &name : QDir(dir.path()).entryList({ QStringLiteral("open.sqlite*") }))
            QFile::remove(dir.filePath(name));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        QElapsedTimer timer;
        timer.start();
        SqliteSettingsStore store(path);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(store.contains(QStringLiteral("history")));
        setAside = !store.setAsidePath().isEmpty();
        return ms;
    };
    QFile fixture(QStringLiteral(DROPPED_FLUSHES_FIXTURE));
    fixture.open(QIODevice::ReadOnly);
    const QByteArray looping = fixture.readAll();
    double floorMs = 0;
    double damagedMs = 0;
    double fixtureMs = 0;
    bool fixtureSetAside = false;
    for (auto _ : state) {
        floorMs = openMs(whole);
        fixtureMs = openMs(looping);
        fixtureSetAside = setAside;
        damagedMs = openMs(damaged);
    }
    state.counters["fixture_open_ms"] = fixtureMs;
    state.counters["fixture_set_aside"] = fixtureSetAside ? 1 : 0;
    // 1 when the damage was found and the file moved aside, as it must be.
    state.counters["set_aside"] = setAside ? 1 : 0;
    state.counters["file_mb"] = double(whole.size()) / 1e6;
    state.counters["whole_open_ms"] = floorMs;
    state.counters["damaged_open_ms"] = damagedMs;
    state.counters["ratio_to_whole"] = floorMs > 0 ? damagedMs / floorMs : 0;
    state.counters["target_ms"] = 2000;
}
BENCHMARK(OpenDamagedFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The first save after starting from a history kept as one value (as a foreign writer leaves
// it): with the load's worker done encoding its records (1), and straight after the load (0).
void FirstSaveOfOneValueHistory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray oneValue = QJsonDocument(recordsToJson(makeHistory())).toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<SqliteSettingsStore>(storeFile(dir));
        store->setData(QStringLiteral("history"), oneValue);
        AppState appState(store.get());
        if (state.range(0) == 1) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        const QUuid id = appState.history().first().id;
        state.ResumeTiming();
        appState.setApplied(id, true);
        state.PauseTiming();
        store.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstSaveOfOneValueHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // The state hands work done on a worker back through the application's event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
