#pragma once

// The photos of one folder for the picker's grid, newest first: each row gives the file's URL,
// its name and what a screen reader says for it.

#include "photofolder.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class PhotoListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { UrlRole = Qt::UserRole + 1, NameRole, AccessibleNameRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<PhotoFolder::Photo> &photos() const { return m_photos; }
    void setPhotos(const QList<PhotoFolder::Photo> &photos);

signals:
    void countChanged();

private:
    QList<PhotoFolder::Photo> m_photos;
};
