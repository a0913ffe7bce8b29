// The profile's logic: the language and province choices, the place line, the rate slider's
// ends and "Probar voz" translating then speaking, against a recording loopback server.

#include "heldworkerpool.h"
#include "historyexport.h"
#include "profileviewmodel.h"
#include "screenfixture.h"
#include "speechservice.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Builds the body the loopback server answers with, a compact object such as {"text":"Bonjour."}.
// An empty string still gives a well-formed {"text":""}, which the "empty translation" row relies
// on.
QByteArray translation(const QString &text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact);
}

// The three voices differ in name as well as locale, so comparing an utterance's voice name is
// enough to tell which one was picked.
const SpeechVoice frenchVoice{QLocale(QStringLiteral("fr_FR")), QStringLiteral("French")};
const SpeechVoice germanVoice{QLocale(QStringLiteral("de_DE")), QStringLiteral("German")};
const SpeechVoice spanishVoice{QLocale(QStringLiteral("es_ES")), QStringLiteral("Spanish")};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". The tests
// that need a screen build a ScreenFixture of their own, so state, server replies and the speech
// log do not leak from one test or row into the next.
class TestProfileViewModel : public QObject
{
    Q_OBJECT

private slots:
    void pickerEntriesInTableOrder();
    void placeLineBeforeAnythingIsKnown();
    void rateSliderEnds_data();
    void rateSliderEnds();
    void frenchThenProbarVoz();
    void rateAndVoiceAreReadWhenTheTranslationArrives();
    void everyTapIsItsOwnRequest();
    void spanishAndFailedTranslationsSpeakTheSentence_data();
    void spanishAndFailedTranslationsSpeakTheSentence();
    void translationAfterTheScreenHasGoneSpeaksNothing();
    void exportHistorySaysWhereOrWhy_data();
    void exportHistorySaysWhereOrWhy();
};

void TestProfileViewModel::pickerEntriesInTableOrder()
{
    const QVariantList languages = ProfileViewModel::languageEntries();
    // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps the
    // at(i) calls in the loop below within both lists.
    QCOMPARE(languages.size(), AppLanguage::all().size());
    // Each entry is a map wrapped in a QVariant. A missing key would come out as an empty string
    // and fail the comparisons below rather than crash.
    const auto text = [](const QVariant &entry) { return entry.toMap().value(QStringLiteral("text")).toString(); };
    const auto value = [](const QVariant &entry) { return entry.toMap().value(QStringLiteral("value")).toString(); };
    // The loop below checks only the codes, so these three literals are what pins the label's
    // form: flag, language name, middle dot, country.
    QCOMPARE(text(languages.first()), QStringLiteral("🇬🇶 Español · Guinea Ecuatorial"));
    QCOMPARE(text(languages.at(1)), QStringLiteral("🇬🇦 Français · Gabon"));
    QCOMPARE(text(languages.last()), QStringLiteral("🇨🇳 中文 · 中国"));
    for (qsizetype i = 0; i < languages.size(); ++i)
        QCOMPARE(value(languages.at(i)), AppLanguage::all().at(i).code);

    const QVariantList provinces = ProfileViewModel::provinceEntries();
    QCOMPARE(provinces.size(), AppState::provinces().size());
    for (qsizetype i = 0; i < provinces.size(); ++i) {
        // A province has no separate code: the text shown and the value picked must be the same
        // string.
        QCOMPARE(text(provinces.at(i)), AppState::provinces().at(i));
        QCOMPARE(value(provinces.at(i)), AppState::provinces().at(i));
    }
    QCOMPARE(ProfileViewModel::crops(),
             (QStringList{QStringLiteral("Cacao"), QStringLiteral("Plátano"), QStringLiteral("Yuca"),
                          QStringLiteral("Malanga"), QStringLiteral("Café"), QStringLiteral("Hortalizas")}));
}

void TestProfileViewModel::placeLineBeforeAnythingIsKnown()
{
    ScreenFixture fixture;
    auto screen = fixture.makeScreen<ProfileViewModel>();
    QCOMPARE(screen->placeLine(), QStringLiteral("Bioko Norte · Guinea Ecuatorial"));
    // The province stands for the place until a place is known.
    fixture.state->setProvince(QStringLiteral("Wele-Nzas"));
    QCOMPARE(screen->placeLine(), QStringLiteral("Wele-Nzas · Guinea Ecuatorial"));
    fixture.state->setPlaceName(QStringLiteral("Mongomo"));
    fixture.state->setPlaceDetail(QStringLiteral("Wele-Nzas, Guinea Ecuatorial"));
    // With a place known, both halves of the line change: the name replaces the province, and the
    // detail, which already carries the country, replaces the country alone.
    QCOMPARE(screen->placeLine(), QStringLiteral("Mongomo · Wele-Nzas, Guinea Ecuatorial"));
}

void TestProfileViewModel::rateSliderEnds_data()
{
    QTest::addColumn<double>("moved");
    QTest::addColumn<double>("stored");
    QTest::newRow("top end") << 0.65 << 0.65;
    // This value is a different double from 0.65 but differs only around the sixteenth decimal, so
    // it shows whether the upper end is a strict clamp.
    QTest::newRow("a hair past the top") << 0.6500000000000001 << 0.65;
    QTest::newRow("past the top") << 0.9 << 0.65;
    QTest::newRow("bottom end") << 0.35 << 0.35;
    QTest::newRow("below the bottom") << 0.0 << 0.35;
    QTest::newRow("in between") << 0.5 << 0.5;
}

void TestProfileViewModel::rateSliderEnds()
{
    QFETCH(double, moved);
    QFETCH(double, stored);
    ScreenFixture fixture;
    auto screen = fixture.makeScreen<ProfileViewModel>();
    screen->setVoiceRate(moved);
    QCOMPARE(fixture.state->voiceRate(), stored);
    // QCOMPARE on doubles is fuzzy and would let 0.6500000000000001 pass as 0.65. The plain ==
    // demands that exactly the end value was stored.
    QVERIFY(fixture.state->voiceRate() == stored);
}

void TestProfileViewModel::frenchThenProbarVoz()
{
    ScreenFixture fixture;
    fixture.services.voices.insert(QStringLiteral("fr-GA"), frenchVoice);
    // A Spanish voice is on offer too, so the voice check at the end can fail if the language
    // choice is ignored.
    fixture.services.voices.insert(QStringLiteral("es-GQ"), spanishVoice);
    fixture.client.server.setReply({.body = translation(QStringLiteral("Bonjour, je suis ton assistante agricole de Brotela."))});
    auto screen = fixture.makeScreen<ProfileViewModel>();

    // What choosing "Français" in the picker does.
    fixture.state->setLanguage(ProfileViewModel::languageEntries().at(1).toMap().value(QStringLiteral("value")).toString());
    QCOMPARE(fixture.state->language(), QStringLiteral("fr"));
    screen->tryVoice();
    // The utterance can come only after the request has gone out and its answer is back, so this
    // wait has to run the event loop. Everything checked below depends on it having ended.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.services.synthesizers.last()->utterances.size(), 1, 10000);

    QCOMPARE(fixture.client.server.requests().size(), 1);
    const QJsonObject sent = fixture.requestBody(0);
    QCOMPARE(sent.value(QStringLiteral("text")).toString(), ProfileViewModel::voiceSample);
    QCOMPARE(sent.value(QStringLiteral("lang")).toString(), QStringLiteral("fr"));
    const SpeechUtterance utterance = fixture.services.synthesizers.last()->utterances.last();
    QCOMPARE(utterance.text, QStringLiteral("Bonjour, je suis ton assistante agricole de Brotela."));
    // The voice may be absent, so it is checked before it is dereferenced on the next line.
    QVERIFY(utterance.voice);
    QCOMPARE(utterance.voice->name, frenchVoice.name);
    // The state keeps the rate as a double and the utterance as a float; QCOMPARE needs both sides
    // to be of one type.
    QCOMPARE(utterance.rate, float(fixture.state->voiceRate()));
}

// Splits what is fixed at the tap from what is read later. The target language belongs to the
// request, while rate and voice come from the state when the answer arrives, so here a French text
// is read by the German voice at 0.6.
void TestProfileViewModel::rateAndVoiceAreReadWhenTheTranslationArrives()
{
    ScreenFixture fixture;
    fixture.services.voices.insert(QStringLiteral("fr-GA"), frenchVoice);
    fixture.services.voices.insert(QStringLiteral("de-DE"), germanVoice);
    fixture.state->setLanguage(QStringLiteral("fr"));
    fixture.client.server.setReply({.body = translation(QStringLiteral("Bonjour."))});
    auto screen = fixture.makeScreen<ProfileViewModel>();

    screen->tryVoice();
    // Changed while the translation is on its way.
    fixture.state->setVoiceRate(0.6);
    // No event loop runs between the tap and this line, so the answer cannot have been handled
    // before both changes are in place.
    fixture.state->setLanguage(QStringLiteral("de"));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.services.synthesizers.last()->utterances.size(), 1, 10000);

    QCOMPARE(fixture.requestBody(0).value(QStringLiteral("lang")).toString(), QStringLiteral("fr"));
    const SpeechUtterance utterance = fixture.services.synthesizers.last()->utterances.last();
    QCOMPARE(utterance.text, QStringLiteral("Bonjour."));
    QCOMPARE(utterance.rate, 0.6f);
    QCOMPARE(utterance.voice->name, germanVoice.name);
}

void TestProfileViewModel::everyTapIsItsOwnRequest()
{
    ScreenFixture fixture;
    fixture.state->setLanguage(QStringLiteral("en"));
    fixture.client.server.setReply({.body = translation(QStringLiteral("Hello, I am your farming assistant."))});
    auto screen = fixture.makeScreen<ProfileViewModel>();
    // The second tap comes before the event loop has run, so the first request is still
    // unanswered. It must neither be swallowed nor replace the first: two requests and two
    // utterances are expected.
    screen->tryVoice();
    screen->tryVoice();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.services.synthesizers.last()->utterances.size(), 2, 10000);
    QCOMPARE(fixture.client.server.requests().size(), 2);
    // Each answer is read when it comes; the later one cuts the earlier one off.
    const QString spoken = QStringLiteral("speak Hello, I am your farming assistant.");
    // Comparing the whole log checks the order as well as the count: a stop comes directly before
    // each speak.
    QCOMPARE(fixture.services.speechLog, (QStringList{QStringLiteral("stop"), spoken, QStringLiteral("stop"), spoken}));
}

void TestProfileViewModel::spanishAndFailedTranslationsSpeakTheSentence_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("requests");
    // The server would answer "x" here, so a needless request would show up both in the request
    // count and in the spoken text.
    QTest::newRow("Spanish needs no translation") << QStringLiteral("es") << 200 << translation(QStringLiteral("x")) << 0;
    QTest::newRow("server error") << QStringLiteral("pt") << 500 << QByteArray("{\"detail\": \"down\"}") << 1;
    QTest::newRow("empty translation") << QStringLiteral("ru") << 200 << translation(QString()) << 1;
}

void TestProfileViewModel::spanishAndFailedTranslationsSpeakTheSentence()
{
    QFETCH(QString, language);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, requests);
    ScreenFixture fixture;
    fixture.state->setLanguage(language);
    fixture.client.server.setReply({.status = status, .body = body});
    auto screen = fixture.makeScreen<ProfileViewModel>();
    screen->tryVoice();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.services.synthesizers.last()->utterances.size(), 1, 10000);
    // All rows end the same way: whether the translation is skipped, fails or comes back empty,
    // the original sentence is spoken, so the tap is never silent.
    QCOMPARE(fixture.services.synthesizers.last()->utterances.last().text, ProfileViewModel::voiceSample);
    QCOMPARE(fixture.client.server.requests().size(), requests);
}

void TestProfileViewModel::translationAfterTheScreenHasGoneSpeaksNothing()
{
    ScreenFixture fixture;
    fixture.state->setLanguage(QStringLiteral("fr"));
    fixture.client.server.setReply({.body = translation(QStringLiteral("Bonjour."))});
    // The spy sits on the network manager, which outlives the screen, and is set up before the tap
    // so that the end of the reply cannot be missed.
    QSignalSpy answered(&fixture.client.manager, &QNetworkAccessManager::finished);
    auto screen = fixture.makeScreen<ProfileViewModel>();
    screen->tryVoice();
    // Destroys the view model while its request is still under way; the answer then arrives with
    // no screen to act on it.
    screen.reset();
    // The request's own task has run on by the time the manager reports the reply finished.
    QVERIFY(answered.wait(10000));
    // Shows that a request really went out, so the silence checked next is not just the result of
    // nothing having been asked.
    QCOMPARE(fixture.client.server.requests().size(), 1);
    // Only "speak " entries count; a "stop" in the log is allowed.
    QVERIFY(fixture.services.speechLog.filter(QStringLiteral("speak ")).isEmpty());
}

void TestProfileViewModel::exportHistorySaysWhereOrWhy_data()
{
    QTest::addColumn<bool>("documentsIsAFile");
    QTest::addColumn<QString>("status");
    const QString folder = QStringLiteral("Brotela ") + QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("written") << false << QStringLiteral("Historial exportado en Documentos/") + folder;
    QTest::newRow("documents cannot be made") << true << HistoryExport::failureText;
}

void TestProfileViewModel::exportHistorySaysWhereOrWhy()
{
    QFETCH(bool, documentsIsAFile);
    QFETCH(QString, status);
    // The documents location of a home of its own: $HOME/Documents, with no user-dirs file.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    // Runs on each way out, including the early return below and a failed check, so later tests do
    // not inherit the temporary home. Being declared after home, it is destroyed first, and the
    // variables are put back before the folder is removed.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
    // An empty plain file takes the name the folder needs, so the folder cannot be created,
    // whatever rights the user running the test has.
    if (documentsIsAFile) {
        QFile file(documents);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    ScreenFixture fixture;
    DiagnosisRecord record;
    record.province = QStringLiteral("Litoral");
    record.imageData = QByteArray("jpeg bytes");
    // One record has a picture and the other has none, so the export must write one photo file and
    // still finish.
    fixture.state->setHistory({record, DiagnosisRecord {}});
    auto screen = fixture.makeScreen<ProfileViewModel>();
    QSignalSpy spy(screen.get(), &ProfileViewModel::exportStatusChanged);

    // The worker pool is held, so the first export is surely still running at the second tap,
    // which starts nothing.
    HeldWorkerPool pool;
    QVERIFY(pool.waitUntilHeld());
    screen->exportHistory();
    screen->exportHistory();
    QVERIFY(screen->exporting());
    pool.release();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->exporting(), 20000);
    QVERIFY(!screen->exporting());
    QCOMPARE(screen->exportStatus(), status);
    // Two changes of status cover the whole run. An export started by the second tap would add its
    // own.
    QCOMPARE(spy.size(), 2);

    if (documentsIsAFile) {
        QVERIFY(QFileInfo(documents).isFile());
        return;
    }
    // Hidden folders are counted as well, so a leftover working folder beside the finished one
    // would fail here.
    QCOMPARE(QDir(documents).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
    // Takes what follows the first slash of the status, that is "Brotela " and the day, so the
    // folder opened is the very one the user was told about.
    const QString folder = QDir(documents).filePath(status.section(QLatin1Char('/'), 1));
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList {QStringLiteral("foto-001.jpg"), HistoryExport::tableFileName}));
}

QTEST_MAIN(TestProfileViewModel)

#include "tst_profileviewmodel.moc"
