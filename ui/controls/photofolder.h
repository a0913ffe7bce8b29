#pragma once

// What one folder offers the photo picker: its photos, newest first, and the folders a farmer
// may go on to from there (its subfolders, its parent, home, the pictures folder, memory cards
// and other mounted disks). Reading touches the disk for every entry, so it runs on a worker:
// every function here is safe on any thread.

#include <QDateTime>
#include <QList>
#include <QString>

namespace PhotoFolder {

struct Photo
{
    QString path;
    QString name;
    QDateTime modified;
};

struct Place
{
    enum class Kind { Subfolder, Parent, Pictures, Home, Volume };
    Kind kind = Kind::Subfolder;
    QString path;
    QString title;
};

struct Listing
{
    // False when the folder is gone or cannot be read: nothing to show, and no crash.
    bool readable = false;
    QList<Photo> photos;
    QList<Place> places;
};

// Whether a file name is one of the photo formats the image decoders here can read (HEIC is
// not among them).
[[nodiscard]] bool isPhotoName(const QString &fileName);

// The pictures folder when it exists, else the home folder.
[[nodiscard]] QString startFolder();

// The folder's photos (newest first, then by name) and the places around it.
[[nodiscard]] Listing read(const QString &folder);

} // namespace PhotoFolder
