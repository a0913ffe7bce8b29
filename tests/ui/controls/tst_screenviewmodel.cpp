// The common screen base: every screen takes the state and services the same way, and only the
// screens that read aloud or listen make a speech service, once.

#include "assistantviewmodel.h"
#include "cameramodel.h"
#include "contentviewmodel.h"
#include "historyviewmodel.h"
#include "homeviewmodel.h"
#include "languagepickerviewmodel.h"
#include "profileviewmodel.h"
#include "resultviewmodel.h"
#include "scanviewmodel.h"
#include "screenfixture.h"
#include "speechservice.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using MakeScreen = std::function<std::unique_ptr<ScreenViewModel>(ScreenFixture &)>;

// Turns a view model type into a factory of the one signature the screen table can hold. The
// fixture wires state and services while it builds, and the returned pointer makes the caller the
// owner.
template<typename ViewModel>
MakeScreen maker()
{
    return [](ScreenFixture &fixture) -> std::unique_ptr<ScreenViewModel> { return fixture.makeScreen<ViewModel>(); };
}

// The list is built on the first call and then kept, so an index taken in a data function still
// names the same screen when the test function looks it up.
const QList<std::pair<const char *, MakeScreen>> &screens()
{
    static const QList<std::pair<const char *, MakeScreen>> all{
        { "assistant", maker<AssistantViewModel>() }, { "history", maker<HistoryViewModel>() },
        { "home", maker<HomeViewModel>() },           { "language", maker<LanguagePickerViewModel>() },
        { "profile", maker<ProfileViewModel>() },     { "result", maker<ResultViewModel>() },
        { "scan", maker<ScanViewModel>() },
    };
    return all;
}

// The names arrive as QByteArray, so == compares text and not pointers. They must be spelled as in
// screens(): a speaking screen added there but not here gets a row that expects no speech service.
bool speaks(const QByteArray &screen)
{
    return screen == "assistant" || screen == "profile" || screen == "result";
}

} // namespace

class TestScreenViewModel : public QObject
{
    Q_OBJECT

private slots:
    void speechOnlyForScreensThatSpeak_data();
    void speechOnlyForScreensThatSpeak();
    void stateAndServicesAreTakenAndLetGo_data();
    void stateAndServicesAreTakenAndLetGo();
    void scanKeepsTheCameraOfTheFirstServices();
};

void TestScreenViewModel::speechOnlyForScreensThatSpeak_data()
{
    // The row carries an index and not the factory itself; the test gets the factory back through
    // screens().at(screen).
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("speaks");
    for (qsizetype i = 0; i < screens().size(); ++i)
        QTest::newRow(screens().at(i).first) << int(i) << speaks(screens().at(i).first);
}

void TestScreenViewModel::speechOnlyForScreensThatSpeak()
{
    QFETCH(int, screen);
    QFETCH(bool, speaks);
    ScreenFixture fixture;
    const auto model = screens().at(screen).second(fixture);
    QCOMPARE(model->speech() != nullptr, speaks);
    // Counting synthesizers also catches one that was made while speech() stayed null, which the
    // comparison above would miss.
    QCOMPARE(fixture.services.synthesizers.size(), speaks ? 1 : 0);

    // Services set again, or other ones, never make a second speech service.
    SpeechService *first = model->speech();
    // Declared after the model, so it is destroyed first. By then the model has been handed the
    // fixture's services again.
    TestServices other;
    model->setServices(other.services());
    model->setServices(fixture.services.services());
    QCOMPARE(model->speech(), first);
    QCOMPARE(fixture.services.synthesizers.size(), speaks ? 1 : 0);
    QVERIFY(other.synthesizers.isEmpty());
}

void TestScreenViewModel::stateAndServicesAreTakenAndLetGo_data()
{
    // Reuses the table for its rows, one for each screen; the test below fetches the index and
    // leaves the speaks column alone.
    speechOnlyForScreensThatSpeak_data();
}

void TestScreenViewModel::stateAndServicesAreTakenAndLetGo()
{
    QFETCH(int, screen);
    ScreenFixture fixture;
    const auto model = screens().at(screen).second(fixture);
    QCOMPARE(model->state(), fixture.state.get());
    QCOMPARE(model->services(), fixture.services.services());

    // The spies start after the fixture's own assignments, so they count just what follows.
    // Setting the same pointers again must stay silent.
    QSignalSpy stateSpy(model.get(), &ScreenViewModel::stateChanged);
    QSignalSpy servicesSpy(model.get(), &ScreenViewModel::servicesChanged);
    model->setState(fixture.state.get());
    model->setServices(fixture.services.services());
    QCOMPARE(stateSpy.count(), 0);
    QCOMPARE(servicesSpy.count(), 0);

    // A state that has gone leaves the screen without one rather than dangling.
    {
        MemorySettingsStore store;
        AppState passing(&store);
        model->setState(&passing);
        QCOMPARE(model->state(), &passing);
        QCOMPARE(stateSpy.count(), 1);
    }
    // The block has ended and destroyed the passing state, so the pointer must have been cleared
    // without a call to setState().
    QCOMPARE(model->state(), nullptr);
}

void TestScreenViewModel::scanKeepsTheCameraOfTheFirstServices()
{
    ScreenFixture fixture;
    const auto scan = fixture.makeScreen<ScanViewModel>();
    // Kept to compare addresses: a camera rebuilt for the other services, or dropped when the
    // services become null, would fail the checks below.
    CameraModel *camera = scan->camera();
    QVERIFY(camera);
    TestServices other;
    scan->setServices(other.services());
    QCOMPARE(scan->camera(), camera);
    scan->setServices(nullptr);
    QCOMPARE(scan->camera(), camera);
}

QTEST_MAIN(TestScreenViewModel)

#include "tst_screenviewmodel.moc"
