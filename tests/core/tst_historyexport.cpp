/*
 * Exports small diagnosis histories into temporary folders and compares what lands on disk with
 * what went in. The table is read back by a separate CSV parser, Python's, so the quoting is not
 * judged by the code that wrote it, while photos and leftovers are checked through the file
 * system. The day and time zone are passed in, which keeps folder names and date cells the same on
 * every run. Each test has its own temporary directory, removed when the test returns.
 */
#include "historyexport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Passed as the export day, so the expected folder name is "Brotela 2026-12-31" whatever the clock
// says. The records carry their own, earlier dates.
const QDate today(2026, 12, 31);
const QTimeZone malabo("Africa/Malabo");

// Gives a record with every field the tests don't care about already set; they overwrite the rest.
// Leaving out the photo means no photo at all, which is a different input from an empty byte
// array.
DiagnosisRecord record(const QString &condition, std::optional<QByteArray> photo = std::nullopt)
{
    DiagnosisRecord entry;
    entry.organ = QStringLiteral("leaf");
    entry.province = QStringLiteral("Litoral");
    entry.diagnosis.cropDetected = QStringLiteral("Cacao");
    entry.diagnosis.conditionDetected = condition;
    entry.diagnosis.confidence = 0.5;
    entry.imageData = std::move(photo);
    entry.date = Instant::fromDateTime(QDateTime(QDate(2026, 12, 1), QTime(9, 30), malabo));
    return entry;
}

// The seed fixes the sequence, so a failing run can be repeated with the same bytes.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // The array starts uninitialised, so every byte has to be written here. The bound is
    // exclusive, which gives 0 to 255.
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The table as Python's csv module reads it, strictly (a stray quote is an error), the byte-order
// mark taken off as a spreadsheet program does.
QList<QStringList> readWithPython(const QString &path)
{
    // newline='' hands line breaks inside a cell to the parser unchanged, without which "a\rb"
    // would come back altered. JSON then carries the cells over the pipe with quotes and breaks
    // escaped, and since json.dumps writes plain ASCII by default, the accents don't depend on the
    // locale of the process.
    static const char *script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // A timeout, a missing interpreter or a parse error gives an empty list. Callers compare the
    // row count before they index into the rows, so this shows up as a failed check and not as an
    // out-of-range access.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

QStringList entriesOf(const QString &path)
{
    // Hidden entries are listed too, so a leftover temporary file can't go unnoticed. Sorting by
    // name lets callers compare with a fixed list.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestHistoryExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected text equals the input except in the last three rows, where a leading =, + or @
    // gains an apostrophe in front.
    void hostileTextsReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma") << "Roya, tipo 2" << "Roya, tipo 2";
        QTest::newRow("quotes") << R"(La "negra" de "Bata")" << R"(La "negra" de "Bata")";
        QTest::newRow("only a quote") << "\"" << "\"";
        QTest::newRow("line feed") << "primera\nsegunda" << "primera\nsegunda";
        // A lone carriage return also ends a row for a CSV reader unless the cell is quoted.
        QTest::newRow("carriage return") << "a\rb" << "a\rb";
        QTest::newRow("crlf and comma") << "uno,\r\ndos" << "uno,\r\ndos";
        QTest::newRow("accents") << "Kié-Ntem, Annobón: señal débil" << "Kié-Ntem, Annobón: señal débil";
        QTest::newRow("blanks kept") << "  Roya  " << "  Roya  ";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("emoji") << "🌱 mildiu" << "🌱 mildiu";
        // A spreadsheet program would run these; they stay text.
        QTest::newRow("formula") << "=HYPERLINK(\"x\",\"y\")" << "'=HYPERLINK(\"x\",\"y\")";
        QTest::newRow("plus") << "+1" << "'+1";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
    }
    void hostileTextsReadBackAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The same text goes into province, crop and condition, which are cells 1, 3 and 4 of the
        // row.
        DiagnosisRecord hostile = record(text);
        hostile.diagnosis.cropDetected = text;
        hostile.province = text;
        // The plain records on either side show whether a badly quoted cell has swallowed or split
        // its neighbours.
        const QList<DiagnosisRecord> history {record(QStringLiteral("antes")), hostile, record(QStringLiteral("después"))};

        QTemporaryDir documents;
        const auto outcome = HistoryExport::write(history, documents.path(), today, malabo);
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure));
        const auto rows = readWithPython(QDir(outcome.folderPath).filePath(HistoryExport::tableFileName));

        // The header plus three records. A line break that escaped its quotes would raise the
        // count, and an unquoted comma would push a row past nine cells.
        QCOMPARE(rows.size(), 4);
        for (const QStringList &row : rows)
            QCOMPARE(row.size(), 9);
        QCOMPARE(rows.at(1).at(4), QStringLiteral("antes"));
        QCOMPARE(rows.at(2).at(1), expected);
        QCOMPARE(rows.at(2).at(3), expected);
        QCOMPARE(rows.at(2).at(4), expected);
        QCOMPARE(rows.at(3).at(4), QStringLiteral("después"));
    }

    void rowsHoldEveryColumnInSpanish()
    {
        // This record takes the translated and filled-in paths, the second one the fallbacks for
        // unknown or unset values.
        DiagnosisRecord first = record(QStringLiteral("Mazorca negra"), QByteArray("jpeg"));
        first.organ = QStringLiteral("fruit");
        first.diagnosis.severityLevel = QStringLiteral("alta");
        first.diagnosis.confidence = 0.856;
        first.applied = true;
        // 23:30 in Malabo is already the next day in UTC: the farmer's own day is written.
        first.date = Instant::fromDateTime(QDateTime(QDate(2026, 11, 30), QTime(23, 30), malabo));
        DiagnosisRecord second = record(QStringLiteral("Roya"));
        // Not one of the organ codes used elsewhere here, so it has to pass through unchanged,
        // while "fruit" turns into "Fruto".
        second.organ = QStringLiteral("raíz");
        second.diagnosis.cropDetected.reset();
        second.diagnosis.conditionDetected.reset();
        second.diagnosis.confidence.reset();

        QTemporaryDir documents;
        const auto outcome = HistoryExport::write({first, second}, documents.path(), today, malabo);
        QVERIFY(outcome.ok());
        const QString table = QDir(outcome.folderPath).filePath(HistoryExport::tableFileName);
        QFile file(table);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read as raw bytes because the Python reader strips the mark. The literal is split in two
        // since a hex escape takes every hex digit that follows, and the F, e and c of "Fecha"
        // would be read as part of \xBF.
        QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF"
                                          "Fecha,Provincia,"));

        const auto rows = readWithPython(table);
        QCOMPARE(rows.size(), 3);
        // The other tests address cells by their position in this order, so moving a column means
        // changing their indexes too.
        QCOMPARE(rows.at(0), (QStringList {"Fecha", "Provincia", "Órgano", "Cultivo", "Condición", "Severidad",
                                          "Confianza (%)", "Tratado", "Foto"}));
        // The level "alta" is written as "Crítica", and 0.856 becomes 85.6 percent, rounded to 86.
        QCOMPARE(rows.at(1), (QStringList {"2026-11-30 23:30", "Litoral", "Fruto", "Cacao", "Mazorca negra",
                                          "Crítica", "86", "Sí", "foto-001.jpg"}));
        // A missing crop or condition leaves its cell empty, but a missing confidence is written
        // as 0. The severity was never set on this record and reads "Moderada".
        QCOMPARE(rows.at(2), (QStringList {"2026-12-01 09:30", "Litoral", "raíz", "", "", "Moderada", "0", "No", ""}));
    }

    void photosAreTheStoredBytes()
    {
        // Different seeds and sizes, so two swapped photos would not pass.
        const QByteArray firstPhoto = randomBytes(200000, 1);
        const QByteArray thirdPhoto = randomBytes(3000, 3);
        // Photos are numbered by the position of their record, not by how many came before: the
        // third record gets foto-003 although it is only the second with a photo. The fourth holds
        // a photo of zero bytes, which counts as none and yields neither a file nor a name in the
        // table.
        const QList<DiagnosisRecord> history {
            record(QStringLiteral("uno"), firstPhoto),
            record(QStringLiteral("dos")),
            record(QStringLiteral("tres"), thirdPhoto),
            record(QStringLiteral("cuatro"), QByteArray()),
        };
        QTemporaryDir documents;
        const auto outcome = HistoryExport::write(history, documents.path(), today, malabo);
        QVERIFY(outcome.ok());

        // The dated folder is the only entry, so no working files remain beside it.
        QCOMPARE(entriesOf(documents.path()), QStringList {QStringLiteral("Brotela 2026-12-31")});
        QCOMPARE(entriesOf(outcome.folderPath),
                 (QStringList {QStringLiteral("foto-001.jpg"), QStringLiteral("foto-003.jpg"), HistoryExport::tableFileName}));
        for (const auto &[name, bytes] : {std::pair {"foto-001.jpg", firstPhoto}, std::pair {"foto-003.jpg", thirdPhoto}}) {
            QFile photo(QDir(outcome.folderPath).filePath(QString::fromLatin1(name)));
            QVERIFY(photo.open(QIODevice::ReadOnly));
            QVERIFY(photo.readAll() == bytes);
        }
        const auto rows = readWithPython(QDir(outcome.folderPath).filePath(HistoryExport::tableFileName));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(1).at(8), QStringLiteral("foto-001.jpg"));
        QCOMPARE(rows.at(2).at(8), QString());
        QCOMPARE(rows.at(3).at(8), QStringLiteral("foto-003.jpg"));
        QCOMPARE(rows.at(4).at(8), QString());
    }

    void folderTakesTheNextFreeName()
    {
        QTemporaryDir documents;
        const QDir dir(documents.path());
        // The plain name is taken by this folder and "(2)" by the file below, which leaves "(3)"
        // as the first free one.
        QVERIFY(dir.mkdir(QStringLiteral("Brotela 2026-12-31")));
        // A file of the name is as taken as a folder.
        QFile taken(dir.filePath(QStringLiteral("Brotela 2026-12-31 (2)")));
        // Opening for writing is enough to create the file, empty.
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();

        const auto outcome = HistoryExport::write({record(QStringLiteral("uno"))}, documents.path(), today, malabo);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.folderName, QStringLiteral("Brotela 2026-12-31 (3)"));
        QCOMPARE(outcome.folderPath, dir.filePath(QStringLiteral("Brotela 2026-12-31 (3)")));
        // The folder that was already there must not receive any of the export.
        QVERIFY(entriesOf(dir.filePath(QStringLiteral("Brotela 2026-12-31"))).isEmpty());

        // An empty history is still exported: it takes the next name, and its table holds the
        // header row alone.
        const auto again = HistoryExport::write({}, documents.path(), today, malabo);
        QCOMPARE(again.folderName, QStringLiteral("Brotela 2026-12-31 (4)"));
        QCOMPARE(readWithPython(QDir(again.folderPath).filePath(HistoryExport::tableFileName)).size(), 1);
    }

    void missingDocumentsFolderIsMade()
    {
        QTemporaryDir home;
        // Neither of the two levels exists yet, so the whole path has to be created, not just its
        // last folder.
        const QString documents = QDir(home.path()).filePath(QStringLiteral("Documentos/nuevo"));
        const auto outcome = HistoryExport::write({record(QStringLiteral("uno"))}, documents, today, malabo);
        QVERIFY(outcome.ok());
        QVERIFY(QFile::exists(QDir(outcome.folderPath).filePath(HistoryExport::tableFileName)));
    }

    // Tests run as root, whom no permission stops: a folder that cannot be made stands in for
    // a read-only one.
    void unwritableTargetIsReportedAndLeftAlone_data()
    {
        // Relative to the temporary home. In both rows a regular file sits where a folder is
        // needed, either as the target itself or as its parent.
        QTest::addColumn<QString>("documents");
        QTest::newRow("documents is a file") << "plain-file";
        QTest::newRow("under a file") << "plain-file/Documentos";
    }
    void unwritableTargetIsReportedAndLeftAlone()
    {
        QFETCH(QString, documents);
        QTemporaryDir home;
        QFile file(QDir(home.path()).filePath(QStringLiteral("plain-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
        file.close();

        const auto outcome = HistoryExport::write({record(QStringLiteral("uno"), QByteArray("jpeg"))},
                                                  QDir(home.path()).filePath(documents), today, malabo);
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.failure, HistoryExport::failureText);
        QVERIFY(outcome.folderName.isEmpty());
        // Besides reporting the failure, the export must leave the home as it was, with the
        // blocking file neither replaced nor, as checked below, rewritten.
        QCOMPARE(entriesOf(home.path()), QStringList {QStringLiteral("plain-file")});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a folder"));
    }

    // A target that fills up halfway: the process may write no file past 16 KiB, so the table
    // goes in and the large photo fails. Nothing of the export may stay behind.
    void fullTargetLeavesNothingHalfWritten()
    {
        QTemporaryDir documents;
        // The first photo, 1000 bytes, fits under the limit set below. The second, 65536 bytes,
        // passes 16384 and fails partway through.
        const QList<DiagnosisRecord> history {
            record(QStringLiteral("pequeña"), randomBytes(1000, 5)),
            record(QStringLiteral("grande"), randomBytes(64 * 1024, 6)),
        };

        // The limit holds for the whole process, so the earlier value is kept to be put back.
        rlimit before {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error the export can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Only the soft limit is lowered. With the hard limit untouched, the process may raise it
        // again without privileges.
        small.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto outcome = HistoryExport::write(history, documents.path(), today, malabo);
        // Limit and handler are restored before any check, because a failing check returns at once
        // and would leave later tests running under the limit.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.failure, HistoryExport::failureText);
        QCOMPARE(entriesOf(documents.path()), QStringList());

        // With room again the same history goes out whole.
        const auto retry = HistoryExport::write(history, documents.path(), today, malabo);
        QVERIFY(retry.ok());
        // The retry gets the plain name without a number, which also shows that the failed attempt
        // did not keep it occupied.
        QCOMPARE(entriesOf(documents.path()), QStringList {QStringLiteral("Brotela 2026-12-31")});
        QCOMPARE(QFileInfo(QDir(retry.folderPath).filePath(QStringLiteral("foto-002.jpg"))).size(), 64 * 1024);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHistoryExport)
#include "tst_historyexport.moc"
