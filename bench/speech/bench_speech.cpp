// Speech as a screen meets it, on the real engine (speech-dispatcher with espeak-ng; run under
// scripts/test-env for a sound server): how soon a new screen's first sentence sounds, and how
// long the user interface's thread is held by making and dropping a speech service.
//
// The floor is the same sentence on a service that has spoken before: nothing left to set up.
// The "OwnEngine" case is a service with an engine of its own, as every screen once had.

#include "audiocapture.h"
#include "audiosession.h"
#include "permissions.h"
#include "speechrecognizer.h"
#include "speechservice.h"
#include "speechsynthesizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString hola = QStringLiteral("Hola.");
const QString locale = QStringLiteral("es-GQ");

class NoPermissions final : public Permissions
{
public:
    [[nodiscard]] Status status(Resource) const override { return Status::Denied; }
    void request(Resource) override {}
};

NoPermissions permissions;

std::shared_ptr<SpeechEngine> &sharedEngine()
{
    static std::shared_ptr<SpeechEngine> engine = [] {
        auto connecting = std::make_shared<SpeechEngine>();
        connecting->connect();
        return connecting;
    }();
    return engine;
}

// Milliseconds from speak() to the engine starting the utterance and to its end.
struct Timing
{
    double started = -1;
    double ended = -1;
};

// Runs the event loop until the service's utterance has ended; negative times on a timeout.
Timing speakAndWait(SpeechService &service, SpeechSynthesizer &synthesizer)
{
    QEventLoop loop;
    QElapsedTimer clock;
    Timing timing;
    const auto started = QObject::connect(&synthesizer, &SpeechSynthesizer::started, &loop,
                                          [&] { timing.started = double(clock.nsecsElapsed()) / 1e6; });
    const auto ended = QObject::connect(&service, &SpeechService::speakingChanged, &loop, [&] {
        if (service.speaking())
            return;
        timing.ended = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    clock.start();
    service.speak(hola, 0.5, locale);
    loop.exec();
    QObject::disconnect(started);
    QObject::disconnect(ended);
    return timing;
}

std::unique_ptr<SpeechService> makeService(std::shared_ptr<SpeechEngine> engine, SpeechSynthesizer *&synthesizer)
{
    auto own = std::make_unique<QtSpeechSynthesizer>(std::move(engine));
    synthesizer = own.get();
    return std::make_unique<SpeechService>(&permissions, std::move(own),
                                           std::make_unique<PocketSphinxRecognizerFactory>(),
                                           std::make_unique<QtAudioCapture>(), std::make_unique<AudioSession>());
}

bool waitUntilReady(const SpeechEngine &engine)
{
    QElapsedTimer clock;
    clock.start();
    while (!engine.isReady() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return engine.isReady();
}

// The floor's mean times, measured first in the same run.
Timing floorTiming;

// Sums of the runs of one case, reported as means and as ratios to the floor.
struct Runs
{
    Timing total { 0, 0 };
    int count = 0;

    bool add(const Timing &timing)
    {
        if (timing.started < 0 || timing.ended < 0)
            return false;
        total.started += timing.started;
        total.ended += timing.ended;
        ++count;
        return true;
    }
    [[nodiscard]] Timing mean() const { return { total.started / count, total.ended / count }; }
    void report(benchmark::State &state) const
    {
        const Timing m = mean();
        state.counters["started_ms"] = m.started;
        state.counters["ended_ms"] = m.ended;
        if (floorTiming.ended > 0) {
            state.counters["started_x_floor"] = m.started / floorTiming.started;
            state.counters["ended_x_floor"] = m.ended / floorTiming.ended;
        }
    }
};

void FirstSoundFloor(benchmark::State &state)
{
    if (!waitUntilReady(*sharedEngine()))
        return state.SkipWithError("the speech engine did not connect");
    SpeechSynthesizer *synthesizer = nullptr;
    const auto service = makeService(sharedEngine(), synthesizer);
    speakAndWait(*service, *synthesizer); // the service's first sentence is not the floor
    Runs runs;
    for (auto _ : state) {
        if (!runs.add(speakAndWait(*service, *synthesizer)))
            return state.SkipWithError("the sentence did not end");
    }
    floorTiming = runs.mean();
    runs.report(state);
}
BENCHMARK(FirstSoundFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A screen opening now: a new service over the process's warm engine.
void FirstSoundNewService(benchmark::State &state)
{
    if (!waitUntilReady(*sharedEngine()))
        return state.SkipWithError("the speech engine did not connect");
    Runs runs;
    for (auto _ : state) {
        SpeechSynthesizer *synthesizer = nullptr;
        const auto service = makeService(sharedEngine(), synthesizer);
        if (!runs.add(speakAndWait(*service, *synthesizer)))
            return state.SkipWithError("the sentence did not end");
    }
    runs.report(state);
}
BENCHMARK(FirstSoundNewService)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A new service with an engine of its own, connecting as it is made.
void FirstSoundOwnEngine(benchmark::State &state)
{
    Runs runs;
    for (auto _ : state) {
        SpeechSynthesizer *synthesizer = nullptr;
        const auto service = makeService(std::make_shared<SpeechEngine>(), synthesizer);
        if (!runs.add(speakAndWait(*service, *synthesizer)))
            return state.SkipWithError("the sentence did not end");
    }
    runs.report(state);
}
BENCHMARK(FirstSoundOwnEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The user interface's thread making a screen's speech service and dropping it again.
void CreateAndDestroyService(benchmark::State &state)
{
    if (!waitUntilReady(*sharedEngine()))
        return state.SkipWithError("the speech engine did not connect");
    for (auto _ : state) {
        SpeechSynthesizer *synthesizer = nullptr;
        benchmark::DoNotOptimize(makeService(sharedEngine(), synthesizer));
    }
}
BENCHMARK(CreateAndDestroyService)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Dropping a dictation whose model is still loading, as a screen closed mid-start does.
void DestroyRecognitionWhileModelLoads(benchmark::State &state)
{
    PocketSphinxRecognizerFactory factory;
    const auto recognizer = factory.recognizer(QStringLiteral("en-US"));
    for (auto _ : state) {
        auto task = recognizer->recognitionTask(std::make_shared<SpeechRecognitionRequest>());
        benchmark::DoNotOptimize(task.get());
        task.reset();
    }
}
BENCHMARK(DestroyRecognitionWhileModelLoads)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(5);

// The user interface's thread asking a screen's first sentence of the process, the engine still
// connecting: the voice is looked up later, on the engine's side.
void SpeakCallOnConnectingEngine(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        SpeechSynthesizer *synthesizer = nullptr;
        auto service = makeService(std::make_shared<SpeechEngine>(), synthesizer);
        state.ResumeTiming();
        service->speak(hola, 0.5, locale);
        state.PauseTiming();
        service.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SpeakCallOnConnectingEngine)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3);

// Quitting with the engine connected and idle.
void QuitConnectedEngine(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<SpeechEngine>();
        engine->connect();
        if (!waitUntilReady(*engine))
            return state.SkipWithError("the speech engine did not connect");
        state.ResumeTiming();
        engine.reset();
    }
}
BENCHMARK(QuitConnectedEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Quitting just after start, while the engine is still connecting.
void QuitWhileEngineConnects(benchmark::State &state)
{
    for (auto _ : state) {
        auto engine = std::make_unique<SpeechEngine>();
        engine->connect();
        engine.reset();
    }
}
BENCHMARK(QuitWhileEngineConnects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Warmed at start, as the app does, while the benchmarks are set up.
    sharedEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedEngine().reset();
    return 0;
}
