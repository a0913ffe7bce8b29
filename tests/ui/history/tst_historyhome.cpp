// The history's search, its list and cards, the shared thumbnails and the home screen's logic,
// without any view.

#include "appstate.h"
#include "contentviewmodel.h"
#include "countingpermissions.h"
#include "datetext.h"
#include "heldworkerpool.h"
#include "historyviewmodel.h"
#include "homeviewmodel.h"
#include "memorysettingsstore.h"
#include "pendinglistmodel.h"
#include "pendingsender.h"
#include "recordrowmodel.h"
#include "softshadow.h"
#include "testservices.h"
#include "testjpeg.h"
#include "thumbnailcache.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

// A value left as nullopt stands for a field the diagnosis did not fill in, which differs from an
// empty text. The province has a default because few tests care about it.
DiagnosisRecord entry(std::optional<QString> condition, std::optional<QString> crop, QString province = QStringLiteral("Litoral"))
{
    DiagnosisRecord record;
    record.diagnosis.conditionDetected = std::move(condition);
    record.diagnosis.cropDetected = std::move(crop);
    record.province = std::move(province);
    return record;
}

// Flattens records to "condition/crop" so that one comparison checks both the content and the
// order of a list. The province is left out, and "(none)" exists only in this text, not in the
// records.
QStringList conditionsOf(const QList<DiagnosisRecord> &records)
{
    QStringList names;
    for (const DiagnosisRecord &record : records)
        names.append(record.diagnosis.conditionDetected.value_or(QStringLiteral("(none)")) + QLatin1Char('/')
                     + record.diagnosis.cropDetected.value_or(QStringLiteral("(none)")));
    return names;
}

// The history of the searches below, newest first.
QList<DiagnosisRecord> farmHistory()
{
    // The entries are chosen for their traps: the second has "roya" as its province, the third has
    // no condition, the sixth has no crop, and the last spells é as an e with a combining accent.
    return {
        entry(QStringLiteral("Roya del café"), QStringLiteral("Café")),
        entry(QStringLiteral("Mazorca negra"), QStringLiteral("Cacao"), QStringLiteral("roya")),
        entry(std::nullopt, QStringLiteral("Cacao")),
        entry(QStringLiteral("ROYA anaranjada"), QStringLiteral("Yuca")),
        entry(QStringLiteral("Antracnosis"), QStringLiteral("Plátano macho")),
        entry(QStringLiteral("Mancha"), std::nullopt),
        entry(QStringLiteral("Cafe\u0301 seco"), QStringLiteral("Malanga")),
    };
}

// A landscape picture: left half red, right half blue, a green band across the middle.
QImage landscape(int width, int height)
{
    // At 900 by 720 the colours meet at x = 450 and the green band covers rows 288 to 431. The
    // thumbnail tests pick their sample points from these proportions.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    painter.fillRect(0, height / 2 - height / 10, width, height / 5, Qt::green);
    return image;
}

// Compares channel by channel with some slack, because JPEG compression and scaling shift the
// colours a little. Pure red, green and blue lie far enough apart not to be confused.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// Bundles an app state with its store and permissions. The state keeps working with both, so they
// are declared before it and destroyed after it; reordering the members would break that.
struct Start
{
    Start()
    {
        state = std::make_unique<AppState>(&store);
        // Only the permission layer is supplied. It counts location requests and does not answer
        // them, so no place arrives during a test unless the test sets one.
        state->setLocationServices(&permissions, nullptr, {}, nullptr);
    }
    MemorySettingsStore store;
    CountingPermissions permissions;
    std::unique_ptr<AppState> state;
};

// Makes an entry that is still to be sent, dated by seconds so that tests can control the order.
// The id is not set here; callers read it from the returned entry and expect it to differ between
// entries.
PendingDiagnosis waitingPhoto(const QString &province, double secondsSinceReferenceDate)
{
    PendingDiagnosis entry;
    entry.date = Instant{secondsSinceReferenceDate};
    entry.organ = QStringLiteral("fruit");
    entry.province = province;
    // The length covers the two leading bytes, the blank and the six letters. The tests here
    // compare the upload as bytes and need no real picture in it.
    entry.upload = QByteArray("\xff\xd8 upload", 9);
    entry.failure = QStringLiteral("Sin conexión. Se enviará cuando vuelva la señal.");
    return entry;
}

} // namespace

// Drives the view models, list models and thumbnail cache directly, as a view would: set
// properties, call the actions, then read the properties and count signals. Functions ending in
// _data supply the rows for the test of the same name. Tests that need an app state make their
// own, so nothing carries over between them.
class TestHistoryHome : public QObject
{
    Q_OBJECT

private slots:
    void filtered_data();
    void filtered();
    void caseFollowsTheLocale();
    void searchFollowsQueryAndHistory();
    void listKeepsRowsThatStay();

    void dateText_data();
    void dateText();
    void rowTexts_data();
    void rowTexts();

    void thumbnailIsASquareAtTheShownSize_data();
    void thumbnailIsASquareAtTheShownSize();
    void thumbnailIsDecodedOnceForEveryRow();
    void rowWithoutAPictureShowsTheLogo_data();
    void rowWithoutAPictureShowsTheLogo();
    void cacheGoneBeforeTheWorkerAnswers();
    void cardShadowTile();

    void firstStartTexts();
    void scanCardsSetModeThenTab_data();
    void scanCardsSetModeThenTab();
    void assistantCardOpensTheSheet();
    void weatherChipRequestsOncePerTap();
    void weatherAgeText_data();
    void weatherAgeText();
    void keptWeatherShownWithItsAge();
    void recentIsTheNewestEntry();
    void tiltFollowsTheDrag_data();
    void tiltFollowsTheDrag();
    void releaseSpringsBackWithoutOvershoot();
    void newDragStopsTheSpring();
    void followUpsFollowHistoryAndMarks();
    void followUpScanOpensTheScanOnTheOrgan();

    void statusLine_data();
    void statusLine();
    void pendingRowsNewestFirst();
};

void TestHistoryHome::filtered_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    // Taken from the same helper as the actual result, so this row fails if the empty query drops
    // or reorders an entry.
    const QStringList all = conditionsOf(farmHistory());
    QTest::newRow("empty query: everything in stored order") << QString() << all;
    // The province "roya" of the second entry is not searched.
    for (const QString &query : {QStringLiteral("roya"), QStringLiteral("Roya"), QStringLiteral("ROYA")})
        QTest::newRow(qPrintable(QStringLiteral("any case: ") + query)) << query
                << QStringList{"Roya del café/Café", "ROYA anaranjada/Yuca"};
    QTest::newRow("no match") << QStringLiteral("mildiu") << QStringList();
    // A part of a word is enough, and a missing condition must not keep an entry from being found
    // by its crop.
    QTest::newRow("crop of an entry without condition") << QStringLiteral("cac")
            << QStringList{"Mazorca negra/Cacao", "(none)/Cacao"};
    QTest::newRow("upper case finds lower") << QStringLiteral("CACAO")
            << QStringList{"Mazorca negra/Cacao", "(none)/Cacao"};
    // The last entry holds the plain letters c, a, f, e followed by a combining accent. A search
    // over the raw characters would find "cafe" there, so the two spellings have to be brought to
    // one form before comparing.
    QTest::newRow("accents count") << QStringLiteral("cafe") << QStringList();
    QTest::newRow("accent matches accent, either spelling") << QStringLiteral("CAFÉ")
            << QStringList{"Roya del café/Café", "Cafe\u0301 seco/Malanga"};
    // The blank must lie inside the condition or the crop. "Mancha" without a crop and "Cacao"
    // without a condition are not found, which also shows that the fields are not joined by a
    // blank before the search.
    QTest::newRow("a single blank") << QStringLiteral(" ")
            << QStringList{"Roya del café/Café", "Mazorca negra/Cacao", "ROYA anaranjada/Yuca",
                           "Antracnosis/Plátano macho", "Cafe\u0301 seco/Malanga"};
    // The blank at the end counts as part of the query, and the crop "Yuca" has none after it.
    QTest::newRow("untrimmed") << QStringLiteral("yuca ") << QStringList();
    QTest::newRow("condition absent is empty, not a word") << QStringLiteral("none") << QStringList();
}

void TestHistoryHome::filtered()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    // A fixed locale keeps the case rules, and with them the result, independent of the machine
    // that runs the test.
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QCOMPARE(conditionsOf(HistoryViewModel::filter(farmHistory(), query, spanish)), expected);
}

void TestHistoryHome::caseFollowsTheLocale()
{
    const QList<DiagnosisRecord> history{entry(QStringLiteral("DIŞ leke"), QStringLiteral("Fındık"))};
    // In Turkish the capital I pairs with the dotless ı.
    QCOMPARE(HistoryViewModel::filter(history, QStringLiteral("FINDIK"), QLocale(QLocale::Turkish)).size(), 1);
    QCOMPARE(HistoryViewModel::filter(history, QStringLiteral("FINDIK"), QLocale(QLocale::Spanish)).size(), 0);
}

void TestHistoryHome::searchFollowsQueryAndHistory()
{
    Start start;
    // The history is set before the view model gets the state, so the seven rows below have to
    // come from reading the state when it is attached, not from a change signal.
    start.state->setHistory(farmHistory());
    HistoryViewModel history;
    history.setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    history.setState(start.state.get());
    // The tester checks the model's own consistency at each change it announces and reports a
    // breach as a test failure, so it has to live through all the steps below.
    QAbstractItemModelTester tester(history.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy emptied(&history, &HistoryViewModel::emptyChanged);

    QCOMPARE(history.rows()->rowCount(), 7);
    history.setQuery(QStringLiteral("roya"));
    QCOMPARE(conditionsOf(history.filtered()), (QStringList{"Roya del café/Café", "ROYA anaranjada/Yuca"}));
    history.setQuery(QStringLiteral("mildiu"));
    QVERIFY(history.empty());
    // Going from seven rows to two did not change whether the list is empty; only the step to no
    // rows did, hence one signal in total.
    QCOMPARE(emptied.count(), 1);

    // A new diagnosis that matches shows at once.
    QList<DiagnosisRecord> grown = start.state->history();
    // Put at the front because the history runs from newest to oldest. The query is still
    // "mildiu", so the new entry alone should pass it.
    grown.prepend(entry(QStringLiteral("Mildiu"), QStringLiteral("Tomate")));
    start.state->setHistory(grown);
    QCOMPARE(conditionsOf(history.filtered()), QStringList{"Mildiu/Tomate"});
    QVERIFY(!history.empty());

    history.setQuery(QString());
    QCOMPARE(history.filtered(), start.state->history());
    const QVariant first = history.rows()->data(history.rows()->index(0), RecordListModel::RecordRole);
    QCOMPARE(qvariant_cast<DiagnosisRecord>(first), grown.first());
}

// Pins how a new list of records is turned into model signals: changed records and new ones at the
// front are reported row by row, while a removal in the middle resets the model. Views keep their
// position and delegates in the first two cases.
void TestHistoryHome::listKeepsRowsThatStay()
{
    RecordListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<DiagnosisRecord> records = farmHistory();
    list.setRecords(records);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    // One field differs in one record, so the update must name row 3 alone and leave the other
    // rows unannounced.
    records[3].applied = true;
    list.setRecords(records);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toModelIndex().row(), 3);

    records.prepend(entry(QStringLiteral("Nueva"), QStringLiteral("Maíz")));
    // Index 5 is counted after the insertion; the same record was at 4 before. The model has to
    // match old and new rows across the shift to see that it changed.
    records[5].applied = true;
    list.setRecords(records);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    // The arguments of rowsInserted are the parent, the first row and the last row, so 0 and 0
    // mean one row at the top.
    QCOMPARE(inserted.first().at(2).toInt(), 0);
    // One change from the first step and one from this step. Comparing by position without
    // allowing for the shift would announce many more.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toModelIndex().row(), 5);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(list.records(), records);

    records.removeAt(2);
    list.setRecords(records);
    // This is the first reset of the test. The records must still match afterwards, whichever way
    // the model took.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(list.records(), records);
}

void TestHistoryHome::dateText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("expected");
    // 2026-12-31 08:27 UTC; Malabo is an hour ahead.
    QTest::newRow("Spanish, Malabo") << QLocale(QLocale::Spanish, QLocale::Spain) << "Africa/Malabo"
                                     << QStringLiteral("31 dic 2026, 9:27");
    // Between the time and AM stands a narrow no-break space, U+202F, and not an ordinary blank;
    // the comparison fails if the two are swapped.
    QTest::newRow("US English, Malabo") << QLocale(QLocale::English, QLocale::UnitedStates) << "Africa/Malabo"
                                        << QStringLiteral("Dec 31, 2026, 9:27\u202FAM");
    // Honolulu is ten hours behind UTC, so 08:27 becomes 22:27 on 30 December: the zone has to be
    // applied before the date is taken.
    QTest::newRow("Spanish, Honolulu: the day before") << QLocale(QLocale::Spanish, QLocale::Spain)
                                                       << "Pacific/Honolulu" << QStringLiteral("30 dic 2026, 22:27");
}

void TestHistoryHome::dateText()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, zone);
    QFETCH(QString, expected);
    // The 40 seconds are there to show that they are cut off: rounding would give 9:28 in Malabo
    // instead of 9:27.
    const QDateTime when(QDate(2026, 12, 31), QTime(8, 27, 40), Qt::UTC);
    QCOMPARE(DateText::abbreviated(when, locale, QTimeZone(zone.toLatin1())), expected);

    DiagnosisRecord record = entry(QStringLiteral("Roya"), QStringLiteral("Café"));
    // The same moment now goes through the stored form of the date and the row model. The row must
    // give the same text as the direct call, so lists and cards cannot drift apart.
    record.date = Instant::fromDateTime(when);
    RecordRowModel row;
    row.setLocale(locale);
    row.setTimeZone(QTimeZone(zone.toLatin1()));
    row.setRecord(record);
    QCOMPARE(row.dateText(), expected);
}

void TestHistoryHome::rowTexts_data()
{
    QTest::addColumn<DiagnosisRecord>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("confidence");
    QTest::addColumn<QString>("severity");

    DiagnosisRecord full = entry(QStringLiteral("Roya"), QStringLiteral("Café"), QStringLiteral("Kié-Ntem"));
    // A fraction is shown as a whole percentage, 0.864 as 86%. The severity text "alta" comes out
    // as "Crítica".
    full.diagnosis.confidence = 0.864;
    full.diagnosis.severityLevel = QStringLiteral("alta");
    QTest::newRow("everything") << full << "Roya" << "Café · Kié-Ntem" << "86%" << "Crítica";
    // With nothing known, the row falls back to "Diagnóstico" as its title, "Cultivo" for the
    // crop, 0% and the middle severity. The province is still shown.
    DiagnosisRecord bare = entry(std::nullopt, std::nullopt, QStringLiteral("Annobón"));
    QTest::newRow("nothing known") << bare << "Diagnóstico" << "Cultivo · Annobón" << "0%" << "Moderada";
    DiagnosisRecord half = entry(std::nullopt, QStringLiteral("Cacao"));
    half.diagnosis.confidence = 0.5;
    QTest::newRow("half sure") << half << "Diagnóstico" << "Cacao · Litoral" << "50%" << "Moderada";
    DiagnosisRecord percent = entry(QStringLiteral("Mancha"), QStringLiteral("Yuca"));
    // Confidence can also arrive as a percentage. 93 has to be shown as it is and not multiplied
    // to 9300%.
    percent.diagnosis.confidence = 93;
    percent.diagnosis.severityLevel = QStringLiteral("low");
    QTest::newRow("already a percentage") << percent << "Mancha" << "Yuca · Litoral" << "93%" << "Leve";
}

void TestHistoryHome::rowTexts()
{
    QFETCH(DiagnosisRecord, record);
    RecordRowModel row;
    // Passed as a QVariant, the form in which the list model's RecordRole hands a record to a
    // view.
    row.setRecord(QVariant::fromValue(record));
    QTEST(row.title(), "title");
    QTEST(row.subtitle(), "subtitle");
    QTEST(row.confidenceText(), "confidence");
    QTEST(row.severityText(), "severity");
    // Only the beginning of the spoken name is fixed here, so what follows the title and subtitle
    // may change without breaking this test.
    QVERIFY(row.accessibleName().startsWith(row.title() + QStringLiteral(", ") + row.subtitle()));
}

void TestHistoryHome::thumbnailIsASquareAtTheShownSize_data()
{
    QTest::addColumn<QByteArray>("photo");
    QTest::addColumn<bool>("turned");
    const QByteArray wide = encodeJpeg(landscape(900, 720));
    QTest::newRow("landscape") << wide << false;
    // Stored sideways with the tag for a quarter turn clockwise: red ends up on top.
    QTest::newRow("EXIF quarter turn") << withExifOrientation(wide, 6) << true;
}

void TestHistoryHome::thumbnailIsASquareAtTheShownSize()
{
    QFETCH(QByteArray, photo);
    QFETCH(bool, turned);
    // Calls the decoding step directly, in this thread and without a cache, so size and cropping
    // are tested apart from the timing.
    const QImage thumbnail = ThumbnailCache::decodeThumbnail(photo, 144);
    QCOMPARE(thumbnail.size(), QSize(144, 144));
    // Aspect fill keeps the middle: both halves and the band stay, cut at the long sides.
    if (!turned) {
        // 900 by 720 shrinks to 180 by 144, and 18 columns are cut on the left and on the right.
        // Point 10 is then column 28 of the scaled picture, well inside the red half, and point
        // 133 is column 151, in the blue one.
        QVERIFY(near(thumbnail.pixelColor(10, 10), Qt::red));
        QVERIFY(near(thumbnail.pixelColor(133, 10), Qt::blue));
        QVERIFY(near(thumbnail.pixelColor(72, 72), Qt::green));
    } else {
        // After the turn the picture is upright, 144 by 180 when scaled, and loses 18 rows at the
        // top and the bottom. The colours now lie one above the other and the band runs down the
        // middle. Ignoring the tag would leave red at the second point.
        QVERIFY(near(thumbnail.pixelColor(10, 10), Qt::red));
        QVERIFY(near(thumbnail.pixelColor(10, 133), Qt::blue));
        QVERIFY(near(thumbnail.pixelColor(72, 72), Qt::green));
    }
}

void TestHistoryHome::thumbnailIsDecodedOnceForEveryRow()
{
    ThumbnailCache cache;
    DiagnosisRecord record = entry(QStringLiteral("Roya"), QStringLiteral("Café"));
    record.imageData = encodeJpeg(landscape(720, 900));

    // Both rows ask while the decode surely waits behind the held worker.
    HeldWorkerPool pool;
    // Without this wait the worker might not be occupied yet, and a quick decode could finish
    // before the checks for the loading state.
    QVERIFY(pool.waitUntilHeld());
    RecordRowModel history;
    history.setThumbnails(&cache);
    history.setThumbnailPixels(144);
    history.setRecord(record);
    QCOMPARE(history.thumbnailState(), RecordRowModel::ThumbnailState::Loading);
    RecordRowModel home;
    home.setThumbnails(&cache);
    // Both rows ask for the same record at the same size, so the second request has to join the
    // decode already waiting instead of starting another.
    home.setThumbnailPixels(144);
    home.setRecord(record);
    QCOMPARE(home.thumbnailState(), RecordRowModel::ThumbnailState::Loading);
    pool.release();

    // The picture is made on a worker and delivered through the event loop, so the test has to
    // keep processing events until the state changes.
    QTRY_COMPARE(history.thumbnailState(), RecordRowModel::ThumbnailState::Photo);
    QTRY_COMPARE(home.thumbnailState(), RecordRowModel::ThumbnailState::Photo);
    QCOMPARE(history.thumbnail().size(), QSize(144, 144));
    // Equal cache keys mean that the two rows share the same pixel data; two separate decodes
    // would give equal pictures with different keys.
    QCOMPARE(home.thumbnail().cacheKey(), history.thumbnail().cacheKey());

    // The applied mark changes the record, not its photo; a row built later finds it ready.
    record.applied = true;
    history.setRecord(record);
    RecordRowModel later;
    later.setThumbnails(&cache);
    later.setThumbnailPixels(144);
    later.setRecord(record);
    // Compared at once, without waiting: a finished thumbnail has to be available during the
    // setter and not after a further loading state.
    QCOMPARE(later.thumbnailState(), RecordRowModel::ThumbnailState::Photo);
    // Covers all three rows and the record set a second time after its mark changed.
    QCOMPARE(cache.decodings(), 1);
}

void TestHistoryHome::rowWithoutAPictureShowsTheLogo_data()
{
    QTest::addColumn<bool>("hasBytes");
    QTest::addColumn<QByteArray>("photo");
    // This row leaves the optional photo unset, while the next sets it to an empty array. Both
    // have to end with the logo.
    QTest::newRow("no bytes") << false << QByteArray();
    QTest::newRow("empty bytes") << true << QByteArray();
    QTest::newRow("not an image") << true << QByteArray("Hoja de cacao, sin foto");
    // The first bytes look like a known format, so recognising the header is not enough; the
    // decode itself has to fail cleanly into the logo.
    QTest::newRow("a GIF header and then text") << true << QByteArray("GIF89a but really just text");
    // Forty bytes keep the start of the JPEG but end before any picture data.
    QTest::newRow("cut-off JPEG") << true << encodeJpeg(landscape(720, 900)).left(40);
}

void TestHistoryHome::rowWithoutAPictureShowsTheLogo()
{
    QFETCH(bool, hasBytes);
    QFETCH(QByteArray, photo);
    ThumbnailCache cache;
    DiagnosisRecord record = entry(std::nullopt, QStringLiteral("Cacao"));
    if (hasBytes)
        record.imageData = photo;
    RecordRowModel row;
    row.setThumbnails(&cache);
    row.setRecord(record);
    // Waits, because bytes that turn out not to be a picture may be known as such only after the
    // worker has tried them.
    QTRY_COMPARE(row.thumbnailState(), RecordRowModel::ThumbnailState::Logo);
    QVERIFY(row.thumbnail().isNull());
    // Known not to be a picture: asked again, the cache does not decode again.
    const int decodings = cache.decodings();
    RecordRowModel again;
    again.setThumbnails(&cache);
    again.setRecord(record);
    QCOMPARE(again.thumbnailState(), RecordRowModel::ThumbnailState::Logo);
    QCOMPARE(cache.decodings(), decodings);
}

void TestHistoryHome::cacheGoneBeforeTheWorkerAnswers()
{
    // The worker is held busy, so the decode cannot finish before the cache is gone.
    HeldWorkerPool pool;
    QVERIFY(pool.waitUntilHeld());
    auto cache = std::make_unique<ThumbnailCache>();
    // Becomes null when the cache is destroyed, which shows at the end that nothing else kept it
    // alive.
    QPointer<ThumbnailCache> watched(cache.get());
    // Asks the cache directly, without a row. With the worker held the answer can only be pending,
    // which proves that a decode is outstanding when the cache goes.
    const auto found = cache->lookup(QUuid::createUuid(), encodeJpeg(landscape(2000, 1600)), 144);
    QCOMPARE(found.status, ThumbnailCache::Status::Pending);
    cache.reset();
    pool.release();
    // The worker's answer arrives to nothing; the pool drains without touching the cache.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    // Delivers whatever the worker has posted to this thread. An answer aimed at the destroyed
    // cache would do its harm here, inside the test, and not later.
    QCoreApplication::processEvents();
    QVERIFY(!watched);
}

void TestHistoryHome::cardShadowTile()
{
    const QImage tile = SoftShadow::tile(QColor(0, 0, 0, 20), 10, 24);
    // 10-point blur spreads 10 points; corners of 24; one stretchable pixel in the middle.
    QCOMPARE(tile.size(), QSize(69, 69));
    // The middle has the full alpha of the colour passed in, 20, and the outermost pixels have
    // none, so stretching the tile leaves no visible rim.
    QCOMPARE(qAlpha(tile.pixel(34, 34)), 20);
    QCOMPARE(qAlpha(tile.pixel(0, 34)), 0);
    QCOMPARE(qAlpha(tile.pixel(0, 0)), 0);
    // Soft: the shape's edge is half covered, and the falloff is the same on every side.
    QVERIFY(qAlpha(tile.pixel(10, 34)) > 5 && qAlpha(tile.pixel(10, 34)) < 15);
    for (int i = 0; i < 69; ++i) {
        // The first check mirrors the middle row left to right, the second holds the middle column
        // equal to it. Together they cover all four sides.
        QCOMPARE(qAlpha(tile.pixel(i, 34)), qAlpha(tile.pixel(68 - i, 34)));
        QCOMPARE(qAlpha(tile.pixel(34, i)), qAlpha(tile.pixel(i, 34)));
    }
}

void TestHistoryHome::firstStartTexts()
{
    Start start;
    HomeViewModel home;
    home.setState(start.state.get());
    QCOMPARE(home.placeLine(), QStringLiteral("Bioko Norte · Guinea Ecuatorial"));
    QCOMPARE(home.weatherText(), QStringLiteral("--°"));
    QCOMPARE(home.weatherIcon(), QStringLiteral("cloud.sun.fill"));
    QVERIFY(!home.hasRecent());
    // With no history the variant itself is invalid, so a view can tell "no record" from a record
    // with empty fields.
    QVERIFY(!home.recentRecord().isValid());

    QSignalSpy place(&home, &HomeViewModel::placeLineChanged);
    QSignalSpy weather(&home, &HomeViewModel::weatherChanged);
    start.state->setPlaceName(QStringLiteral("Malabo"));
    start.state->setPlaceDetail(QStringLiteral("Bioko Norte, Guinea Ecuatorial"));
    start.state->setWeatherText(QStringLiteral("27°"));
    // Name and detail are set one after the other and both feed the line, so the number of signals
    // is left open. The weather text is set once and must give exactly one.
    QVERIFY(place.count() >= 1);
    QCOMPARE(weather.count(), 1);
    QCOMPARE(home.placeLine(), QStringLiteral("Malabo · Bioko Norte, Guinea Ecuatorial"));
    QCOMPARE(home.weatherText(), QStringLiteral("27°"));
}

void TestHistoryHome::weatherAgeText_data()
{
    QTest::addColumn<qint64>("seconds"); // how long ago; negative for a clock set back
    QTest::addColumn<QString>("text");
    QTest::newRow("just now") << qint64(0) << QStringLiteral("ahora");
    QTest::newRow("under a minute") << qint64(59) << QStringLiteral("ahora");
    QTest::newRow("a minute") << qint64(60) << QStringLiteral("hace 1 min");
    // Five and a half minutes show as 5: units are cut down, not rounded. In the same way 3599
    // seconds are still 59 minutes.
    QTest::newRow("five minutes") << qint64(5 * 60 + 30) << QStringLiteral("hace 5 min");
    QTest::newRow("under an hour") << qint64(3599) << QStringLiteral("hace 59 min");
    QTest::newRow("an hour") << qint64(3600) << QStringLiteral("hace 1 h");
    QTest::newRow("three hours") << qint64(3 * 3600 + 1800) << QStringLiteral("hace 3 h");
    // Hours run on past one day; the text changes to days at 48 hours, not at 24.
    QTest::newRow("almost two days") << qint64(47 * 3600) << QStringLiteral("hace 47 h");
    QTest::newRow("two days") << qint64(48 * 3600) << QStringLiteral("hace 2 días");
    QTest::newRow("clock set back") << qint64(-600) << QStringLiteral("ahora");
}

void TestHistoryHome::weatherAgeText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    const QDateTime now = QDateTime(QDate(2026, 12, 31), QTime(18, 0), Qt::UTC);
    QCOMPARE(HomeViewModel::ageText(now.addSecs(-seconds), now), text);
    // An invalid time stands for a forecast that was never fetched and gives an empty text, not
    // "ahora".
    QCOMPARE(HomeViewModel::ageText(QDateTime(), now), QString());
}

// A start with no network: the chip shows the forecast kept for the place, and how old it is.
void TestHistoryHome::keptWeatherShownWithItsAge()
{
    Start start;
    // The extra minute puts the age at three hours and one minute, clear of the boundary, so the
    // time the test itself takes cannot change the text.
    const QDateTime threeHoursAgo = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600 - 60);
    // Written to the store behind the back of the running state. Start's own state was built
    // earlier and does not know of it, which is why it can serve as the one without a forecast
    // below.
    WeatherCache(&start.store).keep({3.75, 8.78, CurrentWeather{27.4, 3}, threeHoursAgo});
    // A second state on the same store stands for the next start of the app and has to pick up the
    // kept forecast by itself.
    AppState restarted(&start.store);
    HomeViewModel home;
    home.setState(&restarted);
    QCOMPARE(home.weatherText(), QStringLiteral("27°"));
    QCOMPARE(home.weatherIcon(), QStringLiteral("cloud.fill"));
    QCOMPARE(home.weatherAge(), QStringLiteral("hace 3 h"));
    // Before any forecast there is no age to show.
    HomeViewModel fresh;
    fresh.setState(start.state.get());
    QCOMPARE(fresh.weatherAge(), QString());
}

void TestHistoryHome::scanCardsSetModeThenTab_data()
{
    QTest::addColumn<bool>("identify");
    QTest::addColumn<QString>("mode");
    QTest::newRow("Diagnosticar") << false << QStringLiteral("Diagnosticar");
    QTest::newRow("Identificar") << true << QStringLiteral("Identificar");
}

void TestHistoryHome::scanCardsSetModeThenTab()
{
    QFETCH(bool, identify);
    QFETCH(QString, mode);
    Start start;
    ContentViewModel root;
    root.setState(start.state.get());
    // Start from the other mode so that each card's own assignment shows.
    root.setScanMode(identify ? QStringLiteral("Diagnosticar") : QStringLiteral("Identificar"));
    HomeViewModel home;
    home.setState(start.state.get());
    home.setRoot(&root);

    // The scan screen must find the mode already set when the tab change builds it.
    QString modeWhenTabChanged;
    connect(&root, &ContentViewModel::tabChanged, this, [&] { modeWhenTabChanged = root.scanMode(); });
    // The tap sets the mode and then the tab; the lambda reads the mode in between, at the moment
    // the tab signal fires. With the steps swapped, the final mode would be right but the recorded
    // one wrong.
    identify ? home.identify() : home.diagnose();
    QCOMPARE(root.tab(), 1);
    QCOMPARE(root.scanMode(), mode);
    QCOMPARE(modeWhenTabChanged, mode);
    QVERIFY(!root.showAssistant());
}

void TestHistoryHome::assistantCardOpensTheSheet()
{
    Start start;
    ContentViewModel root;
    root.setState(start.state.get());
    HomeViewModel home;
    home.setRoot(&root);
    home.openAssistant();
    QVERIFY(root.showAssistant());
    // The assistant opens as a sheet over the home screen, so the tab must not move. This home has
    // no state set: opening the sheet needs the root alone.
    QCOMPARE(root.tab(), 0);
}

void TestHistoryHome::weatherChipRequestsOncePerTap()
{
    Start start;
    HomeViewModel home;
    home.setState(start.state.get());
    home.refreshPlace();
    QCOMPARE(start.permissions.locationRequests(), 1);
    home.refreshPlace();
    home.refreshPlace();
    // No request has been answered, yet further taps are neither merged nor dropped: one and two
    // more make three.
    QCOMPARE(start.permissions.locationRequests(), 3);
}

void TestHistoryHome::recentIsTheNewestEntry()
{
    Start start;
    HomeViewModel home;
    home.setState(start.state.get());
    QSignalSpy recent(&home, &HomeViewModel::recentChanged);
    QList<DiagnosisRecord> history = farmHistory();
    start.state->setHistory(history);
    // Seven entries arrive in one assignment, so one signal is expected and not one per entry.
    QCOMPARE(recent.count(), 1);
    QVERIFY(home.hasRecent());
    QCOMPARE(qvariant_cast<DiagnosisRecord>(home.recentRecord()), history.first());
    history.prepend(entry(QStringLiteral("Mildiu"), QStringLiteral("Tomate")));
    start.state->setHistory(history);
    QCOMPARE(qvariant_cast<DiagnosisRecord>(home.recentRecord()).diagnosis.conditionDetected,
             std::optional<QString>(QStringLiteral("Mildiu")));
}

void TestHistoryHome::tiltFollowsTheDrag_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<double>("angle");
    // Seventy points of drag turn the card by 5 degrees, so 14 points make one degree. The sign
    // follows the direction of the drag.
    QTest::newRow("70 right") << 70.0 << false << 5.0;
    QTest::newRow("140 left") << -140.0 << false << -10.0;
    QTest::newRow("70 right, reduce motion") << 70.0 << true << 0.0;
}

void TestHistoryHome::tiltFollowsTheDrag()
{
    QFETCH(double, width);
    QFETCH(bool, reduceMotion);
    QFETCH(double, angle);
    HomeViewModel home;
    home.setReduceMotion(reduceMotion);
    home.dragChanged(width, 33);
    // The drag's height is kept but never turns anything.
    QCOMPARE(home.tilt(), QPointF(width, 33));
    QCOMPARE(home.tiltAngle(), angle);
}

void TestHistoryHome::releaseSpringsBackWithoutOvershoot()
{
    HomeViewModel home;
    home.dragChanged(70, 0);
    home.dragEnded();
    QVERIFY(home.springing());
    double previous = home.tiltAngle();
    // Letting go must not make the card jump: until the first step the angle is still that of the
    // drag, 70 / 14 = 5.
    QCOMPARE(previous, 5.0);
    for (double seconds = 0; seconds * 1000 < HomeViewModel::springDuration(); seconds += 1.0 / 60) {
        // The argument is the time since the release, not the time since the last step.
        // springDuration() is in milliseconds, hence the factor in the loop condition.
        home.springStep(seconds);
        // The angle may only shrink and must not cross zero, which rules out both a bounce and a
        // swing to the other side.
        QVERIFY2(home.tiltAngle() <= previous && home.tiltAngle() >= 0, qPrintable(QString::number(seconds)));
        previous = home.tiltAngle();
    }
    // The step at the full duration has to land on exactly zero and end the spring. A rest of the
    // decaying curve would leave the card slightly turned.
    home.springStep(HomeViewModel::springDuration() / 1000.0);
    QCOMPARE(home.tilt(), QPointF());
    QCOMPARE(home.tiltAngle(), 0.0);
    QVERIFY(!home.springing());
    // Settled within the half-second response and a little more, as a critically damped spring.
    QVERIFY(HomeViewModel::springDuration() < 1500);
}

void TestHistoryHome::newDragStopsTheSpring()
{
    HomeViewModel home;
    home.dragChanged(-70, 0);
    home.dragEnded();
    home.springStep(0.1);
    home.dragChanged(28, 0);
    QVERIFY(!home.springing());
    // A step that arrives late, after the new drag has taken over, must change nothing: the angle
    // stays 28 / 14 = 2.
    home.springStep(0.3);
    QCOMPARE(home.tiltAngle(), 2.0);
}

void TestHistoryHome::followUpsFollowHistoryAndMarks()
{
    // Outlives both states below, so what the first one saves is what the second one finds.
    MemorySettingsStore store;
    auto daysAgo = [](const QString &condition, int days) {
        DiagnosisRecord record = entry(condition, QStringLiteral("Cacao"));
        record.organ = QStringLiteral("fruit");
        // Dated back from the current time because the checks fall due relative to today; fixed
        // dates would stop matching the day after.
        record.date = Instant::fromDateTime(QDateTime::currentDateTime().addDays(-days));
        return record;
    };
    const DiagnosisRecord week = daysAgo(QStringLiteral("Roya"), 7);
    const DiagnosisRecord fortnight = daysAgo(QStringLiteral("Mazorca negra"), 14);
    // Joins condition, check and lateness of each row into one line and adds "scan" where the row
    // offers it, so one comparison covers content and order.
    const auto rowTexts = [](const HomeViewModel &home) {
        QStringList texts;
        for (const QVariant &row : home.followUps()) {
            const QVariantMap map = row.toMap();
            texts.append(map.value(QStringLiteral("condition")).toString() + QStringLiteral(" / ")
                         + map.value(QStringLiteral("check")).toString() + QStringLiteral(" / ")
                         + map.value(QStringLiteral("late")).toString()
                         + (map.value(QStringLiteral("canScan")).toBool() ? QStringLiteral(" / scan") : QString()));
        }
        return texts;
    };
    {
        AppState state(&store);
        HomeViewModel home;
        home.setState(&state);
        QVERIFY(home.followUps().isEmpty());
        QSignalSpy changed(&home, &HomeViewModel::followUpsChanged);
        // The entry from two days ago gives no row, since no check is due yet. The other two are
        // exactly 7 and 14 days old and read "hoy".
        state.setHistory({daysAgo(QStringLiteral("Mildiu"), 2), week, fortnight});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rowTexts(home), (QStringList {"Roya / Día 7: revisar / hoy",
                                               "Mazorca negra / Día 14: volver a escanear / hoy / scan"}));
        const QVariantMap first = home.followUps().first().toMap();
        QCOMPARE(qvariant_cast<DiagnosisRecord>(first.value(QStringLiteral("record"))), week);

        // A check is marked by the record's id together with the day, both taken from the row as a
        // view would do it.
        home.markDone(first.value(QStringLiteral("id")).toString(), first.value(QStringLiteral("day")).toInt());
        QCOMPARE(rowTexts(home), QStringList {"Mazorca negra / Día 14: volver a escanear / hoy / scan"});
        // Nonsense from the view changes nothing.
        home.markDone(QStringLiteral("not an id"), 14);
        QCOMPARE(home.followUps().size(), 1);
    }
    // After a restart the check stays done.
    AppState state(&store);
    HomeViewModel home;
    home.setState(&state);
    QCOMPARE(rowTexts(home), QStringList {"Mazorca negra / Día 14: volver a escanear / hoy / scan"});
}

void TestHistoryHome::followUpScanOpensTheScanOnTheOrgan()
{
    Start start;
    ContentViewModel root;
    root.setState(start.state.get());
    // The opposite mode is set first, so the check below passes only if scanAgain() changes it.
    root.setScanMode(QStringLiteral("Identificar"));
    HomeViewModel home;
    home.setState(start.state.get());
    home.setRoot(&root);
    // The scan screen is built on the tab change: mode and organ must be there by then.
    QString modeThen;
    QString organThen;
    connect(&root, &ContentViewModel::tabChanged, this, [&] {
        modeThen = root.scanMode();
        organThen = root.scanOrgan();
    });
    home.scanAgain(QStringLiteral("stem"));
    QCOMPARE(root.tab(), 1);
    QCOMPARE(modeThen, QStringLiteral("Diagnosticar"));
    QCOMPARE(organThen, QStringLiteral("stem"));

    // A record's organ is any text it was stored with; one that is no organ asks for none.
    root.setTab(0);
    home.scanAgain(QStringLiteral("raíz"));
    QCOMPARE(root.tab(), 1);
    QCOMPARE(organThen, QString());
}

void TestHistoryHome::statusLine_data()
{
    QTest::addColumn<Reachability::Status>("network");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<int>("ready");
    QTest::addColumn<QString>("line");
    using S = Reachability::Status;
    // The rows cover each part alone and some together. Parts are joined by a middle dot, a part
    // with a count of zero is left out, and an unknown network says nothing.
    QTest::newRow("all well") << S::Online << 0 << 0 << QString();
    QTest::newRow("cannot tell") << S::Unknown << 0 << 0 << QString();
    QTest::newRow("no network") << S::Offline << 0 << 0 << QStringLiteral("Sin conexión");
    QTest::newRow("one waiting") << S::Online << 1 << 0 << QStringLiteral("1 foto por enviar");
    QTest::newRow("two waiting, no network") << S::Offline << 2 << 0 << QStringLiteral("Sin conexión · 2 fotos por enviar");
    QTest::newRow("one ready") << S::Online << 0 << 1 << QStringLiteral("1 diagnóstico listo");
    QTest::newRow("one waiting, two ready") << S::Unknown << 1 << 2
                                            << QStringLiteral("1 foto por enviar · 2 diagnósticos listos");
}

void TestHistoryHome::statusLine()
{
    QFETCH(Reachability::Status, network);
    QFETCH(int, waiting);
    QFETCH(int, ready);
    QFETCH(QString, line);
    Start start;
    TestServices services;
    HomeViewModel home;
    home.setState(start.state.get());
    home.setServices(services.services());
    QSignalSpy changed(&home, &HomeViewModel::statusLineChanged);

    services.reachability.setStatus(network);
    QList<QUuid> readyIds;
    // All entries are stored first and the later ones completed afterwards. With one waiting and
    // two ready, entry 0 stays and entries 1 and 2 get a result.
    for (int i = 0; i < waiting + ready; ++i) {
        const PendingDiagnosis entry = waitingPhoto(QStringLiteral("Litoral"), 1000.0 * i);
        start.state->pending()->keep(entry);
        if (i >= waiting)
            readyIds.append(entry.id);
    }
    for (const QUuid &id : readyIds)
        QVERIFY(start.state->completePending(id, Diagnosis()));
    QCOMPARE(home.statusLine(), line);
    // An empty line may be the same as at the start, so a signal is demanded only when there is
    // something to show.
    if (!line.isEmpty())
        QVERIFY(changed.count() > 0);

    // Opening a ready result and the network coming back shorten the line.
    for (const QUuid &id : readyIds)
        start.state->markSeen(id);
    services.reachability.setStatus(Reachability::Status::Online);
    // After the ready results are seen and the network is back, only the waiting photos remain,
    // with singular and plural told apart. Two waiting offline shorten to "2 fotos por enviar".
    QCOMPARE(home.statusLine(), waiting == 0 ? QString()
                                : waiting == 1 ? QStringLiteral("1 foto por enviar")
                                               : QStringLiteral("%1 fotos por enviar").arg(waiting));
}

void TestHistoryHome::pendingRowsNewestFirst()
{
    Start start;
    PendingListModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    rows.setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    // Locale and zone are fixed so that the date text can be compared on any machine.
    rows.setTimeZone(QTimeZone::utc());
    rows.setState(start.state.get());
    QCOMPARE(rows.rowCount(), 0);

    const PendingDiagnosis older = waitingPhoto(QStringLiteral("Litoral"), 0);
    // An hour later than the other entry and stored after it, so it has to appear at row 0. It is
    // also refused, which the other one is not.
    PendingDiagnosis newer = waitingPhoto(QStringLiteral("Annobón"), 3600);
    newer.refused = true;
    newer.failure = QStringLiteral("Foto borrosa.");
    QSignalSpy counted(&rows, &PendingListModel::countChanged);
    start.state->pending()->keep(older);
    start.state->pending()->keep(newer);
    QCOMPARE(counted.count(), 2);
    QCOMPARE(rows.rowCount(), 2);

    // Looks the row up anew on each call, so the same call can be used again after the rows have
    // moved.
    const auto at = [&rows](int row, PendingListModel::Role role) { return rows.data(rows.index(row), role); };
    QCOMPARE(at(0, PendingListModel::PendingIdRole).toString(), newer.id.toString(QUuid::WithoutBraces));
    QCOMPARE(at(0, PendingListModel::SubtitleRole).toString(), QStringLiteral("Fruto · Annobón"));
    QCOMPARE(at(0, PendingListModel::DateTextRole).toString(),
             DateText::abbreviated(newer.date.toDateTime(), QLocale(QLocale::Spanish, QLocale::Spain), QTimeZone::utc()));
    QVERIFY(at(0, PendingListModel::RefusedRole).toBool());
    // For a refused photo the model adds something after the stored reason, so only the beginning
    // is compared. The entry that was not refused shows its failure text unchanged, as the next
    // check demands.
    QVERIFY(at(0, PendingListModel::FailureRole).toString().startsWith(QStringLiteral("Foto borrosa. ")));
    QCOMPARE(at(1, PendingListModel::FailureRole).toString(), older.failure);
    QCOMPARE(at(1, PendingListModel::TitleRole).toString(), QStringLiteral("Foto por enviar"));
    // Without a history photo the thumbnail comes from the upload itself.
    QCOMPARE(qvariant_cast<DiagnosisRecord>(at(1, PendingListModel::PhotoRecordRole)).imageData, older.upload);
    QCOMPARE(qvariant_cast<DiagnosisRecord>(at(1, PendingListModel::PhotoRecordRole)).id, older.id);

    QVERIFY(start.state->pending()->remove(newer.id));
    // The removal is made on the state's own list; the model has to follow without being told by
    // the test.
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(at(0, PendingListModel::PendingIdRole).toString(), older.id.toString(QUuid::WithoutBraces));
}

QTEST_MAIN(TestHistoryHome)

#include "tst_historyhome.moc"
