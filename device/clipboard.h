#pragma once

// The general pasteboard, behind an interface so that tests can read what a screen copied.

#include <QImage>
#include <QString>

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
    // A picture with its plain-text form, for whatever the farmer pastes into.
    virtual void setImage(const QImage &image, const QString &text) = 0;
};

// The window system's clipboard.
class SystemClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override;
    void setImage(const QImage &image, const QString &text) override;
};
