// The root state, the language chooser and the theme's tables, without any view.

#include "appstate.h"
#include "contentviewmodel.h"
#include "countingpermissions.h"
#include "iconmap.h"
#include "languagepickerviewmodel.h"
#include "memorysettingsstore.h"
#include "motion.h"
#include "records.h"
#include "textstyle.h"
#include "theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Runs the root model and the language chooser on a shared AppState and reads the results from the
// settings store and a counter of location requests. Screen changes are stepped by hand: setTab()
// begins one, the test moves the clock from 0 to 1, and StageLog notes the order in which screens
// are told and removed. The remaining tests compare colours, fonts, icons and the tab spring with
// fixed values. The font and icon checks need the named font families installed, as they look at
// the face that is really found.
const QString languageKey = QStringLiteral("appLanguage");

// One app start: a store, the state made from it and the location services attached.
struct Start
{
    // No argument leaves the key out of the store, as on a first start. An empty QString is still
    // written, and the later-start test expects that to count as a language already chosen.
    explicit Start(std::optional<QString> storedLanguage = std::nullopt)
    {
        if (storedLanguage)
            store.setString(languageKey, *storedLanguage);
        // The state is made after the store is filled, so it starts from the stored language.
        state = std::make_unique<AppState>(&store);
        state->setLocationServices(&permissions, nullptr, {}, nullptr);
    }

    // Members are destroyed in reverse order, so the state, which was given pointers to the store
    // and the permissions, goes before them.
    MemorySettingsStore store;
    CountingPermissions permissions;
    std::unique_ptr<AppState> state;
};
}

// Slots with a _data twin run once for each row the twin adds; the others run once.
class TestUiModels : public QObject
{
    Q_OBJECT

private slots:
    void firstStartWaitsForTheLanguage();
    void swipingTheChooserAwayAsksNothing();
    void laterStartRequestsOnce_data();
    void laterStartRequestsOnce();
    void languageSheetIsReadWhenTheViewIsMade();
    void tabTable_data();
    void tabTable();
    void scanModeTakesOnlyItsRawValues();
    void reduceMotionSelectsTheCrossFade();
    void tabChangeStages_data();
    void tabChangeStages();
    void changeCutShortDropsItsOutgoingScreen();
    void barEmphasisFollowsTheChange();

    void chooserListsTheSevenLanguages();
    void tappingTheCheckedLanguageStillStoresIt();
    void chooserMarksTheStateLanguage();

    void themeColours_data();
    void themeColours();
    void textStyles_data();
    void textStyles();
    void systemFontFaces_data();
    void systemFontFaces();
    void everyIconNameHasAGlyph();
    void symbolsAreDistinct();
    void unknownIconNameStandsOut();
    void springSettles();
};

// Follows a first start to its end: the chooser is up, appeared() must hold back the location
// request, and only the choice of a language stores the code, closes the chooser and lets the
// single request out.
void TestUiModels::firstStartWaitsForTheLanguage()
{
    Start start;
    ContentViewModel root;
    root.setState(start.state.get());
    QVERIFY(root.showLanguage());
    QCOMPARE(root.tab(), 0);
    QCOMPARE(root.scanMode(), QStringLiteral("Diagnosticar"));
    QVERIFY(!root.showAssistant());

    root.appeared();
    QCOMPARE(start.permissions.locationRequests(), 0);

    LanguagePickerViewModel picker;
    picker.setState(start.state.get());
    // The chooser does not know the root. This connection from done to languageChosen is what
    // closes the sheet and releases the location request.
    QObject::connect(&picker, &LanguagePickerViewModel::done, &root, &ContentViewModel::languageChosen);
    picker.choose(QStringLiteral("fr"));

    QCOMPARE(start.store.string(languageKey), QStringLiteral("fr"));
    QVERIFY(!root.showLanguage());
    QCOMPARE(start.permissions.locationRequests(), 1);

    // The next start finds the language and goes straight to the location.
    ContentViewModel next;
    // A second root on the same state plays the next start: the key is in the store by now, so the
    // chooser stays closed.
    next.setState(start.state.get());
    QVERIFY(!next.showLanguage());
}

void TestUiModels::swipingTheChooserAwayAsksNothing()
{
    Start start;
    ContentViewModel root;
    root.setState(start.state.get());
    root.appeared();
    // Closes the sheet without going through languageChosen. The second appeared() shows that the
    // request is not merely delayed until the sheet is gone.
    root.setShowLanguage(false);
    root.appeared();
    QCOMPARE(start.permissions.locationRequests(), 0);
    // Nothing was stored, and that is what makes the chooser come back for the next root below.
    QVERIFY(!start.store.contains(languageKey));

    ContentViewModel next;
    next.setState(start.state.get());
    QVERIFY(next.showLanguage());
}

void TestUiModels::laterStartRequestsOnce_data()
{
    // What counts is that a value is stored, not which one: a code missing from the chooser's list
    // and an empty text both keep the chooser closed.
    QTest::addColumn<QString>("stored");
    QTest::newRow("table language") << QStringLiteral("zh");
    QTest::newRow("outside the table") << QStringLiteral("it");
    QTest::newRow("empty text") << QString();
}

void TestUiModels::laterStartRequestsOnce()
{
    QFETCH(QString, stored);
    Start start(stored);
    ContentViewModel root;
    root.setState(start.state.get());
    QVERIFY(!root.showLanguage());
    // Attaching the state asks for nothing by itself; the request belongs to appeared().
    QCOMPARE(start.permissions.locationRequests(), 0);

    root.appeared();
    // A repeated appeared(), a tab change and the opening of the assistant must not add to the one
    // request.
    root.appeared();
    root.setTab(2);
    root.setShowAssistant(true);
    QCOMPARE(start.permissions.locationRequests(), 1);
}

void TestUiModels::languageSheetIsReadWhenTheViewIsMade()
{
    Start start;
    ContentViewModel root;
    root.setState(start.state.get());
    // A language stored later in the run (from the profile, say) does not close the chooser.
    start.store.setString(languageKey, QStringLiteral("es"));
    // This state is made from a store that already has the key, so a root attached to it first
    // would not show the chooser. The root here decided at its first setState() and must keep to
    // that.
    AppState other(&start.store);
    root.setState(&other);
    QVERIFY(root.showLanguage());
}

void TestUiModels::tabTable_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<ContentViewModel::Screen>("screen");
    QTest::addColumn<bool>("bar");
    QTest::newRow("0 home") << 0 << ContentViewModel::Screen::Home << true;
    QTest::newRow("1 scan") << 1 << ContentViewModel::Screen::Scan << false;
    QTest::newRow("2 history") << 2 << ContentViewModel::Screen::History << true;
    QTest::newRow("3 profile") << 3 << ContentViewModel::Screen::Profile << true;
    // Numbers outside 0 to 3 are kept as the tab but show the home screen with the bar. Scan is
    // the one row in which the bar is hidden.
    QTest::newRow("4") << 4 << ContentViewModel::Screen::Home << true;
    QTest::newRow("-1") << -1 << ContentViewModel::Screen::Home << true;
    QTest::newRow("large") << 1000000 << ContentViewModel::Screen::Home << true;
}

void TestUiModels::tabTable()
{
    QFETCH(int, tab);
    QFETCH(ContentViewModel::Screen, screen);
    QFETCH(bool, bar);

    ContentViewModel root;
    // Starting from history makes every row but "2 history" a real change of screen. In that row
    // the tab is set to the value it has, so no signal is expected.
    root.setTab(2);
    QSignalSpy screenChanges(&root, &ContentViewModel::screenChanged);
    root.setTab(tab);
    QCOMPARE(root.tab(), tab);
    QCOMPARE(root.screen(), screen);
    QCOMPARE(root.navigationVisible(), bar);
    QCOMPARE(screenChanges.count(), screen == ContentViewModel::Screen::History ? 0 : 1);
}

void TestUiModels::scanModeTakesOnlyItsRawValues()
{
    ContentViewModel root;
    QSignalSpy changes(&root, &ContentViewModel::scanModeChanged);
    root.setScanMode(QStringLiteral("Identificar"));
    QCOMPARE(root.scanMode(), QStringLiteral("Identificar"));
    // Neither the English word nor an empty text is a raw value, so both are dropped: the mode
    // stays "Identificar" and the signal count stays at the one accepted change.
    root.setScanMode(QStringLiteral("identify"));
    root.setScanMode(QString());
    QCOMPARE(root.scanMode(), QStringLiteral("Identificar"));
    QCOMPARE(changes.count(), 1);
}

void TestUiModels::reduceMotionSelectsTheCrossFade()
{
    ContentViewModel root;
    QCOMPARE(root.transition(), ContentViewModel::Transition::Slide);
    root.setReduceMotion(true);
    QCOMPARE(root.transition(), ContentViewModel::Transition::CrossFade);
}

namespace {
using Screen = ContentViewModel::Screen;

// What the root tells the screens, in order: "+Home" is appeared(), "-Home" disappeared(),
// "out Home" the outgoing screen removed.
struct StageLog
{
    // Keeps its own copy of both screens, because by the time a signal arrives the root already
    // holds the new value and the old one is needed for the log.
    explicit StageLog(ContentViewModel &root)
        : shown(root.shownScreen())
        , leaving(root.leavingScreen())
    {
        // Logs the screen that goes before the one that comes, and skips None on either side. The
        // lambdas hold this, so the log must stay where it was made while the root can still
        // signal.
        QObject::connect(&root, &ContentViewModel::shownScreenChanged, &root, [this, &root] {
            if (shown != Screen::None)
                stages.append(u'-' + name(shown));
            shown = root.shownScreen();
            if (shown != Screen::None)
                stages.append(u'+' + name(shown));
        });
        QObject::connect(&root, &ContentViewModel::leavingScreenChanged, &root, [this, &root] {
            if (leaving != Screen::None)
                stages.append(QStringLiteral("out ") + name(leaving));
            leaving = root.leavingScreen();
        });
    }

    static QString name(Screen screen)
    {
        // Turns the enum value into its declared name through Qt's meta-object, so the log reads
        // "Home" and not a number.
        return QString::fromLatin1(QMetaEnum::fromType<Screen>().valueToKey(int(screen)));
    }

    Screen shown;
    Screen leaving;
    QStringList stages;
};
}

void TestUiModels::tabChangeStages_data()
{
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<double>("halfwayOffsetIn");
    QTest::addColumn<double>("leavingOpacityHalfway");
    // A value of -1 means that no exact number is expected half way, and the test checks a range
    // instead. The cross-fade has exact ones: no offset at all, and a leaving screen that stays
    // fully opaque under the entering one.
    QTest::newRow("slide") << false << -1.0 << -1.0;
    QTest::newRow("cross-fade") << true << 0.0 << 1.0;
}

void TestUiModels::tabChangeStages()
{
    QFETCH(bool, reduceMotion);
    QFETCH(double, halfwayOffsetIn);
    QFETCH(double, leavingOpacityHalfway);

    // A stored language keeps the chooser out of the way, so the home screen is shown as soon as
    // the root appears.
    Start start(QStringLiteral("es"));
    ContentViewModel root;
    root.setReduceMotion(reduceMotion);
    root.setState(start.state.get());
    StageLog log(root);
    root.appeared();
    QCOMPARE(root.shownScreen(), Screen::Home);

    QSignalSpy started(&root, &ContentViewModel::changeStarted);
    root.setTab(2);
    QCOMPARE(started.count(), 1);
    QCOMPARE(root.clock(), 0.0);
    QCOMPARE(root.leavingScreen(), Screen::Home);
    QCOMPARE(root.sliding(), !reduceMotion);
    QCOMPARE(root.changeDuration(), reduceMotion ? ContentViewModel::crossFadeMs
                                                 : Motion::springDuration(ContentViewModel::tabSpringResponse,
                                                                          ContentViewModel::tabSpringDampingFraction));
    // Nothing is told before the change is over.
    QCOMPARE(log.stages, QStringList({ u"+Home"_s }));
    // A slide begins with the entering screen a full step to the side, a cross-fade with it
    // already in place. In both it starts out transparent.
    QCOMPARE(root.enteringOffset(), reduceMotion ? 0.0 : 1.0);
    QCOMPARE(root.enteringOpacity(), 0.0);

    root.setClock(0.5);
    // The upper limit is above 1 because the spring may pass its target a little on the way.
    QVERIFY(root.amount() > 0 && root.amount() < 1.05);
    if (halfwayOffsetIn >= 0)
        QCOMPARE(root.enteringOffset(), halfwayOffsetIn);
    else
        QVERIFY(root.enteringOffset() < 0.5 && root.leavingOffset() < -0.5);
    if (leavingOpacityHalfway >= 0)
        QCOMPARE(root.leavingOpacity(), leavingOpacityHalfway);
    else
        QVERIFY(root.leavingOpacity() < 0.5);
    QCOMPARE(root.shownScreen(), Screen::Home);

    root.setClock(1);
    // The end has to be exactly 1, although springSettles() only asks the spring itself to be
    // within 0.001 of it at that time.
    QCOMPARE(root.amount(), 1.0);
    QCOMPARE(root.leavingScreen(), Screen::None);
    QCOMPARE(root.shownScreen(), Screen::History);
    // The outgoing screen hears it left before it goes; the incoming one only after that.
    QCOMPARE(log.stages, QStringList({ u"+Home"_s, u"-Home"_s, u"out Home"_s, u"+History"_s }));
}

void TestUiModels::changeCutShortDropsItsOutgoingScreen()
{
    Start start(QStringLiteral("es"));
    ContentViewModel root;
    root.setState(start.state.get());
    StageLog log(root);
    root.appeared();

    root.setTab(2);
    // Any clock value below 1 leaves the change unfinished, which is the situation the next
    // setTab() has to clear up.
    root.setClock(0.3);
    // Back home before the slide ends: the home screen that was leaving goes now, so the home
    // that comes back is a new one, and history, never shown, leaves without a word.
    root.setTab(0);
    // The roles are now swapped: history, which was on its way in, is the screen leaving, and the
    // clock starts again from 0.
    QCOMPARE(root.leavingScreen(), Screen::History);
    QCOMPARE(root.clock(), 0.0);
    QCOMPARE(log.stages, QStringList({ u"+Home"_s, u"-Home"_s, u"out Home"_s }));
    root.setClock(1);
    // "out History" comes without a "-History" before it, as history was removed without ever
    // having been the shown screen.
    QCOMPARE(log.stages, QStringList({ u"+Home"_s, u"-Home"_s, u"out Home"_s, u"out History"_s, u"+Home"_s }));

    // A change that keeps the screen (4 shows home too) restarts the clock for the bar alone.
    QSignalSpy started(&root, &ContentViewModel::changeStarted);
    // Tab 0 to tab 4 is still a change for the bar, so changeStarted comes, but with the same
    // screen on both sides nothing is leaving.
    root.setTab(4);
    QCOMPARE(started.count(), 1);
    QCOMPARE(root.leavingScreen(), Screen::None);
    root.setClock(1);
    QCOMPARE(root.shownScreen(), Screen::Home);
}

void TestUiModels::barEmphasisFollowsTheChange()
{
    ContentViewModel root;
    QCOMPARE(root.tabEmphasis(), QList<double>({ 1, 0, 0, 0 }));
    root.setTab(3);
    // At clock 0 the emphasis is still all on the old tab, though tab() has already changed.
    QCOMPARE(root.tabEmphasis(), QList<double>({ 1, 0, 0, 0 }));
    root.setClock(0.5);
    const QList<double> halfway = root.tabEmphasis();
    QVERIFY(halfway[3] > 0.5 && halfway[3] < 1.05);
    // The two tabs share one amount: if the new one is at 0.9, the old one is at 0.1. The tabs
    // between them stay at 0, so the emphasis does not travel through them.
    QCOMPARE(halfway[0], 1 - halfway[3]);
    QCOMPARE(halfway[1], 0.0);
    root.setClock(1);
    QCOMPARE(root.tabEmphasis(), QList<double>({ 0, 0, 0, 1 }));

    // Under reduce motion the selection is there at once, while the screens still cross-fade.
    root.setReduceMotion(true);
    root.setTab(2);
    QCOMPARE(root.tabEmphasis(), QList<double>({ 0, 0, 1, 0 }));
    // The clock has not reached 1, so the change is still running although the bar already shows
    // its end state.
    QVERIFY(root.clock() < 1);
}

void TestUiModels::chooserListsTheSevenLanguages()
{
    const QVariantList rows = LanguagePickerViewModel::languages();
    QCOMPARE(rows.size(), 7);
    const QStringList codes{"es", "fr", "en", "pt", "de", "ru", "zh"};
    // The codes are spelled out here to fix their order, while name, country and flag are compared
    // with the AppLanguage entry at the same index. The rows must therefore keep the order of that
    // table.
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows[i].toMap();
        const AppLanguage &language = AppLanguage::all()[i];
        QCOMPARE(row.value("code").toString(), codes[i]);
        QCOMPARE(row.value("name").toString(), language.name);
        QCOMPARE(row.value("country").toString(), language.country);
        QCOMPARE(row.value("flag").toString(), language.flag);
    }
}

// "es" is marked before anything is stored, so choosing it changes no value. It must be written
// all the same: without the key the next start would show the chooser again. One tap gives one
// write and one done signal.
void TestUiModels::tappingTheCheckedLanguageStillStoresIt()
{
    Start start;
    LanguagePickerViewModel picker;
    picker.setState(start.state.get());
    QSignalSpy done(&picker, &LanguagePickerViewModel::done);
    QCOMPARE(picker.selectedCode(), QStringLiteral("es"));
    QVERIFY(!start.store.contains(languageKey));

    picker.choose(QStringLiteral("es"));
    QCOMPARE(start.store.string(languageKey), QStringLiteral("es"));
    QCOMPARE(start.store.writeCount(languageKey), 1);
    QCOMPARE(done.count(), 1);
}

void TestUiModels::chooserMarksTheStateLanguage()
{
    Start start(QStringLiteral("ru"));
    LanguagePickerViewModel picker;
    picker.setState(start.state.get());
    QCOMPARE(picker.selectedCode(), QStringLiteral("ru"));
    QSignalSpy marked(&picker, &LanguagePickerViewModel::selectedCodeChanged);
    // The language is changed on the state, not through the chooser, and the mark has to follow
    // with a single signal.
    start.state->setLanguage(QStringLiteral("pt"));
    QCOMPARE(marked.count(), 1);
    QCOMPARE(picker.selectedCode(), QStringLiteral("pt"));
}

void TestUiModels::themeColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");
    QTest::newRow("forest") << Theme::forest() << 0.02 << 0.22 << 0.13;
    QTest::newRow("deepForest") << Theme::deepForest() << 0.01 << 0.13 << 0.08;
    QTest::newRow("leaf") << Theme::leaf() << 0.10 << 0.55 << 0.28;
    QTest::newRow("mint") << Theme::mint() << 0.62 << 0.92 << 0.70;
    QTest::newRow("gold") << Theme::gold() << 0.98 << 0.72 << 0.16;
    QTest::newRow("cream") << Theme::cream() << 0.98 << 0.96 << 0.90;
}

void TestUiModels::themeColours()
{
    QFETCH(QColor, colour);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);
    // sRGB, kept by QColor to 16 bits a component.
    QCOMPARE(colour.spec(), QColor::Rgb);
    // A 16-bit component has steps of about 0.000015, well inside the limit of 0.0001. Colours
    // given in 8 bits would fail: 0.02 becomes 5 of 255, or 0.0196, which is off by 0.0004.
    QVERIFY(qAbs(colour.redF() - red) < 1e-4);
    QVERIFY(qAbs(colour.greenF() - green) < 1e-4);
    QVERIFY(qAbs(colour.blueF() - blue) < 1e-4);
    QCOMPARE(colour.alphaF(), 1.0f);
}

void TestUiModels::textStyles_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("weight");
    QTest::newRow("largeTitle") << "largeTitle" << 34 << int(QFont::Normal);
    QTest::newRow("title") << "title" << 28 << int(QFont::Normal);
    QTest::newRow("title2") << "title2" << 22 << int(QFont::Normal);
    QTest::newRow("title3") << "title3" << 20 << int(QFont::Normal);
    // Headline and body have the same size of 17 and differ in weight alone, so the weight column
    // is what tells them apart.
    QTest::newRow("headline") << "headline" << 17 << int(QFont::DemiBold);
    QTest::newRow("body") << "body" << 17 << int(QFont::Normal);
    QTest::newRow("callout") << "callout" << 16 << int(QFont::Normal);
    QTest::newRow("subheadline") << "subheadline" << 15 << int(QFont::Normal);
    QTest::newRow("footnote") << "footnote" << 13 << int(QFont::Normal);
    QTest::newRow("caption") << "caption" << 12 << int(QFont::Normal);
    QTest::newRow("caption2") << "caption2" << 11 << int(QFont::Normal);
    // An unknown style name must still give a usable font, with the size and weight of body.
    QTest::newRow("unknown falls back to body") << "huge" << 17 << int(QFont::Normal);
}

void TestUiModels::textStyles()
{
    QFETCH(QString, style);
    QFETCH(int, size);
    QFETCH(int, weight);
    const QFont plain = TextStyle::font(style);
    // Sizes are compared in pixels, which do not vary with the screen's DPI as point sizes do.
    QCOMPARE(plain.pixelSize(), size);
    QCOMPARE(int(plain.weight()), weight);
    QCOMPARE(plain.family(), QStringLiteral("Noto Sans"));

    // A weight passed in replaces the style's own, so even headline, DemiBold by default, becomes
    // Bold here while its size stays.
    const QFont serifBold = TextStyle::font(style, QFont::Bold, true);
    QCOMPARE(serifBold.pixelSize(), size);
    QCOMPARE(int(serifBold.weight()), int(QFont::Bold));
    QCOMPARE(serifBold.family(), QStringLiteral("Noto Serif"));
    // The family must be installed, or every screen falls back to another face.
    QVERIFY(QFontDatabase::families().contains(serifBold.family()));
}

void TestUiModels::systemFontFaces_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("serif");
    QTest::addColumn<QString>("face");
    QTest::newRow("headline semibold") << int(QFont::DemiBold) << false << QStringLiteral("SemiBold");
    QTest::newRow("bold") << int(QFont::Bold) << false << QStringLiteral("Bold");
    QTest::newRow("heavy serif") << int(QFont::ExtraBold) << true << QStringLiteral("ExtraBold");
    QTest::newRow("black serif") << int(QFont::Black) << true << QStringLiteral("Black");
    QTest::newRow("heavy") << int(QFont::ExtraBold) << false << QStringLiteral("ExtraBold");
    QTest::newRow("regular serif") << int(QFont::Normal) << true << QStringLiteral("Regular");
    // By the platform's names: heavy is ExtraBold, only black is Black.
    QTest::newRow("named heavy, serif") << TextStyle::weightNamed(QStringLiteral("heavy")) << true << QStringLiteral("ExtraBold");
    QTest::newRow("named heavy") << TextStyle::weightNamed(QStringLiteral("heavy")) << false << QStringLiteral("ExtraBold");
    QTest::newRow("named black, serif") << TextStyle::weightNamed(QStringLiteral("black")) << true << QStringLiteral("Black");
    QTest::newRow("named semibold") << TextStyle::weightNamed(QStringLiteral("semibold")) << false << QStringLiteral("SemiBold");
    QTest::newRow("unknown name is regular") << TextStyle::weightNamed(QStringLiteral("chunky")) << true << QStringLiteral("Regular");
}

void TestUiModels::systemFontFaces()
{
    QFETCH(int, weight);
    QFETCH(bool, serif);
    QFETCH(QString, face);
    const QFont font = TextStyle::system(46, weight, serif);
    QCOMPARE(font.pixelSize(), 46);
    // The face that draws it, not only the weight asked for: a missing face would be faked
    // from the bold one, and a condensed face of the same family must not stand in.
    const QRawFont raw = QRawFont::fromFont(font);
    QCOMPARE(raw.familyName(), serif ? QStringLiteral("Noto Serif") : QStringLiteral("Noto Sans"));
    QCOMPARE(raw.styleName(), face);
}

void TestUiModels::everyIconNameHasAGlyph()
{
    QVERIFY(QFontDatabase::families().contains(IconMap::fontFamily()));
    const QRawFont font = QRawFont::fromFont(QFont(IconMap::fontFamily(), 24));
    QVERIFY(font.isValid());
    // A font can be valid and still be a substitute, so the family name is checked before its
    // glyphs are trusted to be the icon font's.
    QCOMPARE(font.familyName(), IconMap::fontFamily());

    const QStringList used{"leaf.fill", "camera.fill", "sparkles", "cloud.sun.fill", "house.fill", "person.fill",
                           "checkmark.circle.fill", "sun.max.fill", "cloud.fill", "cloud.rain.fill",
                           "speaker.wave.2.fill", "pause.fill", "stop.circle.fill", "photo.on.rectangle",
                           "mic.fill", "doc.on.doc", "bolt.fill", "bolt.slash.fill", "arrow.up.right.circle.fill",
                           "arrow.up", "arrow.counterclockwise", "trash", "stethoscope", "circle",
                           // the shared views' own: back, picker, search field
                           "chevron.backward", "chevron.up.chevron.down", "magnifyingglass", "xmark.circle.fill"};
    // The list above is only tested for being in the map. The loop after this one then checks the
    // glyph of every mapped name, whether listed above or not.
    for (const QString &name : used)
        QVERIFY2(IconMap::contains(name), qPrintable(name));
    for (const QString &name : IconMap::names()) {
        const QString glyph = IconMap::glyph(name);
        // Counted as code points, not as QChars, because a character outside the basic plane takes
        // two QChars and would look like two glyphs.
        QCOMPARE(glyph.toUcs4().size(), 1);
        QVERIFY2(font.supportsCharacter(glyph.toUcs4().first()), qPrintable(name));
    }
}

// Two names draw the same thing only where they mean the same thing; a drawn symbol fills the
// glyph grid, never beyond it.
void TestUiModels::symbolsAreDistinct()
{
    // The two names that may share a glyph. A third name with the same glyph still fails, since
    // both the current name and the earlier one must be in this set to be let through.
    const QSet<QString> aliases{QStringLiteral("chevron.left"), QStringLiteral("chevron.backward")};
    QHash<QString, QString> drawnBy;
    for (const QString &name : IconMap::names()) {
        QString key;
        if (IconMap::isDrawn(name)) {
            const QPainterPath drawing = IconMap::drawing(name);
            QVERIFY2(!drawing.isEmpty(), qPrintable(name));
            QVERIFY2(QRectF(0, 0, 24, 24).contains(drawing.boundingRect()), qPrintable(name));
            // The key contains the name itself, so drawn symbols are not compared with one
            // another. Collisions are looked for among the font glyphs.
            key = QStringLiteral("drawn ") + name;
        } else {
            QVERIFY2(IconMap::drawing(name).isEmpty(), qPrintable(name));
            key = IconMap::glyph(name);
        }
        // The first of the pair finds no earlier entry, because value() gives an empty string for
        // a missing key, and is recorded as usual. The second one finds the first and is skipped.
        if (aliases.contains(name) && aliases.contains(drawnBy.value(key)))
            continue;
        QVERIFY2(!drawnBy.contains(key), qPrintable(name + QStringLiteral(" draws as ") + drawnBy.value(key)));
        drawnBy.insert(key, name);
    }
}

// Names match in full: "leaf" is not taken for "leaf.fill". An unknown name gets a glyph that is
// neither empty nor the one of its near match, so a mistyped name is seen on screen.
void TestUiModels::unknownIconNameStandsOut()
{
    QVERIFY(!IconMap::contains(QStringLiteral("leaf")));
    QVERIFY(!IconMap::contains(QString()));
    const QString fallback = IconMap::glyph(QStringLiteral("leaf"));
    QVERIFY(!fallback.isEmpty());
    QVERIFY(fallback != IconMap::glyph(QStringLiteral("leaf.fill")));
}

void TestUiModels::springSettles()
{
    // Uses the tab change's own constants, so altering them can move the results out of the ranges
    // below, which were set for this spring.
    const double response = ContentViewModel::tabSpringResponse;
    const double damping = ContentViewModel::tabSpringDampingFraction;
    const int duration = Motion::springDuration(response, damping);
    // About two thirds of a second for this spring.
    QVERIFY2(duration > 550 && duration < 700, qPrintable(QString::number(duration)));
    QCOMPARE(Motion::springValue(response, damping, 0), 0.0);
    // A time before the start counts as the start, so the value does not run backwards from 0.
    QCOMPARE(Motion::springValue(response, damping, -1), 0.0);
    // springDuration() gives milliseconds and springValue() takes seconds, hence the division by
    // 1000. The duration is long enough for the spring to be within a thousandth of its target.
    QVERIFY(qAbs(Motion::springValue(response, damping, duration / 1000.0) - 1) <= 0.001);
    // Underdamped: it passes its target by a little before settling.
    double highest = 0;
    // Sampling every 5 ms finds the peak closely enough for the bounds below: it must go beyond 1,
    // but by less than two hundredths.
    for (int ms = 0; ms <= duration; ms += 5)
        highest = std::max(highest, Motion::springValue(response, damping, ms / 1000.0));
    QVERIFY(highest > 1.0 && highest < 1.02);
    // Half way through the response the spring has covered most of the way.
    const double halfway = Motion::springValue(response, damping, response / 2);
    QVERIFY(halfway > 0.8 && halfway < 1.0);
}

// Supplies main() with a GUI application, which the font checks depend on, and the include that
// follows brings in the moc code for the class defined above.
QTEST_MAIN(TestUiModels)
#include "tst_uimodels.moc"
