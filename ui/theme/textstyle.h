#pragma once

// The table of text styles every screen writes with (largeTitle 34 ... caption2 11), as fonts
// in the app's sans family or in the serif design; QML reaches it as the singleton TextStyle.

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class TextStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString sansFamily READ sansFamily CONSTANT)
    Q_PROPERTY(QString serifFamily READ serifFamily CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] static QString sansFamily() { return QStringLiteral("Noto Sans"); }
    [[nodiscard]] static QString serifFamily() { return QStringLiteral("Noto Serif"); }
    [[nodiscard]] static QStringList styles();

    // Size in points (pixels on the desktop); 17, the body size, for a name outside the table.
    [[nodiscard]] Q_INVOKABLE static int size(const QString &style);
    // The style's own weight: semibold for headline, regular for the others.
    [[nodiscard]] Q_INVOKABLE static int weight(const QString &style);
    // A weight of -1 keeps the style's own weight; the QML Font.* weights are accepted as is.
    [[nodiscard]] Q_INVOKABLE static QFont font(const QString &style, int weight = -1, bool serif = false);
    // "The system font of size N, weight W, serif design": any size in points, weights as the
    // QML Font.* values (semibold Font.DemiBold, heavy Font.ExtraBold, black Font.Black), each
    // drawn with its own face of the family.
    [[nodiscard]] Q_INVOKABLE static QFont system(double size, int weight = QFont::Normal, bool serif = false);
    // The platform's weight names as QML Font.* weights: "heavy" is ExtraBold (800), and only
    // "black" is Black (900); regular for a name outside the list.
    [[nodiscard]] Q_INVOKABLE static int weightNamed(const QString &name);
};
