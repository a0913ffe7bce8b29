// SpeechService against fakes of the speech engine, recogniser, microphone, audio session and
// permissions; every fake answers later, from the event loop, as the real ones do. Also the real
// engine's choice of voice among the voices it lists.

#include "fakespeech.h"
#include "permissions.h"
#include "speechservice.h"

#include <QMap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Resource = Permissions::Resource;
using Status = Permissions::Status;

namespace {

// Lets every event already posted run, including those the handlers post in turn.
void settle()
{
    // Each round spins the event loop until its own zero-length timer has fired. Several rounds
    // are needed because a handler run in one may post an event that is delivered in the next.
    for (int round = 0; round < 3; ++round) {
        bool reached = false;
        QTimer::singleShot(0, [&] { reached = true; });
        QTRY_VERIFY(reached);
    }
}

// Takes a number of samples, not bytes, at two bytes each: samples(1024, 1) is 2048 bytes, every
// one holding 1. Different values make buffers distinguishable after they are joined.
QByteArray samples(int count, char value)
{
    return QByteArray(count * 2, value);
}

} // namespace

// One object of this class serves all the tests, so the members below keep their contents from
// test to test unless init resets them.
class TestSpeechService : public QObject
{
    Q_OBJECT

private:
    // The service holds a plain pointer to this object and its fakes write to the logs below, so
    // these members stand before m_service and are destroyed after it.
    FakePermissions m_permissions;
    Log m_synthLog, m_audioLog, m_sessionLog;
    TaskRecords m_tasks;
    // Borrowed from the service, which owns both fakes. They are valid until m_service is reset or
    // replaced, and makeService points them at the new pair.
    FakeSynthesizer *m_synth = nullptr;
    FakeAudioCapture *m_audio = nullptr;
    std::unique_ptr<SpeechService> m_service;

    // Builds a service with new fakes and drops the previous one, so a test can call it again when
    // it needs a failing microphone or audio session. The logs are not cleared here.
    void makeService(bool captureFails = false, bool sessionRefuses = false)
    {
        // The voices the service can find, by language tag. There are none for "fr-GA", "es-GQ",
        // "zh-CN" or "ru", which is what drives the fallback rows of speakChoosesVoice. The
        // Chinese voice carries the C locale and is recognisable by its name alone.
        auto synth = std::make_unique<FakeSynthesizer>(
            QMap<QString, SpeechVoice> { { "es", { QLocale("es"), {} } },
                                         { "fr", { QLocale("fr"), {} } },
                                         { "en-GB", { QLocale("en-GB"), {} } },
                                         { "zh", { QLocale::c(), "Mandarin" } } },
            &m_synthLog);
        auto audio = std::make_unique<FakeAudioCapture>(&m_audioLog, captureFails);
        // Taken before the std::move calls below, after which the local pointers are null.
        m_synth = synth.get();
        m_audio = audio.get();
        m_service = std::make_unique<SpeechService>(&m_permissions, std::move(synth),
                                                    std::make_unique<FakeRecognizers>(&m_tasks), std::move(audio),
                                                    std::make_unique<RecordingAudioSession>(&m_sessionLog, sessionRefuses));
    }

    // Sets what the fake will answer. The service still asks both questions, so a test has to wait
    // for listening to begin.
    void grantAll()
    {
        m_permissions.set(Resource::SpeechRecognition, Status::AuthorizedWhenInUse);
        m_permissions.set(Resource::Microphone, Status::AuthorizedWhenInUse);
    }

    // Starts a session in English and waits for it to record.
    void listenInEnglish()
    {
        // Counting from the present size lets the helper serve a restart as well: with one task
        // already recorded, it waits for the second.
        const int before = m_tasks.size();
        m_service->startListening(QStringLiteral("en-US"));
        QTRY_COMPARE(m_tasks.size(), before + 1);
        QVERIFY(m_service->listening());
    }

private slots:
    void init()
    {
        // Runs before every test and every data row. Permissions go back to undetermined, so a
        // test that wants to record has to grant them first.
        m_permissions.asked.clear();
        m_permissions.holdAnswers = false;
        m_permissions.held.clear();
        m_permissions.set(Resource::SpeechRecognition, Status::NotDetermined);
        m_permissions.set(Resource::Microphone, Status::NotDetermined);
        m_synthLog.clear();
        m_audioLog.clear();
        m_sessionLog.clear();
        m_tasks.clear();
        makeService();
    }

    // Destroys the service while the permissions and logs it refers to still exist. After a test
    // that has already reset it, this does nothing.
    void cleanup() { m_service.reset(); }

    void speakingEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("synthesizerCalls");
        // The leading "stop" belongs to speak itself, which silences the engine before each
        // utterance, even when nothing is being said.
        QTest::newRow("utterance finishes") << "finish" << QStringList { "stop", "speak Hola" };
        QTest::newRow("stopSpeaking") << "stop" << QStringList { "stop", "speak Hola", "stop" };
        QTest::newRow("pause") << "pause" << QStringList { "stop", "speak Hola", "pause" };
    }

    void speakingEnds()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, synthesizerCalls);
        QSignalSpy changes(m_service.get(), &SpeechService::speakingChanged);

        m_service->speak(QStringLiteral("Hola"), 0.5, QStringLiteral("es-GQ"));
        QVERIFY(m_service->speaking());
        // Both assignments notify: false while cutting off, true once handed over.
        QCOMPARE(changes.size(), 2);

        if (how == QLatin1String("finish")) {
            m_synth->finishUtterance();
            QVERIFY2(m_service->speaking(), "the engine's report lands later, not inside the call");
            QTRY_VERIFY(!m_service->speaking());
        } else if (how == QLatin1String("stop")) {
            m_service->stopSpeaking();
            QVERIFY(!m_service->speaking());
        } else {
            m_service->pause();
            QVERIFY(!m_service->speaking());
        }
        // Gives late reports from the engine time to arrive; none of them may switch the indicator
        // back on or cause another engine call.
        settle();
        QVERIFY(!m_service->speaking());
        QCOMPARE(m_synthLog, synthesizerCalls);
    }

    void speakChoosesVoice_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("voiceName");
        // The voice column holds the locale of the expected voice, and an empty one means the
        // utterance must carry no voice, leaving the choice to the engine. For "fr-GA" there is no
        // exact match, so the language part "fr" decides; for "ru-RU" neither step finds anything.
        QTest::newRow("exact voice") << "en-GB" << "Good morning" << 0.5 << "en-GB" << "";
        QTest::newRow("country without voice falls back to language") << "fr-GA" << "Bonjour" << 0.3 << "fr" << "";
        QTest::newRow("Equatorial Guinea speaks Spanish") << "es-GQ" << "Buenos días" << 0.62 << "es" << "";
        QTest::newRow("voice known by its name") << "zh-CN" << "你好" << 0.5 << "C" << "Mandarin";
        QTest::newRow("no voice at all: default voice") << "ru-RU" << "Привет" << 0.5 << "" << "";
        // Too short to have a language part that could be cut off, so the whole string is looked
        // up; it matches nothing and the text is still spoken.
        QTest::newRow("one-letter locale used whole") << "e" << "x" << 0.5 << "" << "";
        // Neither empty text nor surrounding spaces are filtered out: the text must reach the
        // engine and lastText unchanged. These two rows also cover the rates 1.0 and 0.0.
        QTest::newRow("text spoken untrimmed, even empty") << "es-GQ" << "" << 1.0 << "es" << "";
        QTest::newRow("spaces kept") << "es-GQ" << "  Hola  " << 0.0 << "es" << "";
    }

    void speakChoosesVoice()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, rate);
        QFETCH(QString, voice);
        QFETCH(QString, voiceName);

        m_service->speak(text, rate, locale);

        QCOMPARE(m_synth->utterances.size(), 1);
        const SpeechUtterance &utterance = m_synth->utterances.first();
        QCOMPARE(utterance.text, text);
        // The utterance keeps the rate as a float, so the expected double is narrowed the same
        // way; 0.62 as a double differs from 0.62 as a float.
        QCOMPARE(utterance.rate, float(rate));
        if (voice.isEmpty()) {
            QVERIFY(!utterance.voice.has_value());
        } else {
            QVERIFY(utterance.voice.has_value());
            // Both sides go through QLocale because it fills in a country: "es" gives the name
            // es_ES, which would not equal the bare tag.
            QCOMPARE(utterance.voice->locale.name(), QLocale(voice).name());
            QCOMPARE(utterance.voice->name, voiceName);
        }
        QCOMPARE(m_service->lastText(), text);
    }

    void engineChoosesVoice_data()
    {
        const QString pinyin = QStringLiteral("Chinese (Mandarin, latin as Pinyin)");
        const QString english = QStringLiteral("Chinese (Mandarin, latin as English)");
        QTest::addColumn<QString>("languageTag");
        QTest::addColumn<QStringList>("locales");
        // Names of voices that come without a usable locale. They are passed separately because
        // only the name can tell what they speak.
        QTest::addColumn<QStringList>("unlocated");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("voiceName");
        const QStringList none;
        // The Canadian voice is listed first, yet fr_FR must win, because QLocale resolves plain
        // "fr" to France. The order of the list does not decide.
        QTest::newRow("language: its main country first") << "fr" << QStringList { "fr_CA", "fr_FR" } << none
                                                          << "fr_FR" << "";
        // Plain "pt" resolves to Brazil, for which there is no voice here, so another country with
        // the same language is accepted.
        QTest::newRow("language: any country of it") << "pt" << QStringList { "es_ES", "pt_PT" } << none << "pt_PT" << "";
        QTest::newRow("country: exactly that one") << "en-GB" << QStringList { "en_US", "en_GB" } << none << "en_GB" << "";
        // A tag that names a country is not widened to its language here. Falling back from
        // "fr-GA" to "fr" is a separate step, covered by speakChoosesVoice.
        QTest::newRow("country: no other") << "fr-GA" << QStringList { "fr_FR" } << none << "" << "";
        // Both names contain "Mandarin" and the unwanted one comes first, so a match on that word
        // alone would pick wrongly.
        QTest::newRow("Chinese: Mandarin by name") << "zh" << QStringList { "C", "es_ES" } << QStringList { english, pinyin }
                                                   << "C" << pinyin;
        // A voice with a real Chinese locale is preferred to one known by name, even though the C
        // locale stands before it in the list.
        QTest::newRow("Chinese: a Chinese locale first") << "zh" << QStringList { "C", "zh_CN" } << QStringList { pinyin }
                                                         << "zh_CN" << "";
        QTest::newRow("Chinese: not the Mandarin that reads English") << "zh" << QStringList { "C" }
                                                                      << QStringList { english } << "" << "";
        // The name says nothing about a country, so it cannot satisfy a tag that asks for one; the
        // search by name is kept for plain "zh".
        QTest::newRow("Chinese with a country: only a locale") << "zh-CN" << QStringList { "C" } << QStringList { pinyin }
                                                               << "" << "";
        QTest::newRow("other languages: no named voice") << "de" << QStringList { "C" } << QStringList { pinyin } << ""
                                                         << "";
    }

    void engineChoosesVoice()
    {
        QFETCH(QString, languageTag);
        QFETCH(QStringList, locales);
        QFETCH(QStringList, unlocated);
        QFETCH(QString, voice);
        QFETCH(QString, voiceName);
        QList<QLocale> available;
        for (const QString &name : locales)
            available.append(QLocale(name));

        // Called on the class with made-up lists, so the result does not depend on the voices
        // installed on the machine.
        const std::optional<SpeechVoice> chosen = QtSpeechSynthesizer::matchVoice(languageTag, available, unlocated);

        // Checked in both directions: a voice where none is expected fails as much as a missing
        // one.
        QCOMPARE(chosen.has_value(), !voice.isEmpty());
        if (chosen) {
            QCOMPARE(chosen->locale.name(), voice);
            QCOMPARE(chosen->name, voiceName);
        }
    }

    void secondSpeakCutsOffFirst()
    {
        m_service->speak(QStringLiteral("Primera"), 0.5, QStringLiteral("es-GQ"));
        m_service->speak(QStringLiteral("Segunda"), 0.5, QStringLiteral("es-GQ"));

        // The second "stop" is what cuts off the first text; without it the two could overlap or
        // queue up in the engine.
        QCOMPARE(m_synthLog, (QStringList { "stop", "speak Primera", "stop", "speak Segunda" }));
        QCOMPARE(m_service->lastText(), QStringLiteral("Segunda"));
        QVERIFY(m_service->speaking());
        // The engine's cancel of the first utterance does not say which one it was: it clears the
        // indicator although the second is under way.
        QTRY_VERIFY(!m_service->speaking());
    }

    void pauseThenSpeakStartsAfresh()
    {
        m_service->speak(QStringLiteral("Larga explicación"), 0.5, QStringLiteral("es-GQ"));
        m_service->pause();
        QVERIFY(!m_service->speaking());

        m_service->speak(QStringLiteral("Otra cosa"), 0.5, QStringLiteral("es-GQ"));

        // The "stop" after "pause" discards the paused utterance, so the new text starts from its
        // beginning instead of resuming the old one.
        QCOMPARE(m_synthLog, (QStringList { "stop", "speak Larga explicación", "pause", "stop", "speak Otra cosa" }));
        QCOMPARE(m_synth->utterances.last().text, QStringLiteral("Otra cosa"));
        QVERIFY(m_service->speaking());
    }

    void repeatLast()
    {
        // Nothing has been spoken yet, so there is nothing to repeat, and the engine must not even
        // receive the "stop" that speak would send.
        m_service->repeatLast(0.5, QStringLiteral("es-GQ"));
        QVERIFY(m_synthLog.isEmpty());
        QVERIFY(!m_service->speaking());

        m_service->speak(QStringLiteral("Aplique caldo bordelés"), 0.5, QStringLiteral("es-GQ"));
        // Only the text is remembered. Rate and locale come from this call, so the Spanish text is
        // now given the French voice, found through "fr-GA" and then "fr".
        m_service->repeatLast(0.8, QStringLiteral("fr-GA"));

        QCOMPARE(m_synth->utterances.size(), 2);
        const SpeechUtterance &again = m_synth->utterances.last();
        QCOMPARE(again.text, QStringLiteral("Aplique caldo bordelés"));
        QCOMPARE(again.rate, 0.8f);
        QVERIFY(again.voice.has_value());
        QCOMPARE(again.voice->locale.name(), QStringLiteral("fr_FR"));
        QVERIFY(m_service->speaking());
    }

    void listeningStarts_data()
    {
        QTest::addColumn<bool>("captureFails");
        QTest::addColumn<bool>("sessionRefuses");
        // All three rows share the expectations below, so a failure must leave the same calls in
        // the logs as a start that works.
        QTest::newRow("everything works") << false << false;
        QTest::newRow("microphone cannot start") << true << false;
        QTest::newRow("audio session refuses") << false << true;
    }

    // Failures of the audio session or the microphone are carried past: recording is reported
    // and the recogniser runs, so that its own error can end the session.
    void listeningStarts()
    {
        QFETCH(bool, captureFails);
        QFETCH(bool, sessionRefuses);
        // Replaces the service built by init, since the failures are fixed when the fakes are
        // constructed.
        makeService(captureFails, sessionRefuses);
        grantAll();

        m_service->startListening(QStringLiteral("en-GB"));
        QVERIFY2(!m_service->listening(), "waits for the permissions");
        QTRY_VERIFY(m_service->listening());

        // Speech recognition is asked about first and the microphone second; refusedPermission
        // relies on this order for its question counts.
        QCOMPARE(m_permissions.asked, (QList<Resource> { Resource::SpeechRecognition, Resource::Microphone }));
        // The session is switched off, given its category and then switched on. The whole log is
        // compared, so an extra, missing or reordered call fails.
        QCOMPARE(m_sessionLog, (QStringList { "active 0/1", "category record/measurement/2", "active 1/1" }));
        QCOMPARE(m_audioLog, (QStringList { "installTap 1024 16000Hz", "prepare", "start" }));
        QCOMPARE(m_tasks.size(), 1);
        QVERIFY(m_tasks.first()->request->shouldReportPartialResults());
        QCOMPARE(m_service->transcript(), QString());
    }

    void recordedAudioReachesRequest()
    {
        grantAll();
        listenInEnglish();
        // Two buffers with different contents show that both arrive and in the order recorded;
        // equal ones would hide a swap.
        m_audio->record(samples(1024, 1));
        m_audio->record(samples(1024, 2));
        QCOMPARE(m_tasks.first()->request->waitForAudio(), samples(1024, 1) + samples(1024, 2));
    }

    void refusedPermission_data()
    {
        QTest::addColumn<Status>("speech");
        QTest::addColumn<Status>("microphone");
        QTest::addColumn<int>("questions");
        // A refusal for speech ends the attempt after one question, whatever the microphone would
        // have answered. Undetermined counts as a refusal too.
        QTest::newRow("speech denied") << Status::Denied << Status::AuthorizedWhenInUse << 1;
        QTest::newRow("speech restricted") << Status::Restricted << Status::AuthorizedWhenInUse << 1;
        QTest::newRow("speech not determined") << Status::NotDetermined << Status::AuthorizedWhenInUse << 1;
        // Speech was granted, so the second question is reached before the attempt ends.
        QTest::newRow("microphone denied") << Status::AuthorizedWhenInUse << Status::Denied << 2;
    }

    void refusedPermission()
    {
        QFETCH(Status, speech);
        QFETCH(Status, microphone);
        QFETCH(int, questions);
        m_permissions.set(Resource::SpeechRecognition, speech);
        m_permissions.set(Resource::Microphone, microphone);
        QSignalSpy listeningChanges(m_service.get(), &SpeechService::listeningChanged);

        m_service->startListening(QStringLiteral("en-GB"));
        QTRY_COMPARE(m_permissions.asked.size(), questions);
        settle();

        // Repeated after settling because the wait above ends as soon as the count is reached, and
        // one question too many could still follow.
        QCOMPARE(m_permissions.asked.size(), questions);
        QVERIFY(!m_service->listening());
        // stopListening notifies even when nothing was running, so a count of zero shows that a
        // refusal neither starts a session nor passes through that path.
        QCOMPARE(listeningChanges.size(), 0);
        QVERIFY(m_audioLog.isEmpty());
        QVERIFY(m_sessionLog.isEmpty());
        QVERIFY(m_tasks.isEmpty());
    }

    void partialThenFinalResult()
    {
        grantAll();
        listenInEnglish();
        const std::shared_ptr<TaskRecord> task = m_tasks.first();

        // The second argument says whether the result is final. Each partial text replaces the one
        // before, so "go forward" must not turn into "gogo forward".
        task->task->deliver(QStringLiteral("go"), false);
        QTRY_COMPARE(m_service->transcript(), QStringLiteral("go"));
        task->task->deliver(QStringLiteral("go forward"), false);
        QTRY_COMPARE(m_service->transcript(), QStringLiteral("go forward"));
        QVERIFY(m_service->listening());

        // Drops the calls made at the start, leaving just those that end the recording for the
        // comparison below.
        m_audioLog.clear();
        task->task->deliver(QStringLiteral("go forward ten meters"), true);
        QTRY_VERIFY(!m_service->listening());

        QCOMPARE(m_service->transcript(), QStringLiteral("go forward ten meters"));
        QCOMPARE(m_audioLog, (QStringList { "stop", "removeTap" }));
        // A final result releases everything the session held: the task is cancelled, the request
        // is told that no more audio comes, and the audio session is switched off.
        QVERIFY(task->cancelled);
        QVERIFY(task->request->audioEnded());
        QCOMPARE(m_sessionLog.last(), QStringLiteral("active 0/1"));
    }

    void errorEndsSessionKeepingText()
    {
        grantAll();
        listenInEnglish();
        const std::shared_ptr<TaskRecord> task = m_tasks.first();
        task->task->deliver(QStringLiteral("go for"), false);
        QTRY_COMPARE(m_service->transcript(), QStringLiteral("go for"));

        // An error carries no text of its own, so the last partial result has to stay for the
        // user.
        task->task->fail();
        QTRY_VERIFY(!m_service->listening());
        QCOMPARE(m_service->transcript(), QStringLiteral("go for"));
        QVERIFY(task->cancelled);
    }

    void startListeningTwiceRestarts()
    {
        grantAll();
        listenInEnglish();
        // Copies the shared pointer so the first session can still be inspected once a second task
        // has joined the list.
        const std::shared_ptr<TaskRecord> first = m_tasks.first();
        first->task->deliver(QStringLiteral("first try"), false);
        QTRY_COMPARE(m_service->transcript(), QStringLiteral("first try"));

        m_audioLog.clear();
        listenInEnglish();

        QVERIFY(first->cancelled);
        QVERIFY(first->request->audioEnded());
        QCOMPARE(m_service->transcript(), QString());
        // The old recording is taken down completely before the new one is set up; the new tap
        // goes in only after the old one has been removed.
        QCOMPARE(m_audioLog, (QStringList { "stop", "removeTap", "installTap 1024 16000Hz", "prepare", "start" }));

        const std::shared_ptr<TaskRecord> second = m_tasks.last();
        QVERIFY(second != first && !second->cancelled);
        second->task->deliver(QStringLiteral("second"), true);
        QTRY_COMPARE(m_service->transcript(), QStringLiteral("second"));
        QTRY_VERIFY(!m_service->listening());
    }

    void noRecognizerForLocaleStillRecords()
    {
        grantAll();
        m_service->startListening(QStringLiteral("es-GQ"));
        // Waits for the indicator instead of using listenInEnglish, which waits for a task that is
        // not created for this locale.
        QTRY_VERIFY(m_service->listening());
        QVERIFY(m_tasks.isEmpty());
        QCOMPARE(m_audioLog, (QStringList { "installTap 1024 16000Hz", "prepare", "start" }));

        // There is no recogniser to take this audio, so it must change neither the transcript nor
        // the listening state.
        m_audio->record(samples(1024, 3));
        settle();
        QVERIFY(m_service->listening());
        QCOMPARE(m_service->transcript(), QString());

        // With no recogniser there is no final result or error to end the session, so it runs
        // until it is stopped explicitly.
        m_service->stopListening();
        QVERIFY(!m_service->listening());
    }

    void stopListeningWithNothingRunning()
    {
        QSignalSpy listeningChanges(m_service.get(), &SpeechService::listeningChanged);
        m_service->stopListening();
        m_service->stopListening();

        QVERIFY(!m_service->listening());
        // Each call notifies and switches the audio session off although the state was already
        // false. The microphone is left alone because no recording had been started.
        QCOMPARE(listeningChanges.size(), 2);
        QCOMPARE(m_sessionLog, (QStringList { "active 0/1", "active 0/1" }));
        QVERIFY(m_audioLog.isEmpty());
    }

    // A screen closed while the permission prompt is open leaves nothing behind and asks nothing more.
    void serviceGoneBeforePermissionAnswer()
    {
        // The held answer will be a yes, so a service that was still reacting to it would go on to
        // ask for the microphone.
        grantAll();
        m_permissions.holdAnswers = true;
        m_service->startListening(QStringLiteral("en-GB"));
        QCOMPARE(m_permissions.asked, QList<Resource> { Resource::SpeechRecognition });

        m_service.reset();
        // Delivers the answer after the service has been destroyed; the fake can still do so
        // because it belongs to the test object.
        m_permissions.answerHeld();
        settle();

        QCOMPARE(m_permissions.asked, QList<Resource> { Resource::SpeechRecognition });
        QVERIFY(m_audioLog.isEmpty());
        QVERIFY(m_tasks.isEmpty());
    }
};

// The fakes' delayed answers and the QTRY checks need a running event loop, which the
// QCoreApplication created here provides without a display.
QTEST_GUILESS_MAIN(TestSpeechService)
#include "tst_speechservice.moc"
