#pragma once

// The phone's safe-area insets: the status bar above and the home indicator below (47 and 34
// points on a 390 x 844 screen). Backgrounds reach under them, content stays inside. QML: the
// singleton SafeArea; a preview of another device may assign other insets.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class SafeArea : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double top READ top WRITE setTop NOTIFY changed)
    Q_PROPERTY(double bottom READ bottom WRITE setBottom NOTIFY changed)
public:
    static constexpr double phoneTop = 47;
    static constexpr double phoneBottom = 34;

    using QObject::QObject;

    [[nodiscard]] double top() const { return m_top; }
    [[nodiscard]] double bottom() const { return m_bottom; }
    void setTop(double top);
    void setBottom(double bottom);

signals:
    void changed();

private:
    double m_top = phoneTop;
    double m_bottom = phoneBottom;
};
