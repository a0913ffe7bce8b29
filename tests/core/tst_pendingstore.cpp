// The two lists kept for an offline farmer: photos waiting for a diagnosis and translations of
// history entries. Each round-trips through the store, reads what an older or newer app left,
// keeps a list it cannot read aside, and leaves the history's own form as it was.

#include "appstate.h"
#include "jsonfields.h"
#include "memorysettingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds one waiting photo for the tests. The id is left as the default constructor made it, and
// the tests rely on two calls giving two different ids: they tell entries apart, replace and
// remove them by id. Comparing the results of two separate calls as whole entries would therefore
// fail.
PendingDiagnosis photo(const QString &province, bool withHistoryPhoto = true)
{
    PendingDiagnosis entry;
    // A quarter has an exact binary form, so the date can be compared for equality after a trip
    // through JSON.
    entry.date = Instant{812345678.25};
    entry.organ = u"fruit"_s;
    entry.province = province;
    // The leading bytes are not valid UTF-8, so storing them as plain text would damage them.
    // Ending with the province makes photos from different provinces differ in content too.
    entry.upload = QByteArray("\xff\xd8 upload of ", 14) + province.toUtf8();
    if (withHistoryPhoto)
        entry.imageData = QByteArray("\xff\xd8 kept", 7);
    entry.failure = u"Sin conexión. Se enviará cuando vuelva la señal."_s;
    return entry;
}

// Reads the JSON array under a key straight from the store, past the classes under test. A missing
// key, broken JSON and a root that is no array each come back as an empty array, so a size of 0
// does not tell them apart.
QJsonArray storedArray(const SettingsStore &store, const QString &key)
{
    return QJsonDocument::fromJson(store.data(key).value_or(QByteArray())).array();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own MemorySettingsStore, so nothing carries over from one to the
// next.
class TestPendingStore : public QObject
{
    Q_OBJECT

private slots:
    void pendingRoundTrip();
    void unreadablePendingIsKeptAside_data();
    void unreadablePendingIsKeptAside();
    void unknownFieldsAreIgnored();
    void olderStoreLoadsAndGetsNoNewKeys();
    void completedPhotoMakesOneEntryInTheHistorysOwnForm();
    void entryAndPhotoBothStoredKeepsTheEntryOnly();
    void translationsRoundTripAndGoWithTheirEntry();
};

void TestPendingStore::pendingRoundTrip()
{
    MemorySettingsStore store;
    // The second photo has no history picture, which covers the optional field being absent.
    const QList<PendingDiagnosis> entries{photo(u"Litoral"_s), photo(u"Kié-Ntem"_s, false)};
    {
        // This object is gone at the end of the block, so what the next one reports can have come
        // from the store alone.
        PendingDiagnoses pending(&store);
        for (const PendingDiagnosis &entry : entries)
            pending.keep(entry);
        // The copy keeps the id of the first photo. Keeping it must replace that entry where it
        // stands: the count stays 2 and the refused photo is still first when read back.
        PendingDiagnosis refused = entries.first();
        refused.refused = true;
        refused.failure = u"Foto borrosa."_s;
        pending.keep(refused);
        QCOMPARE(pending.count(), 2);
    }
    PendingDiagnoses reread(&store);
    QCOMPARE(reread.count(), 2);
    QVERIFY(reread.entries().first().refused);
    QCOMPARE(reread.entries().first().failure, u"Foto borrosa."_s);
    QCOMPARE(reread.entries().at(1), entries.at(1));

    // Stored as an array of objects, photos in Base64 like the history's.
    const QJsonObject stored = storedArray(store, u"pendingDiagnoses"_s).first().toObject();
    QCOMPARE(stored.value(u"uploadData"_s).toString(), QString::fromLatin1(entries.first().upload.toBase64()));
    QCOMPARE(stored.value(u"imageData"_s).toString(), QString::fromLatin1(entries.first().imageData->toBase64()));
    // A missing picture is left out as a key, not written as null or as an empty string.
    QVERIFY(!storedArray(store, u"pendingDiagnoses"_s).at(1).toObject().contains(u"imageData"_s));

    QVERIFY(reread.remove(entries.first().id));
    // The second call finds nothing under that id and has to say so by returning false.
    QVERIFY(!reread.remove(entries.first().id));
    // A fresh reader shows that the removal was written, not just made in memory.
    QCOMPARE(PendingDiagnoses(&store).entries(), QList<PendingDiagnosis>{entries.at(1)});
}

// Each row is unreadable for one reason: text cut off inside an object, a complete object lacking
// uploadData, and an uploadData whose characters lie outside the Base64 alphabet.
void TestPendingStore::unreadablePendingIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("not JSON") << QByteArray("[{\"id\":");
    QTest::newRow("no upload") << QByteArray(R"([{"id":"8C3B6F0E-3C4B-4E55-9A7E-1D2C3B4A5F60","date":1,)"
                                             R"("organ":"leaf","province":"Litoral","failure":"","refused":false}])");
    QTest::newRow("upload not Base64") << QByteArray(R"([{"id":"8C3B6F0E-3C4B-4E55-9A7E-1D2C3B4A5F60","date":1,)"
                                                     R"("organ":"leaf","province":"Litoral","uploadData":"@@",)"
                                                     R"("failure":"","refused":false}])");
}

void TestPendingStore::unreadablePendingIsKeptAside()
{
    QFETCH(QByteArray, stored);
    MemorySettingsStore store;
    // The bytes go in before PendingDiagnoses is built, as if a previous run had left them.
    store.setData(u"pendingDiagnoses"_s, stored);
    PendingDiagnoses pending(&store);
    QCOMPARE(pending.count(), 0);
    // Nothing is written until the list changes; then the old bytes stay beside it.
    QCOMPARE(store.data(u"pendingDiagnoses"_s), stored);
    pending.keep(photo(u"Litoral"_s));
    QCOMPARE(store.data(u"pendingDiagnoses.unreadable"_s), stored);
    // The main key now holds a list that reads normally and contains just the new photo; the old
    // bytes are not mixed into it.
    QCOMPARE(PendingDiagnoses(&store).count(), 1);
}

void TestPendingStore::unknownFieldsAreIgnored()
{
    // A newer app may write more about a photo; this one reads what it knows.
    MemorySettingsStore store;
    QJsonObject entry = photo(u"Litoral"_s).toJson();
    entry.insert(u"attempts"_s, 4);
    // A nested object as well as a number, so that neither kind of unknown value makes the entry
    // unreadable.
    entry.insert(u"future"_s, QJsonObject{{u"x"_s, true}});
    store.setData(u"pendingDiagnoses"_s, QJsonDocument(QJsonArray{entry}).toJson());
    PendingDiagnoses pending(&store);
    QCOMPARE(pending.count(), 1);
    QCOMPARE(pending.entries().first().province, u"Litoral"_s);
    // The upload alone is compared, since this second call to photo() makes an entry with another
    // id.
    QCOMPARE(pending.entries().first().upload, photo(u"Litoral"_s).upload);
}

void TestPendingStore::olderStoreLoadsAndGetsNoNewKeys()
{
    MemorySettingsStore store;
    DiagnosisRecord record;
    record.province = u"Litoral"_s;
    // Written directly and not through AppState, so the store holds just the two keys an older app
    // would have left.
    store.setData(u"history"_s, QJsonDocument(QJsonArray{record.toJson()}).toJson());
    store.setString(u"appLanguage"_s, u"fr"_s);
    // Taken after the two seeding writes. Any later rise would mean that loading or asking had
    // written something.
    const int writes = store.writeCount();

    AppState state(&store);
    QCOMPARE(state.history().size(), 1);
    QCOMPARE(state.pendingCount(), 0);
    QVERIFY(!state.keptTranslations(record.id, u"fr"_s));
    QCOMPARE(store.writeCount(), writes);
    QVERIFY(!store.contains(u"pendingDiagnoses"_s));
    QVERIFY(!store.contains(u"translations"_s));
}

void TestPendingStore::completedPhotoMakesOneEntryInTheHistorysOwnForm()
{
    MemorySettingsStore store;
    AppState state(&store);
    // An entry already in the history shows that the completed one is put in front of it.
    DiagnosisRecord older;
    state.setHistory({older});
    const PendingDiagnosis waiting = photo(u"Wele-Nzas"_s);
    state.pending()->keep(waiting);
    // Changed after the photo was kept, so that the current province and the photo's own differ
    // when the answer comes.
    state.setProvince(u"Litoral"_s);
    Diagnosis diagnosis;
    diagnosis.conditionDetected = u"Roya"_s;

    const auto made = state.completePending(waiting.id, diagnosis);
    QVERIFY(made);
    // The first call took the photo off the waiting list, so repeating it gives nothing, and the
    // history ends with 2 entries, not 3. An id that was never kept is treated alike.
    QVERIFY(!state.completePending(waiting.id, diagnosis));
    QVERIFY(!state.completePending(QUuid::createUuid(), diagnosis));
    QCOMPARE(state.history().size(), 2);
    QCOMPARE(state.history().first(), *made);
    // The entry takes over the photo's id. That is what lets a later start recognise a photo whose
    // answer is already in the history.
    QCOMPARE(made->id, waiting.id);
    QCOMPARE(made->date, waiting.date);
    // Where the photo was taken, whatever the province is now.
    QCOMPARE(made->province, u"Wele-Nzas"_s);
    QCOMPARE(made->organ, u"fruit"_s);
    QCOMPARE(made->imageData, waiting.imageData);
    QVERIFY(!made->applied);
    QCOMPARE(state.pendingCount(), 0);
    QCOMPARE(state.readyCount(), 1);
    state.markSeen(made->id);
    QCOMPARE(state.readyCount(), 0);

    // The history keeps exactly its fields: an older app reads it as its own.
    const QJsonObject stored = storedArray(store, u"history"_s).first().toObject();
    const QStringList keys = stored.keys();
    // Compared as sets because key order does not matter, while one key too many or too few fails.
    // The named list is needed so that both iterators come from the same object.
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()),
             (QSet<QString>{u"id"_s, u"date"_s, u"organ"_s, u"province"_s, u"diagnosis"_s, u"imageData"_s, u"applied"_s}));
    QCOMPARE(storedArray(store, u"pendingDiagnoses"_s).size(), 0);
}

void TestPendingStore::entryAndPhotoBothStoredKeepsTheEntryOnly()
{
    // What a run that ended between the two writes leaves.
    MemorySettingsStore store;
    const PendingDiagnosis answered = photo(u"Litoral"_s);
    const PendingDiagnosis waiting = photo(u"Annobón"_s);
    {
        AppState state(&store);
        state.pending()->keep(answered);
        state.pending()->keep(waiting);
        DiagnosisRecord record;
        // Sharing the id is the whole link between entry and photo; the other fields of the record
        // stay at their defaults.
        record.id = answered.id;
        state.setHistory({record});
    }
    // Loading finds the answered photo's id in the history and drops that photo, while the
    // unrelated one stays. The last check reads the store again to show that the drop was saved.
    AppState state(&store);
    QCOMPARE(state.history().size(), 1);
    QCOMPARE(state.pending()->entries(), QList<PendingDiagnosis>{waiting});
    QCOMPARE(PendingDiagnoses(&store).entries(), QList<PendingDiagnosis>{waiting});
}

void TestPendingStore::translationsRoundTripAndGoWithTheirEntry()
{
    MemorySettingsStore store;
    DiagnosisRecord first;
    DiagnosisRecord second;
    const QHash<QString, QString> french{{u"Mazorca negra"_s, u"Pourriture brune"_s}};
    const QHash<QString, QString> english{{u"Mazorca negra"_s, u"Black pod"_s}};
    {
        AppState state(&store);
        // The history has to be set first, because translations are refused for an id it does not
        // hold.
        state.setHistory({first, second});
        state.keepTranslations(first.id, u"fr"_s, french);
        state.keepTranslations(first.id, u"en"_s, english);
        state.keepTranslations(second.id, u"fr"_s, french);
        // Not kept for an entry the history does not hold.
        state.keepTranslations(QUuid::createUuid(), u"fr"_s, french);
    }
    {
        AppState state(&store);
        QCOMPARE(state.keptTranslations(first.id, u"fr"_s), french);
        QCOMPARE(state.keptTranslations(first.id, u"en"_s), english);
        QCOMPARE(state.keptTranslations(second.id, u"fr"_s), french);
        // The stored object has one member per entry, not per language: three sets were kept for
        // two entries, and the set for the unknown id added none.
        QCOMPARE(QJsonDocument::fromJson(*store.data(u"translations"_s)).object().size(), 2);
        // Trimmed with the history.
        state.setHistory({second});
        QVERIFY(!state.keptTranslations(first.id, u"fr"_s));
    }
    AppState state(&store);
    // Asked again after a restart, this time for English, so the trimming covers both languages
    // and has reached the store.
    QVERIFY(!state.keptTranslations(first.id, u"en"_s));
    QCOMPARE(state.keptTranslations(second.id, u"fr"_s), french);

    // Anything unreadable counts as nothing kept.
    store.setData(u"translations"_s, "{\"x\":");
    QVERIFY(!AppState(&store).keptTranslations(second.id, u"fr"_s));
}

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// below it.
QTEST_MAIN(TestPendingStore)

#include "tst_pendingstore.moc"
