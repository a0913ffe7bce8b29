// The result screen's logic: its cards, header, metrics and summary from a record, the
// translation against a loopback server, reading aloud, and the applied mark in the history.

#include "resultfixtures.h"
#include "resultviewmodel.h"
#include "screenfixture.h"
#include "testjpeg.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

// Checks a result view model through its public interface against literal Spanish texts, figures
// and picture sizes. The cases about cards, header, metrics, summary and picture hand a record to
// a bare model, as those need neither state nor services. The cases about translation, speech and
// history build a Screen, whose request list, speech log and store show the effects afterwards.
// There the record is set first and then appeared() starts reading and translation. Answers come
// through the event loop, so a case must wait for translationFinished or poll before it compares
// translated texts. The two metatype declarations let the lists travel in data columns.
Q_DECLARE_METATYPE(QList<ResultSection>)
Q_DECLARE_METATYPE(QList<ResultMetric>)

namespace {

// The rows of cards_data() end with this card, even the one for an empty Diagnosis, so its wording
// is kept in one place.
const QString followUpBody = u"Día 7: revisa la planta y compara síntomas.\nDía 14: vuelve a escanear para medir la evolución."_s;
const ResultSection followUp{u"Seguimiento"_s, followUpBody};

// Sets nothing but the treatments, so a row sees the treatment cards and the follow-up alone. The
// optional is engaged even when the Treatment passed in is empty.
Diagnosis withTreatments(Treatment treatments)
{
    Diagnosis diagnosis;
    diagnosis.treatments = std::move(treatments);
    return diagnosis;
}

// The result screen in its world, with the app language and voice reading as given.
struct Screen : ScreenFixture
{
    // The defaults give a Spanish screen that does not read by itself; a case that expects
    // automatic reading must pass true for voice.
    explicit Screen(const QString &language = u"es"_s, bool voice = false)
    {
        // The settings go into the state before the model is attached, so the model starts with
        // them instead of reacting to a change.
        state->setLanguage(language);
        state->setVoiceEnabled(voice);
        model->setState(state.get());
        model->setServices(services.services());
    }

    // A new screen on the current state, as after a restart.
    static void reopen(Screen &screen)
    {
        // The assignment destroys any model still there. Language and voice are not set again:
        // they come from whatever screen.state holds now, so a case that replaces the state must
        // do so before calling this.
        screen.model = std::make_unique<ResultViewModel>();
        screen.model->setState(screen.state.get());
        screen.model->setServices(screen.services.services());
    }

    // The log also holds entries such as "pause" and "stop". Filtering keeps order and repeats, so
    // the size of the result counts how often a reading was started.
    [[nodiscard]] QStringList spoken() const { return services.speechLog.filter(QRegularExpression(u"^speak "_s)); }

    // Held by pointer so that a case can destroy or replace the screen's model midway. As a member
    // of the derived struct it is destroyed before the state and services of the base, to which it
    // is attached.
    std::unique_ptr<ResultViewModel> model = std::make_unique<ResultViewModel>();
};

// Has both texts that get translated, the condition and the description. The severity "alta" is
// shown as "Crítica", and neither crop nor severity leads to a request.
Diagnosis translatable()
{
    Diagnosis diagnosis;
    diagnosis.conditionDetected = u"Mazorca negra"_s;
    diagnosis.cropDetected = u"Cacao"_s;
    diagnosis.severityLevel = u"alta"_s;
    diagnosis.description = u"Hongo en la mazorca."_s;
    return diagnosis;
}

// The body of a successful answer, for example {"text":"Champignon."}; the answer uses the same
// "text" key as the request.
QByteArray translation(const QString &text)
{
    return QJsonDocument(QJsonObject{{u"text"_s, text}}).toJson(QJsonDocument::Compact);
}

// Fills in the body and leaves the other fields of the reply at their defaults.
RawHttpServer::Reply translationReply(const QString &text)
{
    RawHttpServer::Reply reply;
    reply.body = translation(text);
    return reply;
}

} // namespace

// Qt Test runs each slot ending in _data before its namesake, to supply the rows. The class has no
// members, and each case builds its own model or Screen, so no case depends on what another left
// behind.
class TestResultViewModel : public QObject
{
    Q_OBJECT

private slots:
    void cards_data();
    void cards();
    void standinDiagnosisShowsEveryCard();
    void header_data();
    void header();
    void metrics_data();
    void metrics();
    void spokenTextOfTheExample();

    void spanishSendsNothing();
    void translatesConditionThenDescriptionOneAfterTheOther();
    void refusedConnectionKeepsSpanishAndStillReads();
    void translationOutlivesTheScreen();
    void readingStartsAtOnceWithNoNetwork();
    void keptTranslationShowsWithNoNetwork();
    void leavingStopsTheReading();
    void voiceControls();

    void appliedChangesOnlyItsEntryAndSaves();
    void recordMissingFromHistoryChangesOnlyTheScreen();
    void assistantGetsThisDiagnosis();

    void headerPicture_data();
    void headerPicture();
};

// Most rows fill one field and expect its card followed by the follow-up. They pin down how
// missing differs from empty: a present but empty text, remedy, product or safety part still gives
// a card, while an empty list gives none.
void TestResultViewModel::cards_data()
{
    QTest::addColumn<Diagnosis>("diagnosis");
    QTest::addColumn<QList<ResultSection>>("expected");

    QTest::newRow("nothing") << Diagnosis() << QList<ResultSection>{followUp};

    Diagnosis described;
    described.description = u"Hongo."_s;
    QTest::newRow("description") << described << QList<ResultSection>{{u"Qué está pasando"_s, u"Hongo."_s}, followUp};
    // Assigning a null string keeps the optional engaged, unlike reset(), so the card stays and
    // has an empty body.
    described.description = QString();
    QTest::newRow("empty description is present") << described
                                                   << QList<ResultSection>{{u"Qué está pasando"_s, QString()}, followUp};

    Diagnosis symptoms;
    // The list is present but has no items, and unlike an empty description that drops the card.
    symptoms.symptoms = QStringList();
    QTest::newRow("no symptoms") << symptoms << QList<ResultSection>{followUp};
    symptoms.symptoms = QStringList{u"hojas amarillas"_s};
    QTest::newRow("one symptom") << symptoms
                                 << QList<ResultSection>{{u"Síntomas visibles"_s, u"• hojas amarillas"_s}, followUp};
    // Items are joined by a line break, with none after the last one.
    symptoms.symptoms = QStringList{u"hojas amarillas"_s, u"manchas"_s};
    QTest::newRow("two symptoms") << symptoms
                                  << QList<ResultSection>{{u"Síntomas visibles"_s, u"• hojas amarillas\n• manchas"_s}, followUp};

    // The braces build a default Treatment, so the plan exists but has no parts, and nothing is
    // shown for it.
    QTest::newRow("empty plan") << withTreatments({}) << QList<ResultSection>{followUp};

    Treatment organicDose;
    // With no name the card falls back to a general title, and the missing recipe and cost leave
    // no blank lines around the dose.
    organicDose.organicHome = Treatment::Organic{.dosageBackpack15L = u"2 L"_s};
    QTest::newRow("remedy with a dose only")
            << withTreatments(organicDose)
            << QList<ResultSection>{{u"Tratamiento natural"_s, u"Dosis mochila 15 L: 2 L"_s}, followUp};

    Treatment organicEmpty;
    organicEmpty.organicHome = Treatment::Organic{};
    QTest::newRow("remedy with nothing") << withTreatments(organicEmpty)
                                         << QList<ResultSection>{{u"Tratamiento natural"_s, QString()}, followUp};

    Treatment organicFull;
    // The values are name, recipe, dose and cost. The name becomes the title, and the other three
    // are joined by blank lines; the dose alone gets a label.
    organicFull.organicHome = Treatment::Organic{u"Caldo"_s, u"Mezcle."_s, u"150 g"_s, u"700 FCFA"_s};
    QTest::newRow("remedy in full") << withTreatments(organicFull)
                                    << QList<ResultSection>{{u"Caldo"_s, u"Mezcle.\n\nDosis mochila 15 L: 150 g\n\n700 FCFA"_s},
                                                            followUp};

    Treatment organicNoDose;
    // Leaving out the middle part must leave neither its label nor a double gap: two parts, one
    // blank line between them.
    organicNoDose.organicHome = Treatment::Organic{.recipe = u"Mezcle."_s, .costEstimate = u"700 FCFA"_s};
    QTest::newRow("remedy without a dose") << withTreatments(organicNoDose)
                                           << QList<ResultSection>{{u"Tratamiento natural"_s, u"Mezcle.\n\n700 FCFA"_s},
                                                                   followUp};

    Treatment chemicalFull;
    // Unlike a remedy's name, the active ingredient opens the body and the title stays fixed. The
    // last value, 600, is the cost in FCFA, which must not appear in the text.
    chemicalFull.chemicalCommercial = Treatment::Chemical{u"Cobre"_s, u"50 g"_s, u"1 000 m²"_s, 600};
    QTest::newRow("product in full, no FCFA")
            << withTreatments(chemicalFull)
            << QList<ResultSection>{{u"Tratamiento comercial"_s, u"Cobre\n\nDosis mochila 15 L: 50 g\n\n1 000 m²"_s}, followUp};

    Treatment chemicalEmpty;
    // The cost is the one field set and it is not shown, so the card appears with an empty body.
    chemicalEmpty.chemicalCommercial = Treatment::Chemical{.costEstimateFcfa = 600};
    QTest::newRow("product with nothing shown") << withTreatments(chemicalEmpty)
                                                << QList<ResultSection>{{u"Tratamiento comercial"_s, QString()}, followUp};

    Treatment practices;
    practices.culturalPractices = QStringList();
    QTest::newRow("no practices") << withTreatments(practices) << QList<ResultSection>{followUp};
    practices.culturalPractices = QStringList{u"Pode"_s, u"Drene"_s};
    QTest::newRow("practices") << withTreatments(practices)
                               << QList<ResultSection>{{u"Prevención"_s, u"• Pode\n• Drene"_s}, followUp};

    Treatment safetyEmpty;
    // The sentence keeps its shape when nothing is known: each of its three figures is replaced by
    // "sin dato".
    safetyEmpty.safety = Treatment::Safety{};
    QTest::newRow("safety with nothing")
            << withTreatments(safetyEmpty)
            << QList<ResultSection>{{u"Seguridad"_s, u"Protección: sin dato. Reingreso: sin dato. Cosecha: sin dato."_s},
                                    followUp};

    // A real 0 is a figure like any other; only a missing one is "sin dato".
    Treatment safetyZero;
    // The empty list of protective gear is engaged, yet it reads as "sin dato" like a missing one;
    // the two zeros are printed as figures.
    safetyZero.safety = Treatment::Safety{0, 0, QStringList()};
    QTest::newRow("safety with zero intervals")
            << withTreatments(safetyZero)
            << QList<ResultSection>{{u"Seguridad"_s, u"Protección: sin dato. Reingreso: 0 h. Cosecha: 0 días."_s}, followUp};

    Treatment safetyHarvestOnly;
    safetyHarvestOnly.safety = Treatment::Safety{.phiDays = 21, .ppeRequired = QStringList{u"guantes"_s}};
    QTest::newRow("safety without a re-entry figure")
            << withTreatments(safetyHarvestOnly)
            << QList<ResultSection>{{u"Seguridad"_s, u"Protección: guantes. Reingreso: sin dato. Cosecha: 21 días."_s},
                                    followUp};

    Treatment safetyFull;
    // The struct takes harvest days before re-entry hours, while the sentence prints them the
    // other way round: 14, 24 becomes "Reingreso: 24 h. Cosecha: 14 días." Different numbers let
    // the row catch a swap.
    safetyFull.safety = Treatment::Safety{14, 24, QStringList{u"guantes"_s, u"mascarilla"_s}};
    QTest::newRow("safety in full")
            << withTreatments(safetyFull)
            << QList<ResultSection>{{u"Seguridad"_s, u"Protección: guantes, mascarilla. Reingreso: 24 h. Cosecha: 14 días."_s},
                                    followUp};

    // Cards keep the table's order whatever order the fields were filled in.
    Diagnosis all = withTreatments(safetyFull);
    // Writing through the arrow is valid because withTreatments() has engaged the optional.
    all.treatments->culturalPractices = QStringList{u"Pode"_s};
    all.treatments->chemicalCommercial = Treatment::Chemical{.activeIngredient = u"Cobre"_s};
    all.treatments->organicHome = Treatment::Organic{.recipe = u"Mezcle."_s};
    all.symptoms = QStringList{u"manchas"_s};
    all.description = u"Hongo."_s;
    QTest::newRow("every card")
            << all
            << QList<ResultSection>{{u"Qué está pasando"_s, u"Hongo."_s},
                                    {u"Síntomas visibles"_s, u"• manchas"_s},
                                    {u"Tratamiento natural"_s, u"Mezcle."_s},
                                    {u"Tratamiento comercial"_s, u"Cobre"_s},
                                    {u"Prevención"_s, u"• Pode"_s},
                                    {u"Seguridad"_s, u"Protección: guantes, mascarilla. Reingreso: 24 h. Cosecha: 14 días."_s},
                                    followUp};
}

void TestResultViewModel::cards()
{
    QFETCH(Diagnosis, diagnosis);
    QFETCH(QList<ResultSection>, expected);
    ResultViewModel model;
    model.setDiagnosisRecord(recordOf(diagnosis));
    QCOMPARE(model.sections(), expected);
    // QML reads the same cards.
    const QVariantList shown = model.property("sections").toList();
    // QCOMPARE leaves the function on failure, so the size check also guards the calls to last()
    // below. The expected list is never empty, as it ends with the follow-up.
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(shown.last().toMap().value(u"body"_s).toString(), expected.last().body);
}

void TestResultViewModel::standinDiagnosisShowsEveryCard()
{
    ResultViewModel model;
    model.setDiagnosisRecord(recordOf(standinBlackPod()));
    QStringList titles;
    for (const ResultSection &card : model.sections())
        titles.append(card.title);
    QCOMPARE(titles, (QStringList{u"Qué está pasando"_s, u"Síntomas visibles"_s, u"Caldo bordelés al 1 %"_s,
                                  u"Tratamiento comercial"_s, u"Prevención"_s, u"Seguridad"_s, u"Seguimiento"_s}));
    // The title check above has established seven cards, so index 5 exists and is the safety card.
    QCOMPARE(model.sections().at(5).body,
             u"Protección: Guantes de nitrilo, Gafas de protección, Mascarilla, Camisa de manga larga y pantalón "
             "largo, Botas de goma. Reingreso: 48 h. Cosecha: 14 días."_s);
}

void TestResultViewModel::header_data()
{
    QTest::addColumn<Diagnosis>("diagnosis");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");

    // "low" is an English level and "alta" in the next row a Spanish one; both must map to a
    // Spanish label, here "Leve" and "Crítica".
    Diagnosis sparse;
    sparse.severityLevel = u"low"_s;
    QTest::newRow("no condition, no crop") << sparse << u"Litoral"_s << u"Diagnóstico"_s
                                           << u"Cultivo · Litoral · Severidad Leve"_s;
    QTest::newRow("full") << translatable() << u"Bioko Norte"_s << u"Mazorca negra"_s
                          << u"Cacao · Bioko Norte · Severidad Crítica"_s;
    // The subtitle keeps its three places, so an empty province leaves two separators with two
    // spaces between them. A missing severity reads as "Moderada".
    QTest::newRow("no severity") << Diagnosis() << QString() << u"Diagnóstico"_s << u"Cultivo ·  · Severidad Moderada"_s;
}

void TestResultViewModel::header()
{
    QFETCH(Diagnosis, diagnosis);
    QFETCH(QString, province);
    ResultViewModel model;
    model.setDiagnosisRecord(recordOf(diagnosis, province));
    QTEST(model.title(), "title");
    QTEST(model.subtitle(), "subtitle");
}

void TestResultViewModel::metrics_data()
{
    QTest::addColumn<std::optional<double>>("confidence");
    QTest::addColumn<std::optional<double>>("severityPercentage");
    QTest::addColumn<QList<ResultMetric>>("expected");

    // Builds the expected metric from the whole number shown, so the rows state the result of the
    // conversion and not the way to it.
    const auto confidence = [](int value) { return ResultMetric{u"Confianza"_s, value, u"%"_s}; };
    const auto damaged = [](int value) { return ResultMetric{u"Área dañada"_s, value, u"%"_s}; };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();

    // Confidence is a fraction that is scaled and rounded: 0.856 is 85.6 %, shown as 86. A missing
    // damaged area drops its metric instead of showing 0.
    QTest::newRow("no percentage") << std::optional(0.856) << std::optional<double>() << QList{confidence(86)};
    // The damaged area is already a percentage and is cut, not rounded: 37.9 gives 37, while the
    // confidence beside it is rounded up.
    QTest::newRow("cut toward zero") << std::optional(0.856) << std::optional(37.9) << QList{confidence(86), damaged(37)};
    // Rounding down or to the nearest would give -1 here; cutting toward zero gives 0.
    QTest::newRow("negative cut toward zero") << std::optional(0.5) << std::optional(-0.7) << QList{confidence(50), damaged(0)};
    QTest::newRow("zero is a percentage") << std::optional(0.5) << std::optional(0.0) << QList{confidence(50), damaged(0)};
    // Converting NaN or a value outside the range of int is undefined in C++, so the model has to
    // handle these before the cast. This row expects 0 for NaN, and the ones below expect the
    // nearest limit of int.
    QTest::newRow("not a number") << std::optional(0.5) << std::optional(std::nan("")) << QList{confidence(50), damaged(0)};
    QTest::newRow("infinite") << std::optional(0.5) << std::optional(infinity) << QList{confidence(50), damaged(most)};
    QTest::newRow("minus infinite") << std::optional(0.5) << std::optional(-infinity) << QList{confidence(50), damaged(least)};
    QTest::newRow("beyond int") << std::optional(0.5) << std::optional(1e12) << QList{confidence(50), damaged(most)};
}

void TestResultViewModel::metrics()
{
    QFETCH(std::optional<double>, confidence);
    QFETCH(std::optional<double>, severityPercentage);
    Diagnosis diagnosis;
    diagnosis.confidence = confidence;
    diagnosis.severityPercentage = severityPercentage;
    ResultViewModel model;
    model.setDiagnosisRecord(recordOf(diagnosis));
    QTEST(model.metrics(), "expected");
}

void TestResultViewModel::spokenTextOfTheExample()
{
    Diagnosis diagnosis = translatable();
    // Removes the description altogether. The summary then still ends with the space that would
    // have separated it, and that space is part of the expected text.
    diagnosis.description.reset();
    ResultViewModel model;
    model.setDiagnosisRecord(recordOf(diagnosis));
    QCOMPARE(model.spokenText(), u"Mazorca negra en Cacao. Severidad Crítica. "_s);

    model.setDiagnosisRecord(recordOf(translatable()));
    QCOMPARE(model.spokenText(), u"Mazorca negra en Cacao. Severidad Crítica. Hongo en la mazorca."_s);
    model.setDiagnosisRecord(recordOf(Diagnosis()));
    QCOMPARE(model.spokenText(), u"Diagnóstico en tu cultivo. Severidad Moderada. "_s);
}

void TestResultViewModel::spanishSendsNothing()
{
    Screen screen(u"es"_s, true);
    QVERIFY(screen.client.listening);
    screen.model->setDiagnosisRecord(recordOf(translatable()));
    QSignalSpy finished(screen.model.get(), &ResultViewModel::translationFinished);
    screen.model->appeared();
    // With nothing to ask, the signal may come while appeared() is still running. wait() reacts to
    // new signals alone, so the count has to be looked at first.
    QVERIFY(finished.count() == 1 || finished.wait());

    QVERIFY(screen.client.server.requests().isEmpty());
    // In Spanish each text stands as its own translation. The map is keyed by the source text and
    // holds just the condition and the description.
    const QHash<QString, QString> identity{{u"Mazorca negra"_s, u"Mazorca negra"_s},
                                           {u"Hongo en la mazorca."_s, u"Hongo en la mazorca."_s}};
    QCOMPARE(screen.model->translated(), identity);
    QCOMPARE(screen.spoken(), QStringList{u"speak "_s + screen.model->spokenText()});
}

void TestResultViewModel::translatesConditionThenDescriptionOneAfterTheOther()
{
    Screen screen(u"fr"_s, false);
    auto &client = screen.client;
    QVERIFY(client.listening);
    // Each answer is chosen when its request comes in; a second request already built by then
    // would mean the two were sent side by side.
    QList<qsizetype> builtAtArrival;
    // The reply is set while the request is being announced, and the server uses it for that same
    // request. By then the request is already in requests(), so a size of 1 means the first one.
    connect(&client.server, &RawHttpServer::requestReceived, this, [&] {
        builtAtArrival.append(client.manager.built().size());
        client.server.setReply({.body = translation(client.server.requests().size() == 1 ? u"Pourriture brune"_s
                                                                                         : u"Champignon."_s)});
    });
    screen.model->setDiagnosisRecord(recordOf(translatable()));
    QSignalSpy titles(screen.model.get(), &ResultViewModel::titleChanged);
    QSignalSpy finished(screen.model.get(), &ResultViewModel::translationFinished);
    screen.model->appeared();
    // No event has been processed since appeared(), so the Spanish title must still be there until
    // the first answer lands.
    QCOMPARE(screen.model->title(), u"Mazorca negra"_s);
    QVERIFY(finished.wait());

    // One request had been built when the first arrived and two when the second did. Requests sent
    // together would give 2 at the first arrival.
    QCOMPARE(builtAtArrival, (QList<qsizetype>{1, 2}));
    QCOMPARE(client.server.requests().size(), 2);
    QCOMPARE(screen.requestBody(0).value(u"text"_s).toString(), u"Mazorca negra"_s);
    QCOMPARE(screen.requestBody(0).value(u"lang"_s).toString(), u"fr"_s);
    QCOMPARE(screen.requestBody(1).value(u"text"_s).toString(), u"Hongo en la mazorca."_s);

    QCOMPARE(screen.model->title(), u"Pourriture brune"_s);
    QCOMPARE(screen.model->sections().first().body, u"Champignon."_s);
    // The title changes with the condition's answer; the description's answer must not announce it
    // again.
    QCOMPARE(titles.count(), 1);
    // The summary is built from the record as received, and voice reading is off.
    QVERIFY(screen.model->spokenText().startsWith(u"Mazorca negra en Cacao"_s));
    QVERIFY(screen.spoken().isEmpty());
}

void TestResultViewModel::refusedConnectionKeepsSpanishAndStillReads()
{
    Screen screen(u"fr"_s, true);
    QVERIFY(screen.client.refuseConnections());

    screen.model->setDiagnosisRecord(recordOf(translatable()));
    QSignalSpy finished(screen.model.get(), &ResultViewModel::translationFinished);
    screen.model->appeared();
    QVERIFY(finished.wait());

    // The failure of the first request does not cancel the second, and neither has been repeated
    // by the time the translation reports that it finished.
    QCOMPARE(screen.client.manager.built().size(), 2);
    QCOMPARE(screen.model->title(), u"Mazorca negra"_s);
    QCOMPARE(screen.model->sections().first().body, u"Hongo en la mazorca."_s);
    QCOMPARE(screen.spoken(), QStringList{u"speak "_s + screen.model->spokenText()});
}

void TestResultViewModel::translationOutlivesTheScreen()
{
    Screen screen(u"fr"_s, true);
    QVERIFY(screen.client.listening);
    screen.client.server.setReply({.body = translation(u"Pourriture"_s)});
    const DiagnosisRecord record = recordOf(translatable());
    // Translations are kept for entries of the history, so the record must be in it for
    // keptTranslations() to have something to return later.
    screen.state->setHistory({record});
    screen.model->setDiagnosisRecord(record);
    // Taken now because the model will be gone by the end of the case.
    const QString summary = screen.model->spokenText();
    screen.model->appeared();
    // The summary is the record's own text: it is read at once, before any translation.
    QCOMPARE(screen.spoken(), QStringList{u"speak "_s + summary});
    // No event loop has run since appeared(), so no answer has been handled yet: the screen goes
    // away with the translation still under way.
    screen.model->disappeared();
    screen.model.reset();

    // The task carries on with what it holds and keeps the translations for the entry.
    QTRY_VERIFY(screen.state->keptTranslations(record.id, u"fr"_s).has_value());
    QCOMPARE(screen.client.server.requests().size(), 2);
    // The translation that finishes after the screen is gone must not start a second reading.
    QCOMPARE(screen.spoken().size(), 1);
}

void TestResultViewModel::readingStartsAtOnceWithNoNetwork()
{
    Screen screen(u"fr"_s, true);
    // Set before appeared(), so that the translation is held back from the start.
    screen.services.reachability.setStatus(Reachability::Status::Offline);
    screen.client.server.setReply(translationReply(u"Pourriture"_s));
    screen.model->setDiagnosisRecord(recordOf(translatable()));
    QSignalSpy finished(screen.model.get(), &ResultViewModel::translationFinished);

    QElapsedTimer clock;
    clock.start();
    screen.model->appeared();
    QTRY_COMPARE_WITH_TIMEOUT(screen.spoken(), QStringList{u"speak "_s + screen.model->spokenText()}, 1000);
    QVERIFY(clock.elapsed() < 1000);

    // Offline, nothing is asked: the texts stay as received until the network is back.
    QTest::qWait(200);
    // Checks the requests built, not those received: an attempt that failed on its way would show
    // up here too.
    QVERIFY(screen.client.manager.built().isEmpty());
    QCOMPARE(screen.model->title(), u"Mazorca negra"_s);
    screen.services.reachability.setStatus(Reachability::Status::Online);
    // The change of status starts the held translation without another call to appeared().
    QVERIFY(finished.count() == 1 || finished.wait());
    QCOMPARE(screen.client.server.requests().size(), 2);
    QCOMPARE(screen.model->title(), u"Pourriture"_s);
    // Reading does not start again when the translation lands.
    QCOMPARE(screen.spoken().size(), 1);
}

void TestResultViewModel::keptTranslationShowsWithNoNetwork()
{
    Screen screen(u"fr"_s, false);
    int answers = 0;
    connect(&screen.client.server, &RawHttpServer::requestReceived, this, [&] {
        // The pre-increment counts the request now being answered: 1 is the condition, anything
        // later the description.
        screen.client.server.setReply(translationReply(++answers == 1 ? u"Pourriture brune"_s : u"Champignon."_s));
    });
    const DiagnosisRecord record = recordOf(translatable());
    // A second entry that stays in the history when the first is removed below, so the removal is
    // tested on a list that is not empty.
    const DiagnosisRecord other = recordOf(Diagnosis());
    screen.state->setHistory({record, other});
    screen.model->setDiagnosisRecord(record);
    QSignalSpy finished(screen.model.get(), &ResultViewModel::translationFinished);
    screen.model->appeared();
    QVERIFY(finished.wait());
    QCOMPARE(screen.client.server.requests().size(), 2);

    // A later run, with no network at all: the result shows translated at once, asking nothing.
    screen.model.reset();
    // The new state is built from the same store, so it knows just what the first run saved. The
    // model was dropped beforehand because it was attached to the old state.
    screen.state = std::make_unique<AppState>(&screen.store);
    QVERIFY(screen.client.refuseConnections());
    screen.services.reachability.setStatus(Reachability::Status::Offline);
    // The request manager lives on from the first run and already counts its two requests, so the
    // check below needs this starting value.
    const qsizetype built = screen.client.manager.built().size();
    Screen::reopen(screen);
    screen.model->setDiagnosisRecord(record);
    screen.model->appeared();
    // There is no wait between appeared() and this check: kept translations have to be in place by
    // the time the call returns.
    QCOMPARE(screen.model->title(), u"Pourriture brune"_s);
    QCOMPARE(screen.model->sections().first().body, u"Champignon."_s);
    // The network coming back asks nothing either: all is known.
    screen.services.reachability.setStatus(Reachability::Status::Online);
    QTest::qWait(100);
    QCOMPARE(screen.client.manager.built().size(), built);

    // Another language is not this one; an entry gone from the history takes its translations.
    QVERIFY(!screen.state->keptTranslations(record.id, u"en"_s));
    screen.state->setHistory({other});
    QVERIFY(!screen.state->keptTranslations(record.id, u"fr"_s));
    // The saved data is searched for the id as it is written there, in upper case and without
    // braces, to show that the translations left the store and not just memory.
    QVERIFY(!screen.store.data(u"translations"_s)->contains(record.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
}

void TestResultViewModel::leavingStopsTheReading()
{
    Screen screen(u"es"_s, true);
    screen.model->setDiagnosisRecord(recordOf(translatable()));
    QSignalSpy finished(screen.model.get(), &ResultViewModel::translationFinished);
    screen.model->appeared();
    QVERIFY(finished.count() == 1 || finished.wait());
    // Makes sure a reading was started; otherwise the "stop" below would say nothing about leaving
    // the screen.
    QCOMPARE(screen.spoken().size(), 1);
    screen.model->disappeared();
    QCOMPARE(screen.services.speechLog.last(), u"stop"_s);
}

void TestResultViewModel::voiceControls()
{
    Screen screen;
    screen.state->setVoiceRate(0.7);
    screen.state->setLanguage(u"fr"_s);
    screen.model->setDiagnosisRecord(recordOf(translatable()));
    const QString summary = u"speak "_s + screen.model->spokenText();

    // Voice reading is off and appeared() was not called, yet the listen button has to speak:
    // these controls do not depend on the setting.
    screen.model->listen();
    screen.model->pause();
    screen.model->repeat();
    // The pattern leaves out other entries, such as a "stop" before the repeat. Repeating speaks
    // the whole summary again instead of resuming after the pause.
    QCOMPARE(screen.services.speechLog.filter(QRegularExpression(u"^(speak|pause)"_s)),
             (QStringList{summary, u"pause"_s, summary}));
    // Listening and repeating share one synthesizer, which receives two utterances; the pause adds
    // none.
    QCOMPARE(screen.services.synthesizers.size(), 1);
    const auto &utterances = screen.services.synthesizers.first()->utterances;
    QCOMPARE(utterances.size(), 2);
    QCOMPARE(utterances.last().text, screen.model->spokenText());
}

void TestResultViewModel::appliedChangesOnlyItsEntryAndSaves()
{
    Screen screen;
    QList<DiagnosisRecord> history;
    // The five entries have equal diagnoses, so a search by content would mark the first one and
    // not the third.
    for (int i = 0; i < 5; ++i)
        history.append(recordOf(translatable()));
    // An entry that was already applied shows that the toggle leaves its neighbours' marks alone.
    history[3].applied = true;
    screen.state->setHistory(history);
    screen.model->setRecord(QVariant::fromValue(history[2]));
    QSignalSpy appliedSpy(screen.model.get(), &ResultViewModel::appliedChanged);
    // Read after setHistory(), which may write to the store itself, so that the comparison covers
    // the toggle alone.
    const int writes = screen.store.writeCount();

    screen.model->toggleApplied();
    QVERIFY(screen.model->applied());
    QCOMPARE(screen.model->appliedTitle(), u"Tratamiento aplicado ✓"_s);
    QCOMPARE(appliedSpy.count(), 1);
    QList<DiagnosisRecord> expected = history;
    expected[2].applied = true;
    QCOMPARE(screen.state->history(), expected);
    QVERIFY(screen.store.writeCount() > writes);
    // What a restart would read.
    QCOMPARE(AppState(&screen.store).history(), expected);

    screen.model->toggleApplied();
    QVERIFY(!screen.model->applied());
    QCOMPARE(screen.model->appliedTitle(), u"Marcar tratamiento aplicado"_s);
    // Toggling twice must restore the saved history exactly, with entry 3 still applied.
    QCOMPARE(AppState(&screen.store).history(), history);
}

void TestResultViewModel::recordMissingFromHistoryChangesOnlyTheScreen()
{
    Screen screen;
    const QList<DiagnosisRecord> history{recordOf(translatable()), recordOf(Diagnosis())};
    screen.state->setHistory(history);
    // Its diagnosis equals that of the first history entry, but it is a different record, so the
    // history must not be touched.
    screen.model->setDiagnosisRecord(recordOf(translatable()));
    QSignalSpy historySpy(screen.state.get(), &AppState::historyChanged);
    const int writes = screen.store.writeCount();

    screen.model->toggleApplied();
    QVERIFY(screen.model->applied());
    QCOMPARE(screen.state->history(), history);
    // Besides the unchanged list, there must be no write and no signal, so the toggle may not save
    // or announce an identical history.
    QCOMPARE(screen.store.writeCount(), writes);
    QCOMPARE(historySpy.count(), 0);
}

void TestResultViewModel::assistantGetsThisDiagnosis()
{
    ResultViewModel model;
    const DiagnosisRecord record = recordOf(standinBlackPod());
    model.setDiagnosisRecord(record);
    QSignalSpy shown(&model, &ResultViewModel::showAssistantChanged);
    model.openAssistant();
    QVERIFY(model.showAssistant());
    QCOMPARE(shown.count(), 1);
    const QVariant diagnosis = model.property("diagnosis");
    QVERIFY(diagnosis.canConvert<Diagnosis>());
    // The assistant is handed the diagnosis through the property, so the value must survive the
    // trip through QVariant unchanged.
    QCOMPARE(qvariant_cast<Diagnosis>(diagnosis), record.diagnosis);
    model.setShowAssistant(false);
    QVERIFY(!model.showAssistant());
}

void TestResultViewModel::headerPicture_data()
{
    QTest::addColumn<std::optional<QByteArray>>("bytes");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QSize>("size");

    // The size expected of the fallback picture. It differs from both photo sizes, so a row cannot
    // pass with the wrong picture.
    const QSize hero(1290, 2796);
    QImage photo(120, 90, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QTest::newRow("photo") << std::optional(encodeJpeg(photo)) << false << QSize(120, 90);
    // Stored sideways, shown upright.
    QTest::newRow("sideways photo") << std::optional(withExifOrientation(encodeJpeg(photo), 6)) << false << QSize(90, 120);
    QTest::newRow("no bytes") << std::optional<QByteArray>() << true << hero;
    // Present but empty bytes must end in the fallback just like missing ones.
    QTest::newRow("empty bytes") << std::optional(QByteArray()) << true << hero;
    // Begins like a GIF but cannot be decoded, so the fallback has to follow from the failed
    // decoding and not from missing data.
    QTest::newRow("not an image") << std::optional(QByteArray("GIF89a garbage")) << true << hero;
}

void TestResultViewModel::headerPicture()
{
    QFETCH(std::optional<QByteArray>, bytes);
    ResultViewModel model;
    // The spy must exist before the record is set, or a picture decoded during that call would go
    // uncounted.
    QSignalSpy decoded(&model, &ResultViewModel::headerImageChanged);
    model.setDiagnosisRecord(recordOf(translatable(), u"Litoral"_s, bytes));
    // A small photo may be decoded before the call returns.
    QTRY_COMPARE(decoded.count(), 1);
    QTEST(model.headerIsFallback(), "fallback");
    QTEST(model.headerImage().size(), "size");
    // Once per screen: a translation, or the same record handed over again, does not decode again.
    model.appeared();
    model.setRecord(model.record());
    // wait() returns false when no signal comes within 300 ms, which leaves time for a wrongly
    // started second decoding to show itself.
    QVERIFY(!decoded.wait(300));
    QCOMPARE(decoded.count(), 1);
}

// Supplies main() with an application object and its event loop, on which the waits above rely.
// The moc include below is needed because a class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_MAIN(TestResultViewModel)

#include "tst_resultviewmodel.moc"
