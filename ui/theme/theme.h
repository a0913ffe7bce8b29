#pragma once

// The app's six named colours, plus the few platform colours the screens name (orange, red,
// the secondary text colour), for QML as the singleton Theme.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor forest READ forest CONSTANT)
    Q_PROPERTY(QColor deepForest READ deepForest CONSTANT)
    Q_PROPERTY(QColor leaf READ leaf CONSTANT)
    Q_PROPERTY(QColor mint READ mint CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor cream READ cream CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor groupedBackground READ groupedBackground CONSTANT)
    Q_PROPERTY(QColor separator READ separator CONSTANT)
    Q_PROPERTY(QColor pressedRow READ pressedRow CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] static QColor forest();
    [[nodiscard]] static QColor deepForest();
    [[nodiscard]] static QColor leaf();
    [[nodiscard]] static QColor mint();
    [[nodiscard]] static QColor gold();
    [[nodiscard]] static QColor cream();

    [[nodiscard]] static QColor orange();
    [[nodiscard]] static QColor red();
    [[nodiscard]] static QColor secondaryText();
    // Page colour behind grouped lists, and the hairline between their rows.
    [[nodiscard]] static QColor groupedBackground();
    [[nodiscard]] static QColor separator();
    // A grouped row while held, and the platform's tint of plain form buttons and switches' track.
    [[nodiscard]] static QColor pressedRow();
    [[nodiscard]] static QColor blue();
};
