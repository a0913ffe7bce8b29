#pragma once

// The language chooser: the seven app languages as rows, the one in use marked, and the
// choice stored in the state before the presenter is told it is done.

#include "screenviewmodel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class LanguagePickerViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // One map per language, in table order: code, name, country, flag.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY selectedCodeChanged)

public:
    explicit LanguagePickerViewModel(QObject *parent = nullptr);

    [[nodiscard]] static QVariantList languages();
    // The code that carries the check mark: the state's language as it stands, stored or not.
    [[nodiscard]] QString selectedCode() const;

    // Stores code as the app language, also when it is already the language, then says done.
    Q_INVOKABLE void choose(const QString &code);

signals:
    void selectedCodeChanged();
    void done();

private:
    void stateAttached() override;
};
