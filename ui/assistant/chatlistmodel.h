#pragma once

#include "records.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The chat as rows for a list view. Each new chat is matched to the rows shown by message id, so
// a message added or dropped is one inserted or removed row, and its row can animate alone.
class ChatListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, MessageRole, ContentRole, IsUserRole, UnsentRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_messages.size()); }
    [[nodiscard]] const QList<ChatMessage> &messages() const { return m_messages; }
    void setMessages(const QList<ChatMessage> &messages);

signals:
    void countChanged();

private:
    QList<ChatMessage> m_messages;
};
