#pragma once

// The photos that wait for a diagnosis as rows for "Mi finca" and home, newest first: what the
// row says about each (its organ and province, when it was taken, why it waits, whether it is
// going out now) and its photo for the thumbnail.

#include "pendingdiagnoses.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

class AppState;
class PendingSender;
Q_MOC_INCLUDE("appstate.h")
Q_MOC_INCLUDE("pendingsender.h")

class PendingListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(PendingSender *sender READ sender WRITE setSender NOTIFY senderChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        PendingIdRole = Qt::UserRole + 1,
        // A DiagnosisRecord carrying only the photo and its id, for the shared thumbnails.
        PhotoRecordRole,
        TitleRole,
        SubtitleRole,
        DateTextRole,
        FailureRole,
        RefusedRole,
        SendingRole,
    };

    explicit PendingListModel(QObject *parent = nullptr);

    [[nodiscard]] AppState *state() const { return m_state; }
    void setState(AppState *state);
    [[nodiscard]] PendingSender *sender() const { return m_sender; }
    void setSender(PendingSender *sender);
    // The device's locale and zone unless a caller fixes them.
    void setLocale(const QLocale &locale) { m_locale = locale; refresh(); }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; refresh(); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();
    void senderChanged();
    void countChanged();

private:
    void refresh();

    QPointer<AppState> m_state;
    QPointer<PendingSender> m_sender;
    QList<PendingDiagnosis> m_rows;
    QLocale m_locale;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
};
