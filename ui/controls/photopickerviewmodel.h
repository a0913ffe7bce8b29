#pragma once

// The photo picker's logic: which folder it shows, that folder's photos (read on a worker, newest
// first), the folders a farmer can go to instead (a memory card among them), and the one photo
// picked, handed on by picked(). The sheet lays this out; the scan screen listens to picked().

#include "photofolder.h"
#include "photolistmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PhotoPickerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The sheet is up.
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // The folder shown: the pictures folder (else home) until the farmer goes elsewhere; kept for
    // the next opening.
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QString folderName READ folderName NOTIFY folderChanged)
    Q_PROPERTY(PhotoListModel *photos READ photos CONSTANT)
    // Where the farmer can go from here: maps with title, detail, url, kind and accessibleName.
    Q_PROPERTY(QVariantList places READ places NOTIFY placesChanged)
    // The folder is being read.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // What shows instead of the grid once the folder is read and has no photo; empty otherwise.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)

public:
    static inline const QString emptyFolderText = QStringLiteral("No hay fotos en esta carpeta.");
    static inline const QString unreadableFolderText = QStringLiteral("No se puede abrir esta carpeta.");

    explicit PhotoPickerViewModel(QObject *parent = nullptr);

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] QUrl folder() const { return QUrl::fromLocalFile(m_folder); }
    // Only a local folder is taken; going there reads it anew when the sheet is up.
    void setFolder(const QUrl &folder);
    [[nodiscard]] QString folderName() const;
    [[nodiscard]] PhotoListModel *photos() { return &m_photos; }
    [[nodiscard]] QVariantList places() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QString emptyText() const;

    // The gallery button: the sheet opens on the folder last shown and reads it afresh.
    Q_INVOKABLE void present();
    // "Cancelar" or a swipe down: the sheet closes and nothing is picked.
    Q_INVOKABLE void cancel();
    // A tap on a thumbnail: the sheet closes and the photo's file goes on.
    Q_INVOKABLE void pick(const QUrl &photo);

signals:
    void openChanged();
    void folderChanged();
    void placesChanged();
    void loadingChanged();
    void emptyTextChanged();
    void picked(const QUrl &photo);

private:
    void setOpen(bool open);
    void setLoading(bool loading);
    void reload();
    void apply(quint64 reading, const PhotoFolder::Listing &listing);
    static QCoro::Task<> read(QPointer<PhotoPickerViewModel> self, quint64 reading, QString folder);

    bool m_open = false;
    QString m_folder;
    PhotoListModel m_photos;
    QList<PhotoFolder::Place> m_places;
    bool m_readable = true;
    bool m_loading = false;
    // Counts readings, so that only the latest one fills the grid.
    quint64 m_reading = 0;
};
