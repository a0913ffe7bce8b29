#pragma once

// The language chooser: the seven app languages as rows, the one in use marked, and the
// choice stored in the state before the presenter is told it is done.

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;

class LanguagePickerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    // One map per language, in table order: code, name, country, flag.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY selectedCodeChanged)

public:
    using QObject::QObject;

    [[nodiscard]] AppState *state() const { return m_state; }
    void setState(AppState *state);

    [[nodiscard]] static QVariantList languages();
    // The code that carries the check mark: the state's language as it stands, stored or not.
    [[nodiscard]] QString selectedCode() const;

    // Stores code as the app language, also when it is already the language, then says done.
    Q_INVOKABLE void choose(const QString &code);

signals:
    void stateChanged();
    void selectedCodeChanged();
    void done();

private:
    QPointer<AppState> m_state;
};
