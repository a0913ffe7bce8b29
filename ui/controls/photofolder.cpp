#include "photofolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

namespace PhotoFolder {

namespace {

// The formats photos come in. Icons, cursors and drawings that the decoders also read are no
// plant photos; HEIC has no decoder here and would only fail once picked.
QSet<QByteArray> photoMimeTypes()
{
    static const QSet<QByteArray> readable = [] {
        const QList<QByteArray> supported = QImageReader::supportedMimeTypes();
        QSet<QByteArray> types;
        for (const char *type : {"image/jpeg", "image/png", "image/webp", "image/bmp", "image/gif", "image/tiff"}) {
            if (supported.contains(type))
                types.insert(type);
        }
        return types;
    }();
    return readable;
}

// Where the desktop mounts a memory card or a plugged-in disk (udisks: /media/USER/LABEL, or
// /run/media/USER/LABEL); the system's own mounts stay out of the list.
bool isRemovableMount(const QString &root)
{
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"));
}

QString titleOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// A folder that is gone leaves its nearest remaining ancestor as the way up.
QString nearestParent(const QString &folder)
{
    QString path = QDir::cleanPath(folder);
    while (path != QDir::rootPath() && !path.isEmpty()) {
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            break;
        path = up;
        if (QFileInfo(path).isDir())
            return path;
    }
    return {};
}

QList<Place> placesAround(const QString &folder, const QList<Place> &subfolders)
{
    const QString here = QDir::cleanPath(folder);
    QList<Place> places;
    QSet<QString> seen{here};
    const auto add = [&](Place::Kind kind, const QString &path, const QString &title) {
        const QString clean = QDir::cleanPath(path);
        if (clean.isEmpty() || seen.contains(clean) || !QFileInfo(clean).isDir())
            return;
        seen.insert(clean);
        places.append(Place{kind, clean, title});
    };

    if (here != QDir::rootPath()) {
        const QString parent = nearestParent(here);
        add(Place::Kind::Parent, parent, titleOf(parent));
    }
    for (const Place &sub : subfolders)
        add(sub.kind, sub.path, sub.title);
    add(Place::Kind::Pictures, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("Imágenes"));
    add(Place::Kind::Home, QDir::homePath(), QStringLiteral("Carpeta personal"));
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && isRemovableMount(volume.rootPath())) {
            const QString name = volume.displayName();
            add(Place::Kind::Volume, volume.rootPath(), name == volume.rootPath() ? titleOf(name) : name);
        }
    }
    return places;
}

} // namespace

bool isPhotoName(const QString &fileName)
{
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return photoMimeTypes().contains(type.name().toLatin1());
}

QString startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QDir::cleanPath(pictures);
    return QDir::homePath();
}

Listing read(const QString &folder)
{
    Listing listing;
    const QFileInfo info(folder);
    QList<Place> subfolders;
    listing.readable = info.isDir() && info.isReadable() && info.isExecutable();
    if (listing.readable) {
        const QDir dir(folder);
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable,
                                                        QDir::Name | QDir::IgnoreCase | QDir::DirsFirst);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir())
                subfolders.append(Place{Place::Kind::Subfolder, entry.absoluteFilePath(), entry.fileName()});
            else if (isPhotoName(entry.fileName()))
                listing.photos.append(Photo{entry.absoluteFilePath(), entry.fileName(), entry.lastModified()});
        }
        // Sorted by name already: a stable sort keeps that order among photos of one moment.
        std::stable_sort(listing.photos.begin(), listing.photos.end(),
                         [](const Photo &a, const Photo &b) { return a.modified > b.modified; });
    }
    listing.places = placesAround(folder, subfolders);
    return listing;
}

} // namespace PhotoFolder
