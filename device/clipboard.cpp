/*
 * Puts text or a picture on the system clipboard through Qt, which takes ownership of the mime
 * data it is given.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void SystemClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void SystemClipboard::setImage(const QImage &image, const QString &text)
{
    auto *data = new QMimeData;
    data->setImageData(image);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}
