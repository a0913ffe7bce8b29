/*
 * Builds the export in a temporary folder inside the destination and gives it its dated name by
 * one rename at the very end, so an earlier failure leaves only a folder that its owner object
 * removes. The table and the photo files are tied together by row index: both sides ask
 * photoName() with the same row, so a row's last cell names its own file.
 */
#include "historyexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Same order as the cells in table(); the two lists must change together. The names are joined
// without field(), so one with a comma would split into two columns.
const QStringList header {
    u"Fecha"_s, u"Provincia"_s, u"Órgano"_s, u"Cultivo"_s, u"Condición"_s,
    u"Severidad"_s, u"Confianza (%)"_s, u"Tratado"_s, u"Foto"_s,
};

// Texts that came from the backend or the farmer. A spreadsheet program runs a cell that starts
// like a formula, so such a text is kept as text by a leading apostrophe, as those programs do.
QString textCell(const QString &text)
{
    static const QString formulaStarts = u"=+-@\t\r"_s;
    // The empty test comes first because front() needs a character. The apostrophe is added before
    // quoting and so lands inside the quotes: =A1,B1 becomes "'=A1,B1".
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return HistoryExport::field(u'\'' + text);
    return HistoryExport::field(text);
}

QString organText(const QString &rawValue)
{
    // A value Organ does not know is exported as stored, so the row still shows it.
    const auto organ = Organ::fromRawValue(rawValue);
    return organ ? organ->label() : rawValue;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile gives the file its real name only in commit(), so a short write that returns early
    // leaves nothing at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

// "Brotela 2026-12-31", then "Brotela 2026-12-31 (2)" and on while the name is taken.
QString freeName(const QDir &documents, const QDate &today)
{
    const QString base = u"Brotela "_s + today.toString(Qt::ISODate);
    QString name = base;
    // The answer can be outdated once it is used, so write() asks again at each attempt.
    for (int n = 2; QFileInfo::exists(documents.filePath(name)); ++n)
        name = base + u" ("_s + QString::number(n) + u')';
    return name;
}

} // namespace

QString HistoryExport::field(const QString &text)
{
    const bool quoted = text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(u'"', u"\"\""_s);
    return u'"' + doubled + u'"';
}

QString HistoryExport::photoName(const DiagnosisRecord &record, qsizetype row)
{
    if (!record.imageData || record.imageData->isEmpty())
        return {};
    // Numbered by row, not by photo: with photos in rows 0 and 2 only, the files are foto-001.jpg
    // and foto-003.jpg. Past 999 the number simply grows longer.
    return u"foto-"_s + QString::number(row + 1).rightJustified(3, u'0') + u".jpg"_s;
}

QByteArray HistoryExport::table(const QList<DiagnosisRecord> &history, const QTimeZone &zone)
{
    QString text = header.join(u',') + u"\r\n"_s;
    for (qsizetype row = 0; row < history.size(); ++row) {
        const DiagnosisRecord &record = history.at(row);
        const Diagnosis &diagnosis = record.diagnosis;
        const QStringList cells {
            record.date.toDateTime().toTimeZone(zone).toString(u"yyyy-MM-dd HH:mm"_s),
            textCell(record.province),
            textCell(organText(record.organ)),
            textCell(diagnosis.cropDetected.value_or(QString())),
            textCell(diagnosis.conditionDetected.value_or(QString())),
            diagnosis.severityLabel(),
            QString::number(diagnosis.confidencePercent()),
            record.applied ? u"Sí"_s : u"No"_s,
            photoName(record, row),
        };
        text += cells.join(u',') + u"\r\n"_s;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

HistoryExport::Outcome HistoryExport::write(const QList<DiagnosisRecord> &history, const QString &documents,
                                            const QDate &today, const QTimeZone &zone)
{
    const Outcome failed { {}, {}, failureText };
    if (!QDir().mkpath(documents))
        return failed;
    // Staging inside the destination keeps the final rename within one folder, so no file has to
    // be copied.
    const QDir target(documents);

    // Hidden, so a file manager open on the folder never shows an export half done.
    QTemporaryDir staging(target.filePath(u".brotela-export-XXXXXX"_s));
    if (!staging.isValid())
        return failed;
    const QDir work(staging.path());
    if (!writeFile(work.filePath(tableFileName), table(history, zone)))
        return failed;
    for (qsizetype row = 0; row < history.size(); ++row) {
        const QString name = photoName(history.at(row), row);
        // A non-empty name means photoName() found image data, so the optional holds a value here.
        if (!name.isEmpty() && !writeFile(work.filePath(name), *history.at(row).imageData))
            return failed;
    }

    // Renaming does not replace a folder that appeared meanwhile; the next free name is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString name = freeName(target, today);
        if (QDir().rename(staging.path(), target.filePath(name))) {
            // The folder has moved, so the staging object must no longer try to remove its old
            // path.
            staging.setAutoRemove(false);
            return { name, target.filePath(name), {} };
        }
    }
    return failed;
}
