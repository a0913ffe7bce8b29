/*
 * Keeps the picker's state and reads folders without blocking the interface. present(), and
 * setFolder() while the sheet is open, go through reload(), which empties the grid, numbers the
 * reading and starts read(). That coroutine leaves the disk work to a pool thread and passes the
 * listing to apply(), which takes it only if no later reading has begun.
 */
#include "photopickerviewmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariantMap>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

namespace {

QString detailOf(PhotoFolder::Place::Kind kind)
{
    switch (kind) {
    case PhotoFolder::Place::Kind::Subfolder:
        return QStringLiteral("Carpeta");
    case PhotoFolder::Place::Kind::Parent:
        return QStringLiteral("Carpeta superior");
    case PhotoFolder::Place::Kind::Pictures:
        return QStringLiteral("Fotos del equipo");
    case PhotoFolder::Place::Kind::Home:
        return QStringLiteral("Tus archivos");
    case PhotoFolder::Place::Kind::Volume:
        return QStringLiteral("Tarjeta de memoria o disco");
    }
    return {};
}

// Fixed keys for QML to branch on, kept apart from the Spanish wording of detailOf().
QString kindName(PhotoFolder::Place::Kind kind)
{
    switch (kind) {
    case PhotoFolder::Place::Kind::Subfolder:
        return QStringLiteral("subfolder");
    case PhotoFolder::Place::Kind::Parent:
        return QStringLiteral("parent");
    case PhotoFolder::Place::Kind::Pictures:
        return QStringLiteral("pictures");
    case PhotoFolder::Place::Kind::Home:
        return QStringLiteral("home");
    case PhotoFolder::Place::Kind::Volume:
        return QStringLiteral("volume");
    }
    return {};
}

} // namespace

PhotoPickerViewModel::PhotoPickerViewModel(QObject *parent)
    : QObject(parent)
    , m_folder(PhotoFolder::startFolder())
{
}

void PhotoPickerViewModel::setFolder(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return;
    const QString path = QDir::cleanPath(folder.toLocalFile());
    // Cleaning lets /a/b/ match a stored /a/b, so the same folder spelt differently neither
    // signals nor reads again.
    if (!QDir::isAbsolutePath(path) || path == m_folder)
        return;
    m_folder = path;
    emit folderChanged();
    // While the sheet is closed only the path changes; present() reads it at the next opening.
    if (m_open)
        reload();
}

QString PhotoPickerViewModel::folderName() const
{
    // The two places every desktop has go by the names the list of places gives them.
    if (m_folder == QDir::cleanPath(QDir::homePath()))
        return QStringLiteral("Carpeta personal");
    if (m_folder == QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)))
        return QStringLiteral("Imágenes");
    // The root has no last component, so its whole path stands in: /media/x/SD gives SD, / gives
    // /.
    const QString name = QFileInfo(m_folder).fileName();
    return name.isEmpty() ? m_folder : name;
}

QVariantList PhotoPickerViewModel::places() const
{
    QVariantList list;
    for (const PhotoFolder::Place &place : m_places) {
        const QString detail = detailOf(place.kind);
        list.append(QVariantMap{
            {QStringLiteral("title"), place.title},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("url"), QUrl::fromLocalFile(place.path)},
            {QStringLiteral("kind"), kindName(place.kind)},
            {QStringLiteral("accessibleName"), QStringLiteral("%1, %2").arg(place.title, detail.toLower())},
        });
    }
    return list;
}

QString PhotoPickerViewModel::emptyText() const
{
    if (m_loading || m_photos.rowCount() > 0)
        return {};
    return m_readable ? emptyFolderText : unreadableFolderText;
}

void PhotoPickerViewModel::present()
{
    setOpen(true);
    reload();
}

void PhotoPickerViewModel::cancel()
{
    setOpen(false);
}

void PhotoPickerViewModel::pick(const QUrl &photo)
{
    if (!m_open || !photo.isLocalFile())
        return;
    // Closed before the signal, so listeners of picked() find the sheet down and a second tap is
    // dropped by the m_open test above.
    setOpen(false);
    emit picked(photo);
}

void PhotoPickerViewModel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    emit openChanged();
}

void PhotoPickerViewModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    // The text depends on m_loading, so it is compared across the change: when loading ends on a
    // folder without photos it goes from empty to a message, and only then is it signalled.
    const QString before = emptyText();
    m_loading = loading;
    emit loadingChanged();
    if (emptyText() != before)
        emit emptyTextChanged();
}

void PhotoPickerViewModel::reload()
{
    // Comes before the grid is cleared, so that emptyText() stays empty while there are no rows
    // yet.
    setLoading(true);
    // The grid of the folder left behind goes at once; the new one fills in when read.
    m_photos.setPhotos({});
    // The new number makes earlier readings stale: if 3 is still running when 4 starts, apply()
    // drops the listing of 3.
    read(QPointer<PhotoPickerViewModel>(this), ++m_reading, m_folder);
}

// Static, with its arguments by value, because they live in the coroutine's frame while the view
// model may be destroyed during the wait. The QPointer is then null and the listing is discarded.
QCoro::Task<> PhotoPickerViewModel::read(QPointer<PhotoPickerViewModel> self, quint64 reading, QString folder)
{
    // Named, not a temporary inside co_await: with GCC 12 the temporary lambda's captures were
    // freed twice.
    auto work = QtConcurrent::run([folder] { return PhotoFolder::read(folder); });
    const PhotoFolder::Listing listing = co_await work;
    if (self)
        self->apply(reading, listing);
}

void PhotoPickerViewModel::apply(quint64 reading, const PhotoFolder::Listing &listing)
{
    // A stale listing leaves loading on as well; the latest reading is the one that ends it.
    if (reading != m_reading)
        return;
    m_readable = listing.readable;
    m_photos.setPhotos(listing.photos);
    m_places = listing.places;
    emit placesChanged();
    // Stays last: emptyText() reads m_readable and the rows, so both must be final when
    // setLoading() compares the text.
    setLoading(false);
}
