/*
 * Holds a copy of the chat and turns each new version of it into the smallest row changes it can.
 * setMessages first removes rows that are gone, then checks that the rest kept their order, and
 * finally walks the new chat to update or insert. For example, rows A B C given B C D lose row 0
 * and gain D at row 2, while B and C stay put.
 */
#include "chatlistmodel.h"

#include <QSet>

int ChatListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: Qt asks with a valid parent for the children of a row, and there are none.
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatListModel::data(const QModelIndex &index, int role) const
{
    // Turns away stale or foreign indexes, so the row below is within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages.at(index.row());
    switch (role) {
    case IdRole:
        return message.id.toString(QUuid::WithoutBraces);
    case MessageRole:
        return QVariant::fromValue(message);
    case ContentRole:
    case Qt::DisplayRole:
        return message.content;
    case IsUserRole:
        return message.role == QLatin1String("user");
    case UnsentRole:
        return message.unsent;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatListModel::roleNames() const
{
    return {
        {IdRole, "messageId"},
        {MessageRole, "message"},
        {ContentRole, "content"},
        {IsUserRole, "isUser"},
        {UnsentRole, "unsent"},
    };
}

void ChatListModel::setMessages(const QList<ChatMessage> &messages)
{
    const int countBefore = count();
    QSet<QUuid> incoming;
    for (const ChatMessage &message : messages)
        incoming.insert(message.id);

    // Rows whose message is gone leave first (the oldest, when the stored chat is capped; all of
    // them when it is cleared), from the end so that the row numbers stay right.
    for (int row = count() - 1; row >= 0; --row) {
        if (incoming.contains(m_messages.at(row).id))
            continue;
        // Views rely on the begin and end calls enclosing the actual change, here and for the
        // inserts below.
        beginRemoveRows({}, row, row);
        m_messages.removeAt(row);
        endRemoveRows();
    }

    // What stays must keep its order; anything else (never made by the app) is shown afresh.
    QSet<QUuid> kept;
    for (const ChatMessage &message : std::as_const(m_messages))
        kept.insert(message.id);
    QList<ChatMessage> keptInNewOrder;
    for (const ChatMessage &message : messages) {
        if (kept.contains(message.id))
            keptInNewOrder.append(message);
    }
    // The sizes differ when an id occurs twice in the new chat: row A given A A yields two kept
    // against one row, and so a reset.
    bool sameOrder = keptInNewOrder.size() == m_messages.size();
    for (qsizetype i = 0; sameOrder && i < keptInNewOrder.size(); ++i)
        sameOrder = keptInNewOrder.at(i).id == m_messages.at(i).id;
    if (!sameOrder) {
        beginResetModel();
        m_messages = messages;
        endResetModel();
    } else {
        // Before each step the rows above this one already match the new chat, so a kept message
        // is found at exactly this row. With rows A C and new chat A B C, B is inserted at 1 and C
        // is then met at 2.
        for (int row = 0; row < messages.size(); ++row) {
            const ChatMessage &message = messages.at(row);
            if (kept.contains(message.id)) {
                if (!(m_messages.at(row) == message)) {
                    m_messages[row] = message;
                    emit dataChanged(index(row), index(row));
                }
                continue;
            }
            beginInsertRows({}, row, row);
            m_messages.insert(row, message);
            endInsertRows();
        }
    }
    // Compares only the totals: going from A B to B C removes and inserts a row but leaves the
    // count at 2, so no signal is sent.
    if (count() != countBefore)
        emit countChanged();
}
