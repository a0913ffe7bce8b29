// How long the GUI thread stands still while one photo goes from the library to a stored
// diagnosis: the scan screen's road (pick, decode upright, crop, upload, history copy) against a
// loopback backend, with a 1 ms heartbeat on the GUI thread recording its longest gap, and how
// long "Analizar" takes to put the request's first bytes on the wire. The
// floor, measured in the same run, is the same photo work done on the GUI thread in one go;
// the frame budget of a 60 Hz screen is the other yardstick.

#include "appstate.h"
#include "clientfixture.h"
#include "photoroad.h"
#include "scanviewmodel.h"
#include "testjpeg.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double frameBudgetMs = 1000.0 / 60;

// The photograph at a phone camera's 4032 x 3024, as its JPEG file.
QByteArray cameraJpeg()
{
    const QImage source(QStringLiteral(BROTELA_BENCH_PHOTO));
    return encodeJpeg(source.scaled(4032, 3024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 92);
}

struct Road
{
    Road()
    {
        const QByteArray jpeg = cameraJpeg();
        QFile file(dir.filePath(QStringLiteral("photo.jpg")));
        valid = !jpeg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
        photo = QUrl::fromLocalFile(file.fileName());
        client.server.setReply({ 200, R"({"success":true,"data":{"crop_detected":"Cacao"}})" });
    }

    QTemporaryDir dir;
    QUrl photo;
    bool valid = false;
    ClientFixture client;
};

Road &road()
{
    static Road instance;
    return instance;
}

// Spins the GUI thread's loop until done, returning the longest gap between heartbeats in ms.
template<typename Done>
double longestStall(Done done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    heartbeat.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(std::max(longest, clock.nsecsElapsed() - last)) / 1e6;
}

void scanRoadGuiStall(benchmark::State &state)
{
    if (!road().valid || !road().client.listening) {
        state.SkipWithError("no photograph or no loopback server");
        return;
    }
    MemorySettingsStore store;
    AppState appState(&store);
    double worst = 0;
    double slowestSend = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        ScanViewModel model;
        model.setState(&appState);
        model.setPickerItem(road().photo);
        const double picking = longestStall([&] { return model.hasCaptured(); });
        // From "Analizar" to the request's first bytes at the server: the photo is ready by then.
        QElapsedTimer sending;
        qint64 firstBytes = -1;
        const QMetaObject::Connection arrival = QObject::connect(&road().client.server, &RawHttpServer::bytesReceived, [&] {
            if (firstBytes < 0)
                firstBytes = sending.nsecsElapsed();
        });
        sending.start();
        model.analyze();
        const double analysing = longestStall([&] { return model.hasResult() || !model.error().isEmpty(); });
        QObject::disconnect(arrival);
        worst = std::max({ worst, picking, analysing });
        slowestSend = std::max(slowestSend, double(firstBytes) / 1e6);
        // The iteration's time is the whole road, the picker's choice to the result.
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["longest_stall_ms"] = worst;
    state.counters["analyze_to_first_byte_ms"] = slowestSend;
}

void sameWorkOnGuiThread(benchmark::State &state)
{
    QFile file(road().photo.toLocalFile());
    const QByteArray jpeg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PhotoRoad::fromEncoded(jpeg).upload.constData());
    }
}

BENCHMARK(scanRoadGuiStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(sameWorkOnGuiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints each run and, at the end, the stall against the floor and the frame budget.
class Report : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_name.function_name == "scanRoadGuiStall" && run.counters.count("longest_stall_ms")) {
                m_stall = run.counters.at("longest_stall_ms");
                m_send = run.counters.at("analyze_to_first_byte_ms");
            }
            if (run.run_name.function_name == "sameWorkOnGuiThread")
                m_floor = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (m_stall > 0 && m_floor > 0)
            std::printf("longest GUI stall %.1f ms = %.3f of the same work on the GUI thread (%.1f ms), "
                        "%.2f of a 60 Hz frame; \"Analizar\" to the first byte on the wire %.1f ms\n",
                        m_stall, m_stall / m_floor, m_floor, m_stall / frameBudgetMs, m_send);
    }

private:
    double m_stall = 0;
    double m_floor = 0;
    double m_send = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Report report;
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
