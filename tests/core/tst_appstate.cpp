/*
 * Drives AppState against a settings store and checks what it shows, what it writes and what a
 * second state made on the same store reads back. Plain settings and list rules run on
 * MemorySettingsStore, whose write counts prove that startup stays silent and that an assignment
 * saves. The history's stored form, split into parts, runs on SqliteSettingsStore over a temporary
 * file, closed and reopened between stages. There a list found as one value is rewritten by a pool
 * worker that hands over to the main thread, so those tests control both the pool and the event
 * queue before they count changes.
 */
#include "appstate.h"
#include "heldworkerpool.h"
#include "jsonfields.h"
#include "memorysettingsstore.h"
#include "sqlitesettingsstore.h"
#include "storedlist.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <limits>
#include <memory>

namespace {

// The id is not set here, so tests take it from the record they hold and never expect a fixed one.
// The photo repeats one letter chosen by n modulo 26, so records 1 and 27 both get 'b'; the date
// and the condition text still tell them apart.
DiagnosisRecord makeRecord(int n, qsizetype photoSize = 64)
{
    DiagnosisRecord record;
    record.organ = QStringLiteral("leaf");
    record.province = QStringLiteral("Litoral");
    record.diagnosis.conditionDetected = QStringLiteral("Mazorca negra %1").arg(n);
    record.diagnosis.confidence = 0.8;
    record.imageData = QByteArray(photoSize, char('a' + n % 26));
    record.date = Instant { 700000000.0 + n };
    return record;
}

// Odd numbers speak as the assistant and even ones as the user, so a list of consecutive numbers
// alternates roles.
ChatMessage makeMessage(int n)
{
    ChatMessage message;
    message.role = n % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
    message.content = QStringLiteral("mensaje %1").arg(n);
    return message;
}

// Entries with photos of every byte value, so that a photo changed anywhere on the way shows.
QList<DiagnosisRecord> photographedHistory(int count)
{
    QList<DiagnosisRecord> history;
    for (int i = 0; i < count; ++i) {
        DiagnosisRecord record = makeRecord(i);
        // The length grows by one per entry, so the Base64 text ends in different paddings: 3000
        // bytes need none, 3002 need one "=" and 3004 need two.
        QByteArray photo(3000 + i, Qt::Uninitialized);
        // 7 shares no factor with 256, so any 256 bytes in a row hold each byte value once; adding
        // i shifts the pattern, which makes a photo swapped with its neighbour's visible.
        for (qsizetype b = 0; b < photo.size(); ++b)
            photo[b] = char((b * 7 + i) % 256);
        record.imageData = photo;
        history.append(record);
    }
    // One entry goes without a photo so that an absent photo is carried through as well. The guard
    // keeps index 1 in range for lists of no or one entry.
    if (count > 1)
        history[1].imageData.reset();
    return history;
}

// Lets a worker's job and the hand-over it queues for the GUI thread run.
void settleWorkers()
{
    // The order matters: the worker queues its hand-over while it runs, so the events are
    // processed only after the pool is idle. The other way round, the hand-over could still be
    // waiting when the caller checks.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// Decodes the stored buffer without going through AppState, so a fault in its loading cannot hide
// one in its saving. A missing and an undecodable value both come back as an empty list, so
// compare the result with a list that has entries.
template<typename Record>
QList<Record> storedList(const SettingsStore &store, const QString &key)
{
    const auto buffer = store.data(key);
    if (!buffer)
        return {};
    return recordsFromJson<Record>(QJsonDocument::fromJson(*buffer).array()).value_or(QList<Record>());
}

} // namespace

// Holds no members: each test makes its own store and state, so tests can run alone or in any
// order. A slot ending in _data supplies the rows for the slot of the same name.
class TestAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartUsesDefaultsAndWritesNothing()
    {
        MemorySettingsStore store;
        AppState state(&store);
        QCOMPARE(state.language(), QStringLiteral("es"));
        QCOMPARE(state.placeName(), QString());
        QCOMPARE(state.placeDetail(), QString());
        QCOMPARE(state.province(), QStringLiteral("Bioko Norte"));
        QCOMPARE(state.voiceEnabled(), true);
        QCOMPARE(state.voiceRate(), 0.48);
        QVERIFY(state.history().isEmpty());
        QVERIFY(state.chat().isEmpty());
        QCOMPARE(state.weatherText(), QStringLiteral("--°"));
        QCOMPARE(state.weatherIcon(), QStringLiteral("cloud.sun.fill"));
        QCOMPARE(state.displayPlace(), QStringLiteral("Bioko Norte"));
        QCOMPARE(state.displayDetail(), QStringLiteral("Guinea Ecuatorial"));
        QCOMPARE(state.lang(), AppLanguage::all().first());
        // Neither making the state nor reading its defaults may store them; a default written here
        // would later look like the user's own choice.
        QCOMPARE(store.writeCount(), 0);
    }

    void startupReadsStoredValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("language") << "appLanguage" << QVariant("fr") << QByteArray("language") << QVariant("fr");
        // A value stored under another type counts as absent, so the default appears: true is no
        // language, and "es" is used.
        QTest::newRow("language not a string") << "appLanguage" << QVariant(true) << QByteArray("language") << QVariant("es");
        QTest::newRow("place name") << "placeName" << QVariant("Malabo") << QByteArray("placeName") << QVariant("Malabo");
        QTest::newRow("place detail") << "placeDetail" << QVariant("Bioko Norte · Guinea Ecuatorial")
                                      << QByteArray("placeDetail") << QVariant("Bioko Norte · Guinea Ecuatorial");
        QTest::newRow("province") << "province" << QVariant("Annobón") << QByteArray("province") << QVariant("Annobón");
        QTest::newRow("voice off") << "voiceEnabled" << QVariant(false) << QByteArray("voiceEnabled") << QVariant(false);
        QTest::newRow("voice not a boolean") << "voiceEnabled" << QVariant("false") << QByteArray("voiceEnabled") << QVariant(true);
        // Numbers are not converted to booleans. Were 0.0 taken as false, the voice would come out
        // off instead of at its default, on.
        QTest::newRow("voice as number") << "voiceEnabled" << QVariant(0.0) << QByteArray("voiceEnabled") << QVariant(true);
        QTest::newRow("rate") << "voiceRate" << QVariant(0.7) << QByteArray("voiceRate") << QVariant(0.7);
        // Zero is the one number here that is treated as not set: it gives the default 0.48, while
        // 0.7 is taken as stored.
        QTest::newRow("rate zero") << "voiceRate" << QVariant(0.0) << QByteArray("voiceRate") << QVariant(0.48);
        QTest::newRow("rate not a number") << "voiceRate" << QVariant("0.7") << QByteArray("voiceRate") << QVariant(0.48);
    }

    void startupReadsStoredValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);

        MemorySettingsStore store;
        // The variant's type picks the setter, so a row can put a value of the wrong type under a
        // key: QVariant("0.7") is stored as a string, QVariant(0.7) as a number.
        switch (stored.typeId()) {
        case QMetaType::QString: store.setString(key, stored.toString()); break;
        case QMetaType::Bool: store.setBoolean(key, stored.toBool()); break;
        case QMetaType::Double: store.setNumber(key, stored.toDouble()); break;
        default: QFAIL("unexpected stored type");
        }
        // Counted after the row's own write, so that only writes made by the state would show in
        // the comparison below.
        const int writesBefore = store.writeCount();
        AppState state(&store);
        QCOMPARE(state.property(property.constData()), expected);
        QCOMPARE(store.writeCount(), writesBefore);
    }

    void everyAssignmentSaves_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        // Each value must differ from the property's default, because the test expects the first
        // assignment to notify. A row that set the voice to true would see no signal.
        QTest::newRow("language") << QByteArray("language") << "appLanguage" << QVariant("zh");
        QTest::newRow("place name") << QByteArray("placeName") << "placeName" << QVariant("Bata");
        QTest::newRow("place detail") << QByteArray("placeDetail") << "placeDetail" << QVariant("Litoral");
        QTest::newRow("province") << QByteArray("province") << "province" << QVariant("Centro Sur");
        QTest::newRow("voice") << QByteArray("voiceEnabled") << "voiceEnabled" << QVariant(false);
        QTest::newRow("rate") << QByteArray("voiceRate") << "voiceRate" << QVariant(0.3);
    }

    // Through the meta-object, as views will assign; the second, equal assignment saves again
    // but does not notify.
    void everyAssignmentSaves()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(QVariant, value);

        MemorySettingsStore store;
        AppState state(&store);
        // The notify signal is looked up from the property's name, so one body serves all the
        // rows, and a property without a notify signal fails here.
        const QMetaProperty meta = state.metaObject()->property(state.metaObject()->indexOfProperty(property));
        QSignalSpy changed(&state, meta.notifySignal());

        QVERIFY(state.setProperty(property, value));
        QVERIFY(state.setProperty(property, value));
        QCOMPARE(state.property(property), value);
        QCOMPARE(store.writeCount(key), 2);
        // The total equals the count for the key, so assigning one property writes no other key.
        QCOMPARE(store.writeCount(), 2);
        QCOMPARE(changed.count(), 1);

        AppState restarted(&store);
        QCOMPARE(restarted.property(property), value);
    }

    void weatherIsNotStored()
    {
        MemorySettingsStore store;
        AppState state(&store);
        QSignalSpy text(&state, &AppState::weatherTextChanged);
        state.setWeatherText(QStringLiteral("27°"));
        state.setWeatherIcon(QStringLiteral("cloud.rain.fill"));
        QCOMPARE(text.count(), 1);
        // Both setters have run by now, so neither the text nor the icon reaches the store; the
        // restarted state is back at the placeholder.
        QCOMPARE(store.writeCount(), 0);
        AppState restarted(&store);
        QCOMPARE(restarted.weatherText(), QStringLiteral("--°"));
    }

    void langFollowsLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expectedCode");
        QTest::addColumn<bool>("notifies");

        QTest::newRow("in the table") << "zh" << "zh" << true;
        // An unknown code falls back to "es", which is also the language at the start, so lang()
        // does not change and no signal is due. The code itself is stored as given.
        QTest::newRow("outside the table") << "it" << "es" << false;
        QTest::newRow("case matters") << "ZH" << "es" << false;
    }

    void langFollowsLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, expectedCode);
        QFETCH(bool, notifies);

        MemorySettingsStore store;
        AppState state(&store);
        QSignalSpy langChanged(&state, &AppState::langChanged);
        state.setLanguage(code);
        // The store keeps the assigned code, not the one it resolves to: after "it" it holds "it"
        // while lang() gives "es".
        QCOMPARE(store.string(QStringLiteral("appLanguage")), code);
        QCOMPARE(state.lang().code, expectedCode);
        QCOMPARE(langChanged.count(), notifies ? 1 : 0);
    }

    void displayTextsFallBackAndNotify()
    {
        MemorySettingsStore store;
        AppState state(&store);
        QSignalSpy place(&state, &AppState::displayPlaceChanged);
        QSignalSpy detail(&state, &AppState::displayDetailChanged);

        state.setProvince(QStringLiteral("Litoral"));
        QCOMPARE(state.displayPlace(), QStringLiteral("Litoral"));
        state.setPlaceName(QStringLiteral("Bata"));
        QCOMPARE(state.displayPlace(), QStringLiteral("Bata"));
        state.setProvince(QStringLiteral("Centro Sur")); // hidden behind the place name
        state.setPlaceName(QString());
        QCOMPARE(state.displayPlace(), QStringLiteral("Centro Sur"));
        // Four of the assignments could touch the place, but only three change what is shown:
        // Bioko Norte to Litoral, Litoral to Bata, and Bata to Centro Sur. The province set behind
        // Bata must not notify.
        QCOMPARE(place.count(), 3);

        state.setPlaceDetail(QStringLiteral("Litoral · Guinea Ecuatorial"));
        QCOMPARE(state.displayDetail(), QStringLiteral("Litoral · Guinea Ecuatorial"));
        state.setPlaceDetail(QString());
        QCOMPARE(state.displayDetail(), QStringLiteral("Guinea Ecuatorial"));
        // One signal for the detail appearing and one for the return to the country's name.
        QCOMPARE(detail.count(), 2);
    }

    void provincesTable()
    {
        // The order is part of what is checked, not just the names.
        const QStringList expected { "Bioko Norte", "Bioko Sur", "Litoral", "Centro Sur",
                                     "Kié-Ntem", "Wele-Nzas", "Djibloho", "Annobón" };
        QCOMPARE(AppState::provinces(), expected);
    }

    void historyKeepsItsFirstHundred()
    {
        MemorySettingsStore store;
        QList<DiagnosisRecord> history;
        for (int i = 0; i < 101; ++i)
            history.append(makeRecord(i));
        {
            AppState state(&store);
            QSignalSpy changed(&state, &AppState::historyChanged);
            state.setHistory(history);
            QCOMPARE(changed.count(), 1);
            // The limit applies to what is stored, not to the list in memory: 101 entries stay
            // visible until the restart, and the last one, number 100, is missing after it.
            QCOMPARE(state.history().size(), 101);
            QCOMPARE(storedList<DiagnosisRecord>(store, "history"), history.first(100));
        }
        AppState restarted(&store);
        QCOMPARE(restarted.history(), history.first(100));
    }

    void chatKeepsItsLastEighty()
    {
        MemorySettingsStore store;
        QList<ChatMessage> chat;
        for (int i = 1; i <= 85; ++i)
            chat.append(makeMessage(i));
        {
            AppState state(&store);
            state.setChat(chat);
            QCOMPARE(state.chat().size(), 85);
        }
        AppState restarted(&store);
        // Chat is cut at the other end from the history: of messages 1 to 85 the first five go,
        // which leaves 6 to 85, eighty in all.
        QCOMPARE(restarted.chat(), chat.mid(5));
        QCOMPARE(restarted.chat().first().content, QStringLiteral("mensaje 6"));
    }

    void clearedChatIsStoredAsEmptyArray()
    {
        MemorySettingsStore store;
        AppState state(&store);
        state.setChat({ makeMessage(1) });
        state.setChat({});
        // Clearing stores an empty list and does not leave the old message behind or remove the
        // key.
        QCOMPARE(store.data(QStringLiteral("chat")), QByteArray("[]"));
    }

    // Saves reuse the bytes of records that did not change; these catch bytes kept too long.
    void changingOneEntryRewritesTheWholeList_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("first") << 0;
        QTest::newRow("last") << 2;
    }

    void changingOneEntryRewritesTheWholeList()
    {
        QFETCH(int, index);
        MemorySettingsStore store;
        AppState state(&store);
        QList<DiagnosisRecord> history { makeRecord(0), makeRecord(1), makeRecord(2) };
        state.setHistory(history);

        QSignalSpy changed(&state, &AppState::historyChanged);
        // Only the mark changes here, so the photo's earlier bytes may be reused but the entry's
        // other fields must be encoded afresh.
        QVERIFY(state.setApplied(history[index].id, true));
        history[index].applied = true;
        QCOMPARE(storedList<DiagnosisRecord>(store, "history"), history);

        // Same id, a photo of the same size with other bytes.
        history[index].imageData = QByteArray(history[index].imageData->size(), 'z');
        // With id and size equal, only the photo's content tells the old entry from the new one;
        // reuse decided by id or length alone would store the old letter instead of 'z'.
        QVERIFY(state.updateHistoryEntry(history[index]));
        QCOMPARE(storedList<DiagnosisRecord>(store, "history"), history);
        QCOMPARE(state.history(), history);
        QCOMPARE(changed.count(), 2);

        AppState restarted(&store);
        QCOMPARE(restarted.history(), history);
    }

    void unknownEntryIsNotSaved()
    {
        MemorySettingsStore store;
        AppState state(&store);
        state.setHistory({ makeRecord(0) });
        // Taken after the history is saved. Both calls below name ids that are not in the list, so
        // they must return false and leave this count as it is.
        const int writes = store.writeCount();
        QVERIFY(!state.setApplied(QUuid::createUuid(), true));
        QVERIFY(!state.updateHistoryEntry(makeRecord(1)));
        QCOMPARE(store.writeCount(), writes);
    }

    void unencodableHistoryKeepsStoredValue()
    {
        MemorySettingsStore store;
        AppState state(&store);
        const QList<DiagnosisRecord> good { makeRecord(0) };
        state.setHistory(good);
        const auto stored = store.data(QStringLiteral("history"));

        DiagnosisRecord bad = makeRecord(1);
        // JSON has no way to write NaN, so this record cannot be encoded.
        bad.diagnosis.confidence = std::numeric_limits<double>::quiet_NaN();
        state.setHistory({ bad, good.first() });
        QCOMPARE(state.history().size(), 2);
        // Saving is all or nothing: the good entry beside the bad one is not written either, and
        // the store keeps the last list that could be encoded, while the state in memory holds
        // both.
        QCOMPARE(store.data(QStringLiteral("history")), stored);
    }

    void storedBufferOfOtherShapeIsRead()
    {
        MemorySettingsStore store;
        const QList<DiagnosisRecord> history { makeRecord(0), makeRecord(1) };
        store.setData(QStringLiteral("history"),
                      QJsonDocument(recordsToJson(history)).toJson(QJsonDocument::Indented));
        AppState state(&store);
        QCOMPARE(state.history(), history);
    }

    void unreadableListIsKeptBeforeReplacement_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("buffer");

        QJsonObject withoutApplied = makeRecord(0).toJson();
        withoutApplied.remove(QStringLiteral("applied"));
        // The first entry is valid, yet the list as a whole counts as unreadable; a loader that
        // kept the good entry would fail the test's check for an empty history.
        const QJsonArray history { makeRecord(1).toJson(), withoutApplied };
        QTest::newRow("history entry without applied")
                << "history" << QJsonDocument(history).toJson(QJsonDocument::Compact);
        QTest::newRow("history not json") << "history" << QByteArray("[{\"id\":");
        // Valid JSON of the wrong shape is treated like broken JSON, not like an empty list.
        QTest::newRow("history not an array") << "history" << QByteArray("{}");
        QJsonObject badRole = makeMessage(0).toJson();
        badRole.insert(QStringLiteral("role"), 3);
        QTest::newRow("chat bad role") << "chat" << QJsonDocument(QJsonArray { badRole }).toJson();
    }

    void unreadableListIsKeptBeforeReplacement()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, buffer);
        const QString keptKey = key + QStringLiteral(".unreadable");

        MemorySettingsStore store;
        store.setData(key, buffer);
        const int writes = store.writeCount();
        AppState state(&store);
        QVERIFY(state.history().isEmpty());
        QVERIFY(state.chat().isEmpty());
        // Starting on an unreadable buffer only reads it. It is copied aside by the first save
        // that would replace it, so a user who changes nothing leaves it where it was.
        QCOMPARE(store.writeCount(), writes);
        QCOMPARE(store.data(key), buffer);

        const auto assign = [&](int n) {
            if (key == QLatin1String("history"))
                state.setHistory({ makeRecord(n) });
            else
                state.setChat({ makeMessage(n) });
        };
        assign(1);
        QCOMPARE(store.data(keptKey), buffer);
        QVERIFY(store.data(key) != buffer);
        assign(2);
        // The second save replaces a list the state itself wrote, so nothing more is put aside.
        QCOMPARE(store.writeCount(keptKey), 1);

        // A later unreadable buffer is kept beside the first, never over it.
        const QByteArray second = buffer + " ";
        // The added space leaves the buffer just as unreadable but makes its bytes differ, so the
        // two kept copies can be told apart. A new state is needed because the buffer is judged
        // when the state loads.
        store.setData(key, second);
        AppState restarted(&store);
        if (key == QLatin1String("history"))
            restarted.setHistory({});
        else
            restarted.setChat({});
        QCOMPARE(store.data(keptKey), buffer);
        QCOMPARE(store.data(keptKey + QStringLiteral(".2")), second);
    }

    void readableListKeepsNothingAside()
    {
        MemorySettingsStore store;
        {
            AppState state(&store);
            state.setHistory({ makeRecord(0) });
        }
        AppState restarted(&store);
        restarted.setHistory({});
        // The old list was read in full, so even replacing it with an empty one leaves no copy.
        QVERIFY(!store.contains(QStringLiteral("history.unreadable")));
    }

    void historyOfAnotherTypeCountsAsMissing()
    {
        MemorySettingsStore store;
        store.setString(QStringLiteral("history"), QStringLiteral("[]"));
        AppState state(&store);
        QVERIFY(state.history().isEmpty());
        state.setHistory({ makeRecord(0) });
        // A string under the key is not a buffer that failed to decode, so there is nothing to put
        // aside, although its text would parse as a list.
        QVERIFY(!store.contains(QStringLiteral("history.unreadable")));
    }

    // The history's fast reader must give what the ordinary reader gives, for any bytes.
    void storedRecordReaderMatchesTheRecordReader_data()
    {
        QTest::addColumn<QByteArray>("json");

        DiagnosisRecord record = makeRecord(3);
        // The length 7 takes in the literal's closing zero byte. The result is "//4vKz8+AA==",
        // which has both special letters and two paddings.
        record.imageData = QByteArray("\xff\xfe/+?>", 7); // Base64 with "/" and "+" in it
        const QByteArray compact = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
        const QByteArray photo = record.imageData->toBase64();
        // Swaps the quoted photo for any raw JSON, so a value must bring its own quotes: "null"
        // puts in a null, while a pair of quotes puts in an empty string.
        const auto withPhoto = [&](const QByteArray &value) {
            QByteArray json = compact;
            return json.replace("\"" + photo + "\"", value);
        };
        QTest::newRow("compact") << compact;
        QTest::newRow("indented") << QJsonDocument(record.toJson()).toJson(QJsonDocument::Indented);
        // JSON lets a slash be written with a backslash before it. A reader that decodes the photo
        // straight from the raw bytes has to notice this and still give the same photo.
        QTest::newRow("escaped slash") << withPhoto("\"" + QByteArray(photo).replace("/", "\\/") + "\"");
        QTest::newRow("one padding") << withPhoto("\"YWI=\"");
        QTest::newRow("two padding") << withPhoto("\"YQ==\"");
        QTest::newRow("empty photo") << withPhoto("\"\"");
        QTest::newRow("null photo") << withPhoto("null");
        QTest::newRow("number photo") << withPhoto("12");
        QTest::newRow("bad length") << withPhoto("\"YWJ\"");
        QTest::newRow("bad letter") << withPhoto("\"YW.j\"");
        QTest::newRow("padding inside") << withPhoto("\"YQ==YQ==\"");
        QTest::newRow("three padding") << withPhoto("\"Y===\"");
        QTest::newRow("not ascii") << withPhoto("\"YWé=\"");
        QTest::newRow("control character") << withPhoto("\"YW\tj\"");
        QTest::newRow("trailing text") << compact + "x";
        QTest::newRow("two objects") << compact + compact;
        QTest::newRow("repeated photo key") << QByteArray(compact).replace("\"imageData\"", "\"imageData\":\"YQ==\",\"imageData\"");
        QTest::newRow("escaped key") << QByteArray(compact).replace("\"imageData\"", "\"image\\u0044ata\"");
        // The nested key comes before the real one and holds invalid Base64; only the key at the
        // record's top level is the photo.
        QTest::newRow("photo key nested") << QByteArray(compact).replace("\"diagnosis\":{", "\"diagnosis\":{\"imageData\":\"!!\",");
        QTest::newRow("no photo key") << QByteArray(compact).replace("\"imageData\"", "\"otherData\"");
        QTest::newRow("missing applied") << QByteArray(compact).replace("\"applied\"", "\"xapplied\"");
        QTest::newRow("truncated") << compact.left(compact.size() / 2);
        QTest::newRow("array") << "[" + compact + "]";
    }

    void storedRecordReaderMatchesTheRecordReader()
    {
        QFETCH(QByteArray, json);
        const auto document = JsonFields::parse(json);
        // Malformed means no JSON or no object at all, as with the truncated and array rows. An
        // object with a missing field also yields no record but must leave the flag false.
        const bool expectMalformed = !document || !document->isObject();
        const auto expected = expectMalformed ? std::nullopt : DiagnosisRecord::fromJson(*document);

        bool malformed = false;
        const auto record = readStoredRecord<DiagnosisRecord>(json, &malformed);
        QCOMPARE(record, expected);
        QCOMPARE(malformed, expectMalformed);
    }

    // With the SQLite store the history goes to and comes back from parts, one per entry.
    // A history found as one stored value is rewritten once into the store's own parts, on a
    // worker, with every entry as it was; the next start reads the parts and writes nothing.
    void oneValueHistoryIsRewrittenInPartsOnce_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("indented");
        QTest::newRow("compact, three entries") << 3 << false;
        QTest::newRow("indented, as another writer may leave it") << 3 << true;
        // The rewrite must not apply the limit of a hundred that a save does: all 103 entries
        // survive until the user changes something.
        QTest::newRow("more than a save keeps") << 103 << false;
        QTest::newRow("empty list") << 0 << false;
    }

    void oneValueHistoryIsRewrittenInPartsOnce()
    {
        QFETCH(int, entries);
        QFETCH(bool, indented);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.sqlite"));
        const QList<DiagnosisRecord> history = photographedHistory(entries);
        {
            SqliteSettingsStore store(path);
            store.setData(QStringLiteral("history"), QJsonDocument(recordsToJson(history))
                                                             .toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact));
        }
        // Brackets, entries and the commas between them are parts of their own: three entries give
        // 3 + 2 + 2 = 7, and 103 give 207. The empty list has just its two brackets.
        const qsizetype partsForm = 2 * qMax(entries, 1) + (entries == 0 ? 0 : 1);
        {
            SqliteSettingsStore store(path);
            AppState state(&store);
            QCOMPARE(state.history(), history);
            // Nothing is written on the GUI thread while the state is made.
            QCOMPARE(store.lastChange(), quint64(0));
            // Retries while running the event loop, which the worker's queued hand-over needs.
            // Settling afterwards gives a second rewrite the chance to appear before the count is
            // checked.
            QTRY_COMPARE(store.dataParts(QStringLiteral("history"))->size(), partsForm);
            settleWorkers();
            QCOMPARE(store.lastChange(), quint64(1));
            QVERIFY(store.waitForWrites());
            QCOMPARE(state.history(), history);
        }
        SqliteSettingsStore store(path);
        QCOMPARE(store.dataParts(QStringLiteral("history"))->size(), partsForm);
        AppState restarted(&store);
        const QList<DiagnosisRecord> loaded = restarted.history();
        QCOMPARE(loaded, history);
        // Compares each photo as an optional too, so the check on missing and present photos does
        // not depend on how whole records compare.
        for (qsizetype i = 0; i < loaded.size(); ++i)
            QCOMPARE(loaded.at(i).imageData.toOptional(), history.at(i).imageData.toOptional());
        // A check that nothing happens needs the workers finished first; otherwise a late rewrite
        // would go unnoticed.
        settleWorkers();
        QCOMPARE(store.lastChange(), quint64(0));
    }

    // A buffer that cannot be read stays as it is: only a save replaces it (keeping it aside).
    void unreadableOneValueHistoryIsNotRewritten()
    {
        QTemporaryDir dir;
        SqliteSettingsStore store(dir.filePath(QStringLiteral("settings.sqlite")));
        QByteArray buffer = QJsonDocument(recordsToJson(photographedHistory(2))).toJson(QJsonDocument::Compact);
        // A null mark makes the entries unreadable while the buffer stays valid JSON.
        buffer.replace("\"applied\":false", "\"applied\":null");
        store.setData(QStringLiteral("history"), buffer);
        const quint64 written = store.lastChange();
        AppState state(&store);
        QVERIFY(state.history().isEmpty());
        settleWorkers();
        QCOMPARE(store.lastChange(), written);
        // A single part equal to the buffer shows that it was neither split nor encoded again.
        QCOMPARE(store.dataParts(QStringLiteral("history")), QByteArrayList { buffer });
    }

    // The farmer's change made while the rewrite is still on its way is what the store keeps:
    // the late rewrite never puts the history back as it was found.
    void changeBeforeTheRewriteLandsIsKept_data()
    {
        QTest::addColumn<bool>("workerDone");
        QTest::newRow("rewrite still waiting for a worker") << false;
        QTest::newRow("rewrite encoded, its hand-over queued") << true;
    }

    void changeBeforeTheRewriteLandsIsKept()
    {
        QFETCH(bool, workerDone);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.sqlite"));
        QList<DiagnosisRecord> history = photographedHistory(3);
        {
            SqliteSettingsStore store(path);
            store.setData(QStringLiteral("history"), QJsonDocument(recordsToJson(history)).toJson(QJsonDocument::Compact));
        }
        {
            SqliteSettingsStore store(path);
            // Occupies the pool before the state is made, so the rewrite job cannot start until
            // this is released. Made later, it would race with the job.
            auto held = std::make_unique<HeldWorkerPool>();
            QVERIFY(held->waitUntilHeld());
            AppState state(&store);
            // Releasing the pool and waiting lets the rewrite be encoded, but no events are
            // processed, so its hand-over stays queued while the changes below are made.
            if (workerDone) {
                held.reset();
                QThreadPool::globalInstance()->waitForDone();
            }
            QVERIFY(state.setApplied(history.at(2).id, true));
            history[2].applied = true;
            DiagnosisRecord added = makeRecord(7);
            QList<DiagnosisRecord> withNew = state.history();
            withNew.prepend(added);
            state.setHistory(withNew);
            history.prepend(added);
            // Releases the pool in the row that still holds it; in the other row the pointer is
            // already empty and this does nothing. Settling then lets the outdated rewrite arrive,
            // which must find itself overtaken.
            held.reset();
            settleWorkers();
            QCOMPARE(state.history(), history);
            QCOMPARE(storedList<DiagnosisRecord>(store, QStringLiteral("history")), history);
            // The two saves, and no rewrite after them.
            QCOMPARE(store.lastChange(), quint64(2));
        }
        SqliteSettingsStore store(path);
        // Four entries now, so nine parts: the user's saves use the split form too, without the
        // rewrite's help.
        QCOMPARE(store.dataParts(QStringLiteral("history"))->size(), 2 * history.size() + 1);
        QCOMPARE(AppState(&store).history(), history);
    }

    void historyThroughSqliteStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.sqlite"));
        QList<DiagnosisRecord> history { makeRecord(0, 5000), makeRecord(1, 5000), makeRecord(2, 0) };
        history[2].imageData.reset();
        {
            SqliteSettingsStore store(path);
            // Declared after the store, so it is destroyed first, while the pointer it was given
            // is still valid. Nothing waits for the writes here: closing the store has to put them
            // in the file for the next block to find.
            AppState state(&store);
            state.setHistory(history);
            state.setChat({ makeMessage(1), makeMessage(2) });
        }
        {
            SqliteSettingsStore store(path);
            AppState state(&store);
            QCOMPARE(state.history(), history);
            QCOMPARE(state.chat().size(), 2);
            QVERIFY(state.setApplied(history[1].id, true));
            history[1].applied = true;
        }
        SqliteSettingsStore store(path);
        QCOMPARE(AppState(&store).history(), history);

        // One bad entry among the parts: the list starts empty and the buffer is kept aside.
        auto parts = *store.dataParts(QStringLiteral("history"));
        // Seven parts for three entries put the bracket at 0, the first entry at 1, a comma at 2
        // and the second entry at 3, the one marked as applied above.
        QCOMPARE(parts.size(), 7);
        parts[3].replace("\"applied\":true", "\"applied\":null");
        store.setDataParts(QStringLiteral("history"), parts);
        AppState damaged(&store);
        QVERIFY(damaged.history().isEmpty());
        damaged.setHistory({ makeRecord(9) });
        // The parts are kept aside joined into one buffer, damaged entry included, so the two
        // sound entries are still in it.
        QCOMPARE(store.data(QStringLiteral("history.unreadable")), parts.join());
    }
};

// Runs the tests under a QCoreApplication, which the queued hand-overs need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestAppState)
#include "tst_appstate.moc"
