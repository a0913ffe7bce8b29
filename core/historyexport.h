#pragma once

#include "records.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

// Writes the whole history where the farmer can take it elsewhere: a CSV table (one row per
// diagnosis, a Spanish header, UTF-8 with a byte-order mark so spreadsheet programs show the
// accents) and each photo as a JPEG file beside it, in a dated folder. Plain file work with no
// Qt objects, so it runs on a worker; the folder appears whole or not at all.
class HistoryExport
{
public:
    struct Outcome
    {
        // The folder's own name ("Brotela 2026-12-31"), empty on failure.
        QString folderName;
        // Its full path, empty on failure.
        QString folderPath;
        // What the farmer reads when nothing could be written; empty on success.
        QString failure;

        [[nodiscard]] bool ok() const { return failure.isEmpty(); }
    };

    static inline const QString tableFileName = QStringLiteral("historial.csv");
    static inline const QString failureText = QStringLiteral(
        "No se pudo exportar el historial: la carpeta Documentos no deja escribir o está llena. "
        "Tu historial sigue guardado en Brotela.");

    // Makes "Brotela <today>" (or "Brotela <today> (2)" and so on when taken) inside documents,
    // which is created when missing. Everything is first written into a hidden sibling folder
    // that is renamed into place at the end and removed on any failure.
    [[nodiscard]] static Outcome write(const QList<DiagnosisRecord> &history, const QString &documents,
                                       const QDate &today, const QTimeZone &zone);

    // The CSV bytes, byte-order mark first; photo names as write() gives them.
    [[nodiscard]] static QByteArray table(const QList<DiagnosisRecord> &history, const QTimeZone &zone);
    // The file name of row's photo ("foto-001.jpg"), empty when the record has none.
    [[nodiscard]] static QString photoName(const DiagnosisRecord &record, qsizetype row);
    // One field as RFC 4180 writes it: quoted, with inner quotes doubled, when it holds a comma,
    // a quote, a carriage return or a line feed.
    [[nodiscard]] static QString field(const QString &text);
};
