/*
 * Presents the waiting photos of an AppState as list rows, in the reverse of their stored order,
 * and builds each row's texts when a view asks for them. A change in the stored list goes through
 * refresh(), which copies the entries and resets the model. A change in what the sender is sending
 * leaves the rows alone and only marks the title and sending roles as changed. State and sender
 * may each be null or change at any time.
 */
#include "pendinglistmodel.h"

#include "appstate.h"
#include "datetext.h"
#include "pendingsender.h"
#include "pendingtexts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

PendingListModel::PendingListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PendingListModel::setState(AppState *state)
{
    if (state == m_state)
        return;
    // Without this, the former state's changes would still refresh a model that no longer reads
    // from it.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (m_state)
        connect(m_state, &AppState::pendingChanged, this, &PendingListModel::refresh);
    emit stateChanged();
    refresh();
}

void PendingListModel::setSender(PendingSender *sender)
{
    if (sender == m_sender)
        return;
    if (m_sender)
        disconnect(m_sender, nullptr, this, nullptr);
    m_sender = sender;
    if (m_sender) {
        connect(m_sender, &PendingSender::sendingChanged, this, [this] {
            // An empty model has no first or last index to report.
            if (!m_rows.isEmpty())
                emit dataChanged(index(0), index(int(m_rows.size()) - 1), {TitleRole, SendingRole});
        });
    }
    emit senderChanged();
    refresh();
}

void PendingListModel::refresh()
{
    QList<PendingDiagnosis> rows = m_state ? m_state->pending()->entries() : QList<PendingDiagnosis>();
    std::reverse(rows.begin(), rows.end());
    // Compared before m_rows is replaced, but announced after the reset, so listeners already read
    // the new count.
    const bool counted = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (counted)
        emit countChanged();
}

int PendingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PendingListModel::data(const QModelIndex &index, int role) const
{
    // Stale or foreign indexes get an empty value here, since m_rows.at() below needs a row in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PendingDiagnosis &entry = m_rows.at(index.row());
    const QString id = entry.id.toString(QUuid::WithoutBraces);
    // sendingId() is empty while nothing goes out, which matches no row's id.
    const bool sending = m_sender && m_sender->sendingId() == id;
    switch (role) {
    case PendingIdRole:
        return id;
    case PhotoRecordRole: {
        DiagnosisRecord photo;
        photo.id = entry.id;
        // Entries without image data of their own show the bytes meant for upload.
        photo.imageData = entry.imageData ? entry.imageData : std::optional<QByteArray>(entry.upload);
        return QVariant::fromValue(photo);
    }
    case TitleRole:
        return sending ? u"Enviando foto…"_s : u"Foto por enviar"_s;
    case SubtitleRole: {
        const auto organ = Organ::fromRawValue(entry.organ);
        // An organ value the app does not recognise is shown as stored.
        return (organ ? organ->label() : entry.organ) + u" · "_s + entry.province;
    }
    case DateTextRole:
        return DateText::abbreviated(entry.date.toDateTime(), m_locale, m_timeZone);
    case FailureRole:
        return entry.refused ? entry.failure + u' ' + PendingTexts::refusedHint() : entry.failure;
    case RefusedRole:
        return entry.refused;
    case SendingRole:
        return sending;
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingListModel::roleNames() const
{
    return {
        {PendingIdRole, "pendingId"}, {PhotoRecordRole, "photoRecord"}, {TitleRole, "title"},
        {SubtitleRole, "subtitle"},   {DateTextRole, "dateText"},       {FailureRole, "failure"},
        {RefusedRole, "refused"},     {SendingRole, "sending"},
    };
}
