#pragma once

#include "permissions.h"

#include <QList>
#include <QString>

class SettingsStore;

// Permissions on the desktop: the user answers an in-app prompt (ui/controls/PermissionPrompt.qml)
// and the answer is kept in the settings store, so later starts know it.
class DesktopPermissions : public Permissions
{
    Q_OBJECT
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(Permissions::Resource pendingResource READ pendingResource NOTIFY pendingChanged)
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY pendingChanged)
    Q_PROPERTY(QString promptMessage READ promptMessage NOTIFY pendingChanged)
    Q_PROPERTY(QString allowText READ allowText NOTIFY pendingChanged)
    Q_PROPERTY(QString denyText READ denyText CONSTANT)
public:
    // The store must outlive this object.
    explicit DesktopPermissions(SettingsStore &store, QObject *parent = nullptr);

    [[nodiscard]] Status status(Resource resource) const override;
    void request(Resource resource) override;

    // The prompt on show is the oldest unanswered request; others wait behind it.
    [[nodiscard]] bool pending() const { return !m_queue.isEmpty(); }
    [[nodiscard]] Resource pendingResource() const;
    [[nodiscard]] QString promptTitle() const;
    [[nodiscard]] QString promptMessage() const;
    [[nodiscard]] QString allowText() const;
    [[nodiscard]] QString denyText() const;

    // The two buttons of the prompt. Without a prompt on show they do nothing.
    Q_INVOKABLE void allow();
    Q_INVOKABLE void deny();

    // Where each answer is kept; no other part of the app uses these keys.
    [[nodiscard]] static QString storeKey(Resource resource);

signals:
    void pendingChanged();

private:
    void answerPending(Status status);

    SettingsStore &m_store;
    QList<Resource> m_queue;
};
