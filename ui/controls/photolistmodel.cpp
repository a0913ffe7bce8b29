/*
 * Serves one folder's photos to QML as a flat list. setPhotos() swaps the whole list at once, and
 * data() builds the URL, the name or the spoken label from the stored record on each request.
 */
#include "photolistmodel.h"

#include "datetext.h"

#include <QUrl>

int PhotoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_photos.size());
}

QVariant PhotoListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index outside the rows, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PhotoFolder::Photo &photo = m_photos.at(index.row());
    switch (role) {
    case UrlRole:
        return QUrl::fromLocalFile(photo.path);
    case NameRole:
        return photo.name;
    case AccessibleNameRole:
        // The date tells photos apart for a farmer who listens; a file without one has its name.
        if (!photo.modified.isValid())
            return QStringLiteral("Foto %1").arg(photo.name);
        return QStringLiteral("Foto del %1").arg(DateText::abbreviated(photo.modified, QLocale(), QTimeZone::systemTimeZone()));
    default:
        return {};
    }
}

QHash<int, QByteArray> PhotoListModel::roleNames() const
{
    return {{UrlRole, "url"}, {NameRole, "name"}, {AccessibleNameRole, "accessibleName"}};
}

void PhotoListModel::setPhotos(const QList<PhotoFolder::Photo> &photos)
{
    // Compared before the assignment, after which both sizes would be equal. Replacing 5 photos
    // with 5 others resets the rows without countChanged.
    const bool countChanges = photos.size() != m_photos.size();
    beginResetModel();
    m_photos = photos;
    endResetModel();
    if (countChanges)
        emit countChanged();
}
