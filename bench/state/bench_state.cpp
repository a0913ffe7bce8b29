// Main-thread cost of saving and loading a full history: 100 entries, each with a 150 KB photo,
// also while another program floods the same disk with writes it flushes.
// The "Plain" cases are the straightforward way (encode the whole list with QJsonDocument, write
// one buffer); the "AppState" cases are what the app does.

#include "appstate.h"
#include "sqlitesettingsstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThreadPool>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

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

// Start-up: opening the store and building the state from it.
void AppStateLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        SqliteSettingsStore store(storeFile(dir));
        AppState appState(&store);
        appState.setHistory(makeHistory());
    }
    // The floor: opening the store, which reads every stored byte into memory, without decoding.
    double floorNs = 0;
    double totalNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SqliteSettingsStore store(storeFile(dir));
        benchmark::DoNotOptimize(store.dataParts(QStringLiteral("history")));
        floorNs += double(timer.nsecsElapsed());
        AppState appState(&store);
        totalNs += double(timer.nsecsElapsed());
        if (appState.history().size() != entries)
            state.SkipWithError("history did not load");
        benchmark::DoNotOptimize(appState.history());
    }
    state.counters["floor_ms"] = floorNs / 1e6 / double(state.iterations());
    state.counters["ratio_to_floor"] = floorNs > 0 ? totalNs / floorNs : 0;
}
BENCHMARK(AppStateLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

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
