// The assistant chat's logic against a recording loopback server, with speech over the fakes.

#include "assistantviewmodel.h"
#include "chatlistmodel.h"
#include "chatoutbox.h"
#include "screenfixture.h"
#include "speechservice.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Types the question, sends it and waits until it has been answered or has failed.
bool ask(ScreenFixture &fixture, AssistantViewModel &screen, const QString &question)
{
    // send() adds the question to the chat before it returns, so a count that has not grown by one
    // means the question was not taken, and the wait is skipped. True says only that sending has
    // ended; callers check whether an answer or a failure came of it.
    const qsizetype before = fixture.state->chat().size();
    screen.setInput(question);
    screen.send();
    return fixture.state->chat().size() == before + 1 && QTest::qWaitFor([&] { return !screen.sending(); }, 10000);
}

QStringList spoken(const ScreenFixture &fixture)
{
    // The speech log is shared with the audio capture and also holds entries such as "pause" and
    // "stop"; only the spoken texts are kept, in order.
    return fixture.services.speechLog.filter(QRegularExpression(QStringLiteral("^speak ")));
}

// The history as the service should receive it. Each entry has a role and content and nothing
// else, so an id or an unsent mark that slipped into the request would fail the comparison.
QJsonArray historyOf(const QList<ChatMessage> &chat)
{
    QJsonArray history;
    for (const ChatMessage &message : chat)
        history.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
    return history;
}

} // namespace

// Each test builds its own ScreenFixture and shares no state through this class. A slot ending in
// _data supplies the rows for the slot of the same name, which then runs once per row.
class TestAssistantViewModel : public QObject
{
    Q_OBJECT

private slots:
    void historyIsTheChatBeforeTheQuestion();
    void blankQuestionIsNotSent_data();
    void blankQuestionIsNotSent();
    void sendWhileWaitingIsIgnored();
    void suggestionsChangeOnlyWithNonEmptyLists();
    void answerIsReadOnlyWithVoiceReadingOn_data();
    void answerIsReadOnlyWithVoiceReadingOn();
    void failedQuestionStaysUnsent_data();
    void failedQuestionStaysUnsent();
    void failureTextNeverReachesTheService();
    void questionInFlightSurvivesARestart();
    void dictationFillsTheFieldAndNeverSends();
    void answerAfterTheScreenHasGoneJoinsTheChat();
    void disappearingStopsDictationAndSpeech();
    void clearingLeavesTheChips();
    void bubbleButtons();
    void diagnosisGoesWithEveryQuestion();
    void chatRowsFollowTheStoredChat();
};

void TestAssistantViewModel::historyIsTheChatBeforeTheQuestion()
{
    ScreenFixture fixture;
    QVERIFY(fixture.client.listening);
    fixture.state->setProvince(QStringLiteral("Litoral"));
    fixture.state->setLanguage(QStringLiteral("fr"));
    // The fields not named keep their defaults, so this is a 200 sent at once. Nothing is queued,
    // and both questions below get this same reply.
    fixture.client.server.setReply({.body = ScreenFixture::assistantReply(QStringLiteral("Riega poco."), {})});
    auto screen = fixture.makeScreen<AssistantViewModel>();

    // The spaces and the line break around the question must be gone both from the request and
    // from the stored chat.
    QVERIFY(ask(fixture, *screen, QStringLiteral("  ¿Cuánto riego?\n")));
    const QJsonObject first = fixture.requestBody(0);
    QCOMPARE(first.value(QStringLiteral("question")).toString(), QStringLiteral("¿Cuánto riego?"));
    QCOMPARE(first.value(QStringLiteral("province")).toString(), QStringLiteral("Litoral"));
    QCOMPARE(first.value(QStringLiteral("language")).toString(), QStringLiteral("fr"));
    // The chat already holds the question when the request goes out, so an empty history shows
    // that the question is not repeated there.
    QCOMPARE(first.value(QStringLiteral("history")).toArray(), QJsonArray());
    QVERIFY(!first.contains(QStringLiteral("diagnosis")));

    // A copy taken before the second question, as the chat grows to four messages after it while
    // the second request must carry just these two.
    const QList<ChatMessage> afterFirst = fixture.state->chat();
    QCOMPARE(afterFirst.size(), 2);
    QCOMPARE(afterFirst.at(0).role, QStringLiteral("user"));
    QCOMPARE(afterFirst.at(0).content, QStringLiteral("¿Cuánto riego?"));
    QCOMPARE(afterFirst.at(1).role, QStringLiteral("assistant"));
    QCOMPARE(afterFirst.at(1).content, QStringLiteral("Riega poco."));
    QCOMPARE(screen->input(), QString());

    QVERIFY(ask(fixture, *screen, QStringLiteral("¿Y mañana?")));
    const QJsonObject second = fixture.requestBody(1);
    QCOMPARE(second.value(QStringLiteral("question")).toString(), QStringLiteral("¿Y mañana?"));
    QCOMPARE(second.value(QStringLiteral("history")).toArray(), historyOf(afterFirst));
    // The stored chat survives a restart of the app.
    AppState restarted(&fixture.store);
    // The second AppState reads the chat from the store, so this compares what was written there
    // with what the first one holds in memory.
    QCOMPARE(restarted.chat(), fixture.state->chat());
}

void TestAssistantViewModel::blankQuestionIsNotSent_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("    ");
    QTest::newRow("line breaks and tabs") << QStringLiteral("\n \t\r\n ");
    // U+00A0 counts as white space to QString's trimming, though it is not an ASCII space.
    QTest::newRow("no-break space") << QStringLiteral("\u00a0 \u00a0");
}

void TestAssistantViewModel::blankQuestionIsNotSent()
{
    QFETCH(QString, input);
    ScreenFixture fixture;
    auto screen = fixture.makeScreen<AssistantViewModel>();
    screen->setInput(input);
    QVERIFY(!screen->canSend());
    screen->send();
    // A refused send leaves the field exactly as typed, white space included.
    QCOMPARE(screen->input(), input);
    QVERIFY(!screen->sending());
    QVERIFY(fixture.state->chat().isEmpty());
    // The server can take in a request only when the event loop runs. Without this turn the count
    // below would be zero whatever send() had done.
    QCoreApplication::processEvents();
    QVERIFY(fixture.client.server.requests().isEmpty());
}

void TestAssistantViewModel::sendWhileWaitingIsIgnored()
{
    ScreenFixture fixture;
    fixture.client.server.setReply({.body = ScreenFixture::assistantReply(QStringLiteral("Sí."), {})});
    auto screen = fixture.makeScreen<AssistantViewModel>();
    screen->setInput(QStringLiteral("primera"));
    // No events are processed between here and the wait further down, so the answer cannot arrive
    // early and the screen is surely still sending during these checks.
    screen->send();
    QVERIFY(screen->sending());
    QVERIFY(!screen->canSend());

    screen->setInput(QStringLiteral("segunda"));
    QVERIFY(!screen->canSend());
    screen->send();
    // The ignored question stays in the field, so the farmer loses nothing typed while waiting.
    QCOMPARE(screen->input(), QStringLiteral("segunda"));
    // A chip while waiting only fills the field.
    const QString chip = screen->suggestions().first();
    screen->tapSuggestion(chip);
    QCOMPARE(screen->input(), chip);

    QTRY_VERIFY_WITH_TIMEOUT(!screen->sending(), 10000);
    // One request and two messages: neither "segunda" nor the chip was queued behind the first
    // question.
    QCOMPARE(fixture.client.server.requests().size(), 1);
    QCOMPARE(fixture.state->chat().size(), 2);
    // The answer's arrival must not empty the field, which by now holds text meant for the next
    // question.
    QCOMPARE(screen->input(), chip);
    QVERIFY(screen->canSend());
}

void TestAssistantViewModel::suggestionsChangeOnlyWithNonEmptyLists()
{
    ScreenFixture fixture;
    auto screen = fixture.makeScreen<AssistantViewModel>();
    QCOMPARE(screen->suggestions(), AssistantViewModel::defaultSuggestions());
    QCOMPARE(screen->suggestions().size(), 3);

    // One answer from the service: the suggestions it carries, and the chips the screen should
    // show after it.
    struct Step
    {
        QStringList answered;
        QStringList shown;
    };
    const QStringList first{QStringLiteral("¿Cuándo fumigo?"), QStringLiteral("¿Qué producto uso?")};
    const QStringList second{QStringLiteral("¿Cada cuánto riego?")};
    // The order matters, as each step starts from the chips the one before it left. The first
    // empty list keeps the defaults; the later one must keep the chips of the first answer and not
    // go back to the defaults.
    const QList<Step> steps{
        {{}, AssistantViewModel::defaultSuggestions()},
        {first, first},
        {{}, first},
        {second, second},
    };
    for (const Step &step : steps) {
        fixture.client.server.setReply({.body = ScreenFixture::assistantReply(QStringLiteral("Respuesta"), step.answered)});
        QVERIFY(ask(fixture, *screen, QStringLiteral("pregunta")));
        QCOMPARE(screen->suggestions(), step.shown);
    }

    // A chip sends its question at once.
    fixture.client.server.setReply({.body = ScreenFixture::assistantReply(QStringLiteral("Cada dos días."), {})});
    screen->tapSuggestion(second.first());
    QVERIFY(screen->sending());
    QCOMPARE(screen->input(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!screen->sending(), 10000);
    // Four questions went out in the loop, so the chip's request is the fifth, at index 4.
    QCOMPARE(fixture.requestBody(fixture.client.server.requests().size() - 1).value(QStringLiteral("question")).toString(),
             second.first());

    // A screen opened again starts from the defaults.
    QCOMPARE(fixture.makeScreen<AssistantViewModel>()->suggestions(), AssistantViewModel::defaultSuggestions());
}

void TestAssistantViewModel::answerIsReadOnlyWithVoiceReadingOn_data()
{
    QTest::addColumn<bool>("voiceEnabled");
    QTest::addColumn<bool>("shown");
    // The second column says whether the screen is still in view when the answer comes.
    QTest::newRow("on") << true << true;
    QTest::newRow("off") << false << true;
    // Speech stopped when the sheet went away; an answer coming after that stays silent.
    QTest::newRow("on, sheet gone from view") << true << false;
}

void TestAssistantViewModel::answerIsReadOnlyWithVoiceReadingOn()
{
    QFETCH(bool, voiceEnabled);
    QFETCH(bool, shown);
    ScreenFixture fixture;
    // Registered under "pt-PT" while the app's language is plain "pt", so the test also covers the
    // step from the app's language to the voice's tag.
    fixture.services.voices.insert(QStringLiteral("pt-PT"), SpeechVoice{QLocale(QStringLiteral("pt_PT")), {}});
    fixture.state->setVoiceEnabled(voiceEnabled);
    fixture.state->setVoiceRate(0.6);
    fixture.state->setLanguage(QStringLiteral("pt"));
    fixture.client.server.setReply({.body = ScreenFixture::assistantReply(QStringLiteral("Use calda bordalesa."), {})});
    auto screen = fixture.makeScreen<AssistantViewModel>();
    screen->setInput(QStringLiteral("¿Qué uso?"));
    screen->send();
    // Still before the event loop has run, so the screen goes out of view ahead of the answer.
    if (!shown)
        screen->disappeared();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->sending(), 10000);
    // The answer joins the chat in each row, also where it is not read aloud.
    QCOMPARE(fixture.state->chat().last().content, QStringLiteral("Use calda bordalesa."));

    if (!voiceEnabled || !shown) {
        QVERIFY(spoken(fixture).isEmpty());
        return;
    }
    QCOMPARE(spoken(fixture), QStringList{QStringLiteral("speak Use calda bordalesa.")});
    // The last synthesizer belongs to the speech service made most recently, which is this
    // screen's.
    const SpeechUtterance utterance = fixture.services.synthesizers.last()->utterances.last();
    QCOMPARE(utterance.rate, 0.6f);
    QVERIFY(utterance.voice);
    QCOMPARE(utterance.voice->locale, QLocale(QStringLiteral("pt_PT")));
}

void TestAssistantViewModel::failedQuestionStaysUnsent_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    // A good answer with a chip of its own. Where it comes with status 500 or cannot be fetched at
    // all, neither its text nor its chip may show up on the screen.
    const QByteArray fine = ScreenFixture::assistantReply(QStringLiteral("No debería verse."), {QStringLiteral("¿Otra?")});
    QTest::newRow("connection refused") << 200 << fine << true;
    QTest::newRow("server error") << 500 << fine << false;
    // The JSON breaks off after "answer", so the status is 200 but the body cannot be parsed.
    QTest::newRow("malformed answer") << 200 << QByteArray("{\"success\": true, \"answer\": ") << false;
    // Here the status and the JSON are both fine and only the success field tells of the refusal.
    // The service's own message must not end up in the chat either.
    QTest::newRow("refusal with its own message") << 200
                                                  << QByteArray("{\"success\": false, \"error\": \"Cuota agotada\"}")
                                                  << false;
}

// Whatever went wrong, the question stays in the chat as the farmer's, marked unsent, with the
// fixed failure text shown under it (never stored, never spoken); one tap sends it again and
// the answer then comes under it.
void TestAssistantViewModel::failedQuestionStaysUnsent()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    ScreenFixture fixture;
    fixture.state->setVoiceEnabled(true);
    fixture.client.server.setReply({.status = status, .body = body});
    if (refused)
        QVERIFY(fixture.client.refuseConnections());
    auto screen = fixture.makeScreen<AssistantViewModel>();
    // Made before the question goes out, as a spy records only the signals emitted after its
    // creation.
    QSignalSpy failed(ChatOutbox::of(fixture.state.get()), &ChatOutbox::failed);
    QVERIFY(ask(fixture, *screen, QStringLiteral("¿Llueve?")));

    QCOMPARE(failed.size(), 1);
    const QList<ChatMessage> chat = fixture.state->chat();
    // The question alone: the failure text is not a message of the chat.
    QCOMPARE(chat.size(), 1);
    QCOMPARE(chat.first().role, QStringLiteral("user"));
    QCOMPARE(chat.first().content, QStringLiteral("¿Llueve?"));
    QVERIFY(chat.first().unsent);
    // The list model has to pass the mark on, since the rows are what the view reads.
    QCOMPARE(screen->messages()->data(screen->messages()->index(0), ChatListModel::UnsentRole), QVariant(true));
    // A fresh AppState over the same store shows that the question and its mark were written out,
    // not just kept in memory.
    QCOMPARE(AppState(&fixture.store).chat(), chat);
    QVERIFY(screen->sendingId().isEmpty());
    QCOMPARE(screen->suggestions(), AssistantViewModel::defaultSuggestions());
    QVERIFY(spoken(fixture).isEmpty());
    // The farmer can ask something else.
    screen->setInput(QStringLiteral("¿Llueve?"));
    QVERIFY(screen->canSend());

    // Points the client at the listening server again, which matters in the row where connections
    // were refused.
    fixture.client.manager.setTarget(fixture.client.server.origin());
    fixture.client.server.setReply(RawHttpServer::replyWith(200, ScreenFixture::assistantReply(QStringLiteral("Mañana sí."), {})));
    // A refused connection leaves no request on the server while the other rows leave one, so the
    // index of the resent request is taken from the count.
    const qsizetype before = fixture.client.server.requests().size();
    // The id goes in with braces and sendingId() gives it back without them, so resend() has to
    // understand the braced form.
    screen->resend(chat.first().id.toString());
    QVERIFY(screen->sending());
    QCOMPARE(screen->sendingId(), chat.first().id.toString(QUuid::WithoutBraces));
    QTRY_VERIFY_WITH_TIMEOUT(!screen->sending(), 10000);

    QCOMPARE(fixture.client.server.requests().size(), before + 1);
    QCOMPARE(fixture.requestBody(before).value(QStringLiteral("question")).toString(), QStringLiteral("¿Llueve?"));
    // The resent question is the only message in the chat, and it is left out of its own history.
    QCOMPARE(fixture.requestBody(before).value(QStringLiteral("history")).toArray(), QJsonArray());
    const QList<ChatMessage> answered = fixture.state->chat();
    QCOMPARE(answered.size(), 2);
    // The same id and a chat of two messages show that the question was sent again in its place,
    // not added a second time.
    QCOMPARE(answered.at(0).id, chat.first().id);
    QVERIFY(!answered.at(0).unsent);
    QCOMPARE(answered.at(1).content, QStringLiteral("Mañana sí."));
    // The failure was not spoken, so the log holds just the answer to the resent question.
    QCOMPARE(spoken(fixture), QStringList{QStringLiteral("speak Mañana sí.")});
}

// The history the service hears holds only what was really said: no unanswered question and no
// failure text, neither one from this run nor one an older version stored as an answer.
void TestAssistantViewModel::failureTextNeverReachesTheService()
{
    ScreenFixture fixture;
    ChatMessage oldQuestion;
    oldQuestion.role = QStringLiteral("user");
    oldQuestion.content = QStringLiteral("¿Cuándo podo?");
    ChatMessage oldFailure;
    oldFailure.role = QStringLiteral("assistant");
    // An assistant message with the failure text, as a stored chat may still contain it. Only its
    // content tells it from a real answer.
    oldFailure.content = ChatOutbox::failureAnswer;
    ChatMessage oldAnswer;
    oldAnswer.role = QStringLiteral("assistant");
    oldAnswer.content = QStringLiteral("En la época seca.");
    fixture.state->setChat({oldQuestion, oldFailure, oldAnswer});
    auto screen = fixture.makeScreen<AssistantViewModel>();

    QVERIFY(fixture.client.refuseConnections());
    QVERIFY(ask(fixture, *screen, QStringLiteral("¿Llueve?")));
    fixture.client.manager.setTarget(fixture.client.server.origin());
    fixture.client.server.setReply(RawHttpServer::replyWith(200, ScreenFixture::assistantReply(QStringLiteral("Poco."), {})));
    // Asked while "¿Llueve?" is still in the chat as unsent, so the history has both kinds of
    // message to leave out.
    QVERIFY(ask(fixture, *screen, QStringLiteral("¿Y el viento?")));

    // The refused question never reached the server, so request 0 is the second question.
    QCOMPARE(fixture.client.server.requests().size(), 1);
    // Just the failure text goes; the old question before it stays in the history although nothing
    // answers it there.
    QCOMPARE(fixture.requestBody(0).value(QStringLiteral("history")).toArray(), historyOf({oldQuestion, oldAnswer}));
    // The old failure may remain in the chat, recognised by its id, but this run must not have
    // added another.
    for (const ChatMessage &message : fixture.state->chat())
        QVERIFY(message.content != ChatOutbox::failureAnswer || message.id == oldFailure.id);
}

// A question whose answer had not come when the app was killed is kept unsent, with the diagnosis
// it was asked about; the next start, offline, sends nothing; when the network is back it is sent
// once, and only once, about that diagnosis.
void TestAssistantViewModel::questionInFlightSurvivesARestart()
{
    ScreenFixture fixture;
    RawHttpServer::Reply silent;
    silent.neverAnswer = true;
    // The queued reply is used up by the first request, which is left hanging; the request sent
    // after the restart gets the standing reply set below.
    fixture.client.server.setReplies({silent});
    fixture.client.server.setReply(RawHttpServer::replyWith(200, ScreenFixture::assistantReply(QStringLiteral("Sí, con cobre."), {})));
    {
        Diagnosis about;
        about.cropDetected = QStringLiteral("Cacao");
        about.conditionDetected = QStringLiteral("Mazorca negra");
        auto screen = fixture.makeScreen<AssistantViewModel>();
        screen->setDiagnosis(QVariant::fromValue(about));
        screen->setInput(QStringLiteral("¿Puedo fumigar hoy?"));
        screen->send();
        // Waits until the request is on the server, so that the question is truly in flight when
        // the screen is destroyed at the end of this block.
        QTRY_COMPARE(fixture.client.server.requests().size(), 1);
    }
    // What a kill leaves behind is what is in the store.
    fixture.services.reachability.setStatus(Reachability::Status::Offline);
    // fixture.state stays alive beside it, still waiting for its answer; this second AppState
    // knows only what the store holds.
    AppState restarted(&fixture.store);
    QCOMPARE(restarted.chat().size(), 1);
    QVERIFY(restarted.chat().first().unsent);
    // The outbox belongs to the AppState it is asked for, so this is not the one that sent the
    // first request. It gets the reachability to learn when the network is back.
    ChatOutbox *outbox = ChatOutbox::of(&restarted, &fixture.services.reachability);
    outbox->resume();
    // A null id means that nothing is being sent: resume() holds the question back while offline.
    QCOMPARE(outbox->sendingId(), QUuid());

    fixture.services.reachability.setStatus(Reachability::Status::Online);
    // No event loop has run since the status changed, so sending has to start within the
    // statusChanged signal itself.
    QCOMPARE(outbox->sendingId(), restarted.chat().first().id);
    QTRY_VERIFY_WITH_TIMEOUT(outbox->sendingId().isNull(), 10000);
    // The unanswered request and the one after the restart; a third would mean that the question
    // went out twice.
    QCOMPARE(fixture.client.server.requests().size(), 2);
    QCOMPARE(fixture.requestBody(1).value(QStringLiteral("question")).toString(), QStringLiteral("¿Puedo fumigar hoy?"));
    const QJsonObject about = fixture.requestBody(1).value(QStringLiteral("diagnosis")).toObject();
    QCOMPARE(about.value(QStringLiteral("crop")).toString(), QStringLiteral("Cacao"));
    QCOMPARE(about.value(QStringLiteral("condition")).toString(), QStringLiteral("Mazorca negra"));
    QCOMPARE(restarted.chat().size(), 2);
    QVERIFY(!restarted.chat().first().unsent);
    // Answered, the question no longer carries the diagnosis in the stored chat.
    QVERIFY(!restarted.chat().first().diagnosis);
    QVERIFY(!restarted.chat().first().toJson().contains(QStringLiteral("diagnosis")));
    QCOMPARE(restarted.chat().last().content, QStringLiteral("Sí, con cobre."));

    // Back and forth again: nothing waits, nothing goes.
    fixture.services.reachability.setStatus(Reachability::Status::Offline);
    fixture.services.reachability.setStatus(Reachability::Status::Online);
    // Gives a needless request time to reach the server; checked at once, the count would still be
    // two in either case.
    QTest::qWait(100);
    QCOMPARE(fixture.client.server.requests().size(), 2);
}

void TestAssistantViewModel::dictationFillsTheFieldAndNeverSends()
{
    ScreenFixture fixture;
    // The recogniser here knows English only.
    fixture.state->setLanguage(QStringLiteral("en"));
    auto screen = fixture.makeScreen<AssistantViewModel>();
    // Counts the changes of the listening state, which a view bound to the property depends on.
    QSignalSpy listening(screen.get(), &AssistantViewModel::listeningChanged);

    screen->toggleListening();
    QTRY_VERIFY(screen->listening());
    QCOMPARE(fixture.services.recognitionTasks.size(), 1);
    // The record of the latest dictation; through its task the test plays the recogniser.
    auto task = fixture.services.recognitionTasks.last()->task;
    // False marks a partial result. Each one carries the whole text heard so far, so it has to
    // replace the field: after the next, the field reads "how much water" and not "how much how
    // much water".
    task->deliver(QStringLiteral("how much"), false);
    QTRY_COMPARE(screen->input(), QStringLiteral("how much"));
    task->deliver(QStringLiteral("how much water"), false);
    QTRY_COMPARE(screen->input(), QStringLiteral("how much water"));

    // The microphone again: dictation stops and what was heard stays in the field.
    screen->toggleListening();
    QVERIFY(!screen->listening());
    QCOMPARE(screen->input(), QStringLiteral("how much water"));
    // At least one change for the start and one for the stop; further ones are allowed.
    QVERIFY(listening.size() >= 2);

    // A final result ends the dictation by itself; still nothing is sent.
    screen->toggleListening();
    QTRY_VERIFY(screen->listening());
    // The second dictation has a task of its own, so the last record is looked up again. True
    // marks the result as final.
    fixture.services.recognitionTasks.last()->task->deliver(QStringLiteral("when to spray"), true);
    QTRY_VERIFY(!screen->listening());
    QCOMPARE(screen->input(), QStringLiteral("when to spray"));
    QVERIFY(!screen->sending());
    QVERIFY(fixture.state->chat().isEmpty());
    // One turn of the event loop, so that a request started by the dictation would show up in the
    // count.
    QCoreApplication::processEvents();
    QVERIFY(fixture.client.server.requests().isEmpty());
}

void TestAssistantViewModel::answerAfterTheScreenHasGoneJoinsTheChat()
{
    ScreenFixture fixture;
    fixture.state->setVoiceEnabled(true);
    fixture.client.server.setReply({.body = ScreenFixture::assistantReply(QStringLiteral("Poda las mazorcas."), {QStringLiteral("¿Y después?")})});
    auto screen = fixture.makeScreen<AssistantViewModel>();
    screen->setInput(QStringLiteral("¿Qué hago?"));
    screen->send();
    // Closed before the request has even left.
    screen->disappeared();
    // The view model is destroyed while its question is under way. The answer therefore has to be
    // taken in by something that lives as long as the AppState.
    screen.reset();

    // Waits on the stored chat, as there is no screen left to ask whether it is still sending.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.state->chat().size(), 2, 10000);
    QCOMPARE(fixture.state->chat().last().content, QStringLiteral("Poda las mazorcas."));
    QCOMPARE(fixture.client.server.requests().size(), 1);
    // Voice reading is on, yet with the screen closed the answer stays silent.
    QVERIFY(spoken(fixture).isEmpty());
    AppState restarted(&fixture.store);
    QCOMPARE(restarted.chat().size(), 2);
}

void TestAssistantViewModel::disappearingStopsDictationAndSpeech()
{
    ScreenFixture fixture;
    // Dictation needs a language the fake recogniser knows.
    fixture.state->setLanguage(QStringLiteral("en"));
    auto screen = fixture.makeScreen<AssistantViewModel>();
    screen->toggleListening();
    QTRY_VERIFY(screen->listening());
    // Speaking starts while the dictation still runs, so disappeared() has both to stop.
    screen->speak(QStringLiteral("Riega al atardecer."));
    QVERIFY(screen->speech()->speaking());

    // Emptied so that the positions checked below come from disappeared() alone.
    fixture.services.speechLog.clear();
    screen->disappeared();
    QVERIFY(!screen->listening());
    QVERIFY(!screen->speech()->speaking());
    QVERIFY(fixture.services.recognitionTasks.last()->cancelled);
    // The recording ends before the speech is cut off.
    const qsizetype recordingStopped = fixture.services.speechLog.indexOf(QStringLiteral("removeTap"));
    // indexOf() gives -1 when the entry is missing, and then the order check below would pass with
    // no recording stopped at all.
    QVERIFY(recordingStopped >= 0);
    QCOMPARE(fixture.services.speechLog.last(), QStringLiteral("stop"));
    QVERIFY(fixture.services.speechLog.lastIndexOf(QStringLiteral("stop")) > recordingStopped);
}

void TestAssistantViewModel::clearingLeavesTheChips()
{
    ScreenFixture fixture;
    const QStringList offered{QStringLiteral("¿Cuándo cosecho?")};
    // The answer brings a chip that differs from the defaults, so the check after clearing can
    // tell kept chips from reset ones.
    fixture.client.server.setReply({.body = ScreenFixture::assistantReply(QStringLiteral("En marzo."), offered)});
    auto screen = fixture.makeScreen<AssistantViewModel>();
    QVERIFY(screen->chatEmpty());
    QVERIFY(ask(fixture, *screen, QStringLiteral("¿Cosecha?")));
    QVERIFY(!screen->chatEmpty());
    screen->setInput(QStringLiteral("a medias"));

    screen->clearChat();
    QVERIFY(screen->chatEmpty());
    QVERIFY(fixture.state->chat().isEmpty());
    // The chips of the last answer stay, and so does the half-typed question below; clearing
    // touches the messages only.
    QCOMPARE(screen->suggestions(), offered);
    QCOMPARE(screen->input(), QStringLiteral("a medias"));
    // The stored chat must be emptied too, or the messages would come back at the next start.
    QCOMPARE(AppState(&fixture.store).chat().size(), 0);
}

void TestAssistantViewModel::bubbleButtons()
{
    ScreenFixture fixture;
    fixture.state->setVoiceRate(0.4);
    auto screen = fixture.makeScreen<AssistantViewModel>();
    screen->copy(QStringLiteral("Mezcla 30 ml en 15 L."));
    QCOMPARE(fixture.services.clipboard.texts, QStringList{QStringLiteral("Mezcla 30 ml en 15 L.")});

    screen->speak(QStringLiteral("Mezcla 30 ml en 15 L."));
    QCOMPARE(spoken(fixture), QStringList{QStringLiteral("speak Mezcla 30 ml en 15 L.")});
    // The rate set on the state has to reach the engine also when a bubble is read on request.
    QCOMPARE(fixture.services.synthesizers.last()->utterances.last().rate, 0.4f);
    screen->pause();
    QCOMPARE(fixture.services.speechLog.last(), QStringLiteral("pause"));
}

void TestAssistantViewModel::diagnosisGoesWithEveryQuestion()
{
    ScreenFixture fixture;
    fixture.client.server.setReply({.body = ScreenFixture::assistantReply(QStringLiteral("Retira los frutos."), {})});
    Diagnosis diagnosis;
    diagnosis.cropDetected = QStringLiteral("Cacao");
    diagnosis.conditionDetected = QStringLiteral("Mazorca negra");
    auto screen = fixture.makeScreen<AssistantViewModel>();
    // Set once for both questions; sending the first must not use the diagnosis up.
    screen->setDiagnosis(QVariant::fromValue(diagnosis));
    QVERIFY(ask(fixture, *screen, QStringLiteral("¿Qué hago?")));
    QVERIFY(ask(fixture, *screen, QStringLiteral("¿Y luego?")));
    for (qsizetype request : {0, 1}) {
        const QJsonObject sent = fixture.requestBody(request).value(QStringLiteral("diagnosis")).toObject();
        QCOMPARE(sent.value(QStringLiteral("crop")).toString(), QStringLiteral("Cacao"));
        QCOMPARE(sent.value(QStringLiteral("condition")).toString(), QStringLiteral("Mazorca negra"));
    }
    // Anything that is not a diagnosis means none.
    screen->setDiagnosis(QVariant(QStringLiteral("Cacao")));
    // A valid diagnosis was set before, so this shows that a value of another type clears it and
    // is not merely ignored.
    QVERIFY(!screen->diagnosis().isValid());
}

void TestAssistantViewModel::chatRowsFollowTheStoredChat()
{
    ScreenFixture fixture;
    auto screen = fixture.makeScreen<AssistantViewModel>();
    ChatListModel *rows = screen->messages();
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    // A reset would make a view throw away its rows and rebuild them. The model is meant to report
    // single insertions and removals, so this spy has to stay empty to the end.
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);

    QList<ChatMessage> chat;
    for (int i = 0; i < 80; ++i) {
        ChatMessage message;
        // Even numbers are the user's and odd ones the assistant's, and the content is the number
        // itself, so a row shows which message it holds.
        message.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        message.content = QString::number(i);
        chat.append(message);
    }
    fixture.state->setChat(chat);
    QCOMPARE(rows->count(), 80);

    // The oldest message gone and a new one added: the rows drop one and add one.
    inserted.clear();
    ChatMessage newest;
    newest.role = QStringLiteral("user");
    newest.content = QStringLiteral("80");
    // Messages 1 to 79 keep their ids and "80" follows them, which lets the model match the old
    // rows with the new list.
    fixture.state->setChat(fixture.state->chat().mid(1) << newest);
    QCOMPARE(rows->count(), 80);
    QCOMPARE(removed.size(), 1);
    // The arguments of both row signals are parent, first and last, so index 1 is the first row
    // affected.
    QCOMPARE(removed.first().at(1).toInt(), 0);
    QCOMPARE(inserted.size(), 1);
    // Dropping the oldest leaves 79 rows, 0 to 78, and the new one goes in at 79. Inserted before
    // the removal it would have been reported at 80.
    QCOMPARE(inserted.first().at(1).toInt(), 79);
    QCOMPARE(rows->data(rows->index(79), ChatListModel::ContentRole).toString(), QStringLiteral("80"));
    QCOMPARE(rows->data(rows->index(0), ChatListModel::ContentRole).toString(), QStringLiteral("1"));
    // Row 0 now holds message 1, which is the assistant's.
    QCOMPARE(rows->data(rows->index(0), ChatListModel::IsUserRole).toBool(), false);
    QVERIFY(reset.isEmpty());

    screen->clearChat();
    QCOMPARE(rows->count(), 0);
    // Clearing, too, has to take the rows out by removal and not by a reset.
    QVERIFY(reset.isEmpty());
}

// The class is declared in a .cpp file, so the moc output included below has to be compiled
// together with it.
QTEST_MAIN(TestAssistantViewModel)

#include "tst_assistantviewmodel.moc"
