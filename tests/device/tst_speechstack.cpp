// The speech service on the real stack: speech-dispatcher with espeak-ng playing into the sound
// server, PocketSphinx recognising recorded speech. Needs the sound server scripts/test-env starts.

#include "permissions.h"
#include "records.h"
#include "speechservice.h"

#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

using Resource = Permissions::Resource;
using Status = Permissions::Status;

namespace {

const QString recordedUtterance = QStringLiteral(BROTELA_POCKETSPHINX_DATADIR "/test/data/goforward.raw");

// Grants everything, later, as a prompt would.
class GrantingPermissions final : public Permissions
{
public:
    [[nodiscard]] Status status(Resource) const override { return Status::AuthorizedWhenInUse; }
    void request(Resource resource) override
    {
        QMetaObject::invokeMethod(this, [this, resource] { emit answered(resource, status(resource)); },
                                  Qt::QueuedConnection);
    }
};

// A microphone that hears a recording: it hands the file to the tap from its own thread.
class RecordingPlayback final : public AudioCapture
{
public:
    explicit RecordingPlayback(QByteArray pcm)
        : m_pcm(std::move(pcm))
    {
    }
    ~RecordingPlayback() override { stop(); }

    [[nodiscard]] QAudioFormat format() const override { return SpeechRecognitionRequest::audioFormat(); }
    void installTap(int bufferFrames, const QAudioFormat &format, Tap tap) override
    {
        m_bufferBytes = format.bytesForFrames(bufferFrames);
        m_tap = std::move(tap);
    }
    void removeTap() override { m_tap = {}; }
    void prepare() override { }
    void start() override
    {
        m_stopped = false;
        m_running = true;
        m_thread = std::thread([this] {
            for (qsizetype at = 0; at < m_pcm.size() && !m_stopped; at += m_bufferBytes)
                m_tap(m_pcm.mid(at, m_bufferBytes));
        });
    }
    void stop() override
    {
        m_stopped = true;
        if (m_thread.joinable())
            m_thread.join();
        m_running = false;
    }
    [[nodiscard]] bool isRunning() const override { return m_running; }

private:
    QByteArray m_pcm;
    qsizetype m_bufferBytes = 0;
    Tap m_tap;
    std::thread m_thread;
    std::atomic<bool> m_stopped = false;
    bool m_running = false;
};

// A microphone that cannot be opened.
class DeadMicrophone final : public AudioCapture
{
public:
    [[nodiscard]] QAudioFormat format() const override { return SpeechRecognitionRequest::audioFormat(); }
    void installTap(int, const QAudioFormat &, Tap) override { }
    void removeTap() override { }
    void prepare() override { }
    void start() override { throw AudioCaptureError("no input"); }
    void stop() override { }
    [[nodiscard]] bool isRunning() const override { return false; }
};

QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Records what the sink plays, as 16 kHz mono samples.
class SinkRecorder
{
public:
    bool start()
    {
        // The sink this shell's players use: its own when scripts/test-env gave it one.
        QString sink = qEnvironmentVariable("PULSE_SINK");
        if (sink.isEmpty())
            sink = pactl({ QStringLiteral("get-default-sink") });
        if (sink.isEmpty())
            return false;
        m_process.start(QStringLiteral("parec"),
                        { QStringLiteral("--device=") + sink + QStringLiteral(".monitor"), QStringLiteral("--rate=16000"),
                          QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"), QStringLiteral("--raw") });
        return m_process.waitForStarted(10000);
    }
    ~SinkRecorder()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Seconds of audio recorded and not yet taken.
    [[nodiscard]] double seconds()
    {
        collect();
        return double(m_audio.size()) / (16000 * 2);
    }
    [[nodiscard]] const QByteArray &audio()
    {
        collect();
        return m_audio;
    }
    QByteArray take()
    {
        collect();
        return std::exchange(m_audio, {});
    }

private:
    // Moves what the recorder has written so far into m_audio.
    void collect() { m_audio.append(m_process.readAllStandardOutput()); }

    QProcess m_process;
    QByteArray m_audio;
};

// Seconds of 20 ms windows louder than a whisper (RMS above 1.5 % of full scale).
double loudSeconds(const QByteArray &pcm)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    constexpr qsizetype window = 320;
    int loud = 0;
    for (qsizetype start = 0; start + window <= count; start += window) {
        double energy = 0;
        for (qsizetype i = start; i < start + window; ++i)
            energy += double(samples[i]) * samples[i];
        if (std::sqrt(energy / window) > 0.015 * 32768)
            ++loud;
    }
    return loud * 0.02;
}

} // namespace

class TestSpeechStack : public QObject
{
    Q_OBJECT

private:
    GrantingPermissions m_permissions;
    // The process's engine, as the app has it: connecting from the start of the suite.
    std::shared_ptr<SpeechEngine> m_engine = [] {
        auto engine = std::make_shared<SpeechEngine>();
        engine->connect();
        return engine;
    }();

    // Speaks the text with the real engine and measures how long the sink was loud meanwhile.
    // A cold engine is asked for its voice before it knows any, as on a screen opened at start.
    void measureSpeech(const QString &text, double rate, const QString &locale, double &loud, bool coldEngine = false)
    {
        SinkRecorder recorder;
        QVERIFY2(recorder.start(), "no sound server: source scripts/test-env first");
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seconds() >= 0.3, 10000);
        QCOMPARE(loudSeconds(recorder.take()), 0.0); // nothing else plays on the sink

        const auto engine = coldEngine ? std::make_shared<SpeechEngine>() : m_engine;
        SpeechService service(&m_permissions, engine);
        service.speak(text, rate, locale);
        QVERIFY(service.speaking());
        QTRY_VERIFY_WITH_TIMEOUT(!service.speaking(), 60000);
        // The monitor trails the playback a little: keep recording past the end.
        QByteArray during = recorder.take();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seconds() >= 0.5, 10000);
        during.append(recorder.take());
        loud = loudSeconds(during);
    }

private slots:

    void sentenceSoundsOnTheSink_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("es-GQ") << "es-GQ" << "Buenos días. Su cacao tiene la mazorca negra: retire los frutos enfermos.";
        QTest::newRow("zh-CN") << "zh-CN" << "您好。您的可可果荚发黑了，请摘除生病的果实。";
    }

    void sentenceSoundsOnTheSink()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        double loud = 0;
        measureSpeech(text, 0.5, locale, loud, true);
        if (QTest::currentTestFailed())
            return;
        qInfo("loud for %.2f s", loud);
        QVERIFY2(loud >= 1.0, "the sentence takes well over a second to say");
        // Each sentence takes about four seconds to read; a voice that does not know the script
        // spells it out sign by sign, for three times as long.
        QVERIFY2(loud < 8.0, "read by a voice of its language, not spelled out");
    }

    void fasterRateSpeaksShorter()
    {
        const QString text = QStringLiteral("Aplique caldo bordelés cada siete días durante la lluvia.");
        double slow = 0;
        double fast = 0;
        measureSpeech(text, 0.25, QStringLiteral("es-GQ"), slow);
        if (QTest::currentTestFailed())
            return;
        measureSpeech(text, 0.75, QStringLiteral("es-GQ"), fast);
        if (QTest::currentTestFailed())
            return;
        qInfo("rate 0.25: %.2f s, rate 0.75: %.2f s", slow, fast);
        QVERIFY(fast > 0);
        QVERIFY(fast < slow * 0.8);
    }

    // The service asks for the locale, then its language; one of the two must give a voice
    // that speaks the app language. Qt files espeak-ng's Mandarin under no locale, so Chinese
    // gets it by name.
    void voiceForEveryAppLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("voiceName");
        for (const AppLanguage &language : AppLanguage::all()) {
            const bool chinese = QLocale(language.locale).language() == QLocale::Chinese;
            QTest::newRow(qPrintable(language.locale))
                << language.locale << (chinese ? QStringLiteral("Chinese (Mandarin, latin as Pinyin)") : QString());
        }
    }

    void voiceForEveryAppLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, voiceName);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->isReady(), 30000);
        const QtSpeechSynthesizer synthesizer(m_engine);
        std::optional<SpeechVoice> voice = synthesizer.voice(locale);
        if (!voice)
            voice = synthesizer.voice(locale.left(2));
        QVERIFY(voice.has_value());
        QCOMPARE(voice->name, voiceName);
        QCOMPARE(voice->locale.language(), voiceName.isEmpty() ? QLocale(locale).language() : QLocale::C);
    }

    void speechEndsWhenCutOff_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("loudAfterwards");
        QTest::newRow("stopSpeaking") << "stop" << 0.0;
        QTest::newRow("pause") << "pause" << 0.0;
        QTest::newRow("a short text spoken instead") << "speak" << 1.2;
        QTest::newRow("another screen speaks") << "other" << 1.2;
        QTest::newRow("the screen goes away") << "gone" << 0.0;
    }

    // Whatever ends a long explanation silences it: the sink stays quiet (or carries only the new
    // short text) where the explanation would have gone on for seconds.
    void speechEndsWhenCutOff()
    {
        QFETCH(QString, how);
        QFETCH(double, loudAfterwards);
        SinkRecorder recorder;
        QVERIFY2(recorder.start(), "no sound server: source scripts/test-env first");
        auto service = std::make_unique<SpeechService>(&m_permissions, m_engine);
        SpeechService other(&m_permissions, m_engine);
        service->speak(QStringLiteral("Retire las mazorcas enfermas y entiérrelas lejos del cacaotal. Pode las ramas "
                                     "para que entre el sol y el aire. Repita la aplicación a los siete días."),
                      0.5, QStringLiteral("es-GQ"));
        QTRY_VERIFY_WITH_TIMEOUT(loudSeconds(recorder.audio()) >= 0.5, 30000);

        if (how == QLatin1String("stop"))
            service->stopSpeaking();
        else if (how == QLatin1String("pause"))
            service->pause();
        else if (how == QLatin1String("speak"))
            service->speak(QStringLiteral("Sí, ahora."), 0.5, QStringLiteral("es-GQ"));
        else if (how == QLatin1String("other"))
            other.speak(QStringLiteral("Sí, ahora."), 0.5, QStringLiteral("es-GQ"));
        else
            service.reset();
        // Let what was already on its way through the sound server drain.
        recorder.take();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seconds() >= 0.3, 10000);
        recorder.take();

        QTRY_VERIFY_WITH_TIMEOUT(recorder.seconds() >= 3.0, 20000);
        const double loud = loudSeconds(recorder.take());
        qInfo("loud for %.2f s after %s", loud, qPrintable(how));
        QVERIFY(loud <= loudAfterwards);
        if (how == QLatin1String("speak") || how == QLatin1String("other"))
            QVERIFY2(loud > 0, "the new text is heard");
        if (how == QLatin1String("other")) {
            // The engine speaks one text at a time: the screen that was cut off is told so.
            QTRY_VERIFY(!service->speaking());
            QTRY_VERIFY(!other.speaking());
        }
    }

    void recogniserPerLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("recognised");
        QTest::newRow("en-GB") << "en-GB" << true;
        QTest::newRow("en-US") << "en-US" << true;
        QTest::newRow("en") << "en" << true;
        QTest::newRow("es-GQ") << "es-GQ" << false;
        QTest::newRow("fr-GA") << "fr-GA" << false;
        QTest::newRow("zh-CN") << "zh-CN" << false;
    }

    void recogniserPerLocale()
    {
        QFETCH(QString, locale);
        QFETCH(bool, recognised);
        PocketSphinxRecognizerFactory factory;
        QCOMPARE(factory.recognizer(locale) != nullptr, recognised);
    }

    void recordedUtteranceBecomesTranscript()
    {
        QFile file(recordedUtterance);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(recordedUtterance));
        SpeechService service(&m_permissions, std::make_unique<QtSpeechSynthesizer>(m_engine),
                              std::make_unique<PocketSphinxRecognizerFactory>(),
                              std::make_unique<RecordingPlayback>(file.readAll()), std::make_unique<AudioSession>());
        QStringList transcripts;
        connect(&service, &SpeechService::transcriptChanged, this, [&] { transcripts.append(service.transcript()); });

        service.startListening(QStringLiteral("en-GB"));
        QTRY_VERIFY(service.listening());
        QTRY_VERIFY_WITH_TIMEOUT(!service.listening(), 30000);

        QCOMPARE(service.transcript(), QStringLiteral("go forward ten meters"));
        // Cleared at the start, then partial texts while the audio flowed, then the final one.
        QCOMPARE(transcripts.first(), QString());
        QVERIFY2(transcripts.size() > 3, qPrintable(transcripts.join(QLatin1Char('|'))));
    }

    // PocketSphinx lives in a module opened on the first dictation. One that cannot be opened
    // ends the task with its Spanish reason and the session with it, hearing nothing else.
    void dictationWithoutItsModule_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/libbrotela_sphinx.so");
        QTest::newRow("a library without the entry") << QStringLiteral("libm.so.6");
    }

    void dictationWithoutItsModule()
    {
        QFETCH(QString, module);
        QFile file(recordedUtterance);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(recordedUtterance));
        const QByteArray audio = file.readAll();
        PocketSphinxModel model = PocketSphinxModel::usEnglish();
        model.module = module;

        PocketSphinxRecognizerFactory factory(model);
        auto request = std::make_shared<SpeechRecognitionRequest>();
        const auto task = factory.recognizer(QStringLiteral("en-US"))->recognitionTask(request);
        QSignalSpy results(task.get(), &SpeechRecognitionTask::result);
        QSignalSpy failures(task.get(), &SpeechRecognitionTask::failed);
        request->append(audio);
        request->endAudio();
        QTRY_COMPARE(failures.count(), 1);
        QCOMPARE(failures.first().first().toString(), PocketSphinxRecognizerFactory::moduleMissingReason());
        QCOMPARE(results.count(), 0);

        SpeechService service(&m_permissions, std::make_unique<QtSpeechSynthesizer>(m_engine),
                              std::make_unique<PocketSphinxRecognizerFactory>(model),
                              std::make_unique<RecordingPlayback>(audio), std::make_unique<AudioSession>());
        service.startListening(QStringLiteral("en-GB"));
        QTRY_VERIFY(service.listening());
        QTRY_VERIFY_WITH_TIMEOUT(!service.listening(), 10000);
        QCOMPARE(service.transcript(), QString());
    }

    // Dictations dropped while their model loads finish on their own without spoiling the next.
    void droppedDictationsLeaveTheNextWorking()
    {
        QFile file(recordedUtterance);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(recordedUtterance));
        const QByteArray audio = file.readAll();
        PocketSphinxRecognizerFactory factory;
        const auto recognizer = factory.recognizer(QStringLiteral("en-US"));
        for (int i = 0; i < 3; ++i)
            recognizer->recognitionTask(std::make_shared<SpeechRecognitionRequest>()).reset();

        auto request = std::make_shared<SpeechRecognitionRequest>();
        const auto task = recognizer->recognitionTask(request);
        QSignalSpy results(task.get(), &SpeechRecognitionTask::result);
        QSignalSpy failures(task.get(), &SpeechRecognitionTask::failed);
        request->append(audio);
        request->endAudio();
        QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty() && results.last().at(1).toBool(), 30000);
        QCOMPARE(results.last().at(0).toString(), QStringLiteral("go forward ten meters"));
        QCOMPARE(failures.count(), 0);
    }

    // The failed start is carried past; the recogniser, hearing nothing at all, ends the session.
    void deadMicrophoneEndsSession()
    {
        SpeechService service(&m_permissions, std::make_unique<QtSpeechSynthesizer>(m_engine),
                              std::make_unique<PocketSphinxRecognizerFactory>(PocketSphinxModel::usEnglish(),
                                                                              std::chrono::milliseconds(300)),
                              std::make_unique<DeadMicrophone>(), std::make_unique<AudioSession>());
        service.startListening(QStringLiteral("en-GB"));
        QTRY_VERIFY(service.listening());
        QTRY_VERIFY_WITH_TIMEOUT(!service.listening(), 10000);
        QCOMPARE(service.transcript(), QString());
    }

    void utterancePlayedIntoTheMicrophone()
    {
        const QString source = qEnvironmentVariable("PULSE_SOURCE");
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        const auto microphone = std::find_if(inputs.cbegin(), inputs.cend(),
                                             [&](const QAudioDevice &device) { return device.id() == source.toUtf8(); });
        if (source.isEmpty() || microphone == inputs.cend())
            QSKIP("needs the microphone of scripts/test-env, which hears its own sink");
        SpeechService service(&m_permissions, std::make_unique<QtSpeechSynthesizer>(m_engine),
                              std::make_unique<PocketSphinxRecognizerFactory>(),
                              std::make_unique<QtAudioCapture>(*microphone), std::make_unique<AudioSession>());
        service.startListening(QStringLiteral("en-US"));
        QTRY_VERIFY_WITH_TIMEOUT(service.listening(), 10000);

        QProcess player;
        player.start(QStringLiteral("paplay"), { QStringLiteral("--raw"), QStringLiteral("--rate=16000"),
                                                 QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                                                 recordedUtterance });
        QVERIFY(player.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!service.listening(), 60000);
        player.waitForFinished(10000);

        QCOMPARE(service.transcript(), QStringLiteral("go forward ten meters"));
    }
};

QTEST_GUILESS_MAIN(TestSpeechStack)
#include "tst_speechstack.moc"
