#pragma once

// Helpers for talking to the stand-in over real HTTP: photos made to order, the diagnosis
// upload in the exact form the app sends it, and one request/answer round trip.

#include "testjpeg.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QUuid>

namespace standintest {

// A photo whose left part is plant green and whose right part, damagedShare of the width, has
// the damage colour: what ColourStats should read back as that share.
inline QByteArray photo(QColor damage, double damagedShare, QSize size = QSize(240, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(46, 139, 58));
    const int damagedWidth = int(size.width() * damagedShare + 0.5);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = size.width() - damagedWidth; x < size.width(); ++x)
            image.setPixelColor(x, y, damage);
    }
    return encodeJpeg(image, 90);
}

struct Form
{
    QByteArray contentType;
    QByteArray body;
};

// The upload as the app builds it: four text fields, then the photo.
inline Form diagnosisForm(const QByteArray &jpeg, const QByteArray &organ,
                          const QByteArray &province = "Bioko Norte")
{
    const QByteArray boundary = "Brotela-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
    QByteArray body;
    const auto field = [&](const QByteArray &name, const QByteArray &value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n"
                + value + "\r\n";
    };
    field("phone_number", "ios-0B5E9D1C-4C64-4E0A-9C1B-7B0F2D9A1E33");
    field("province", province);
    field("organ", organ);
    field("is_demo", "false");
    body += "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"brotela.jpg\"\r\n"
              "Content-Type: image/jpeg\r\n\r\n"
            + jpeg + "\r\n--" + boundary + "--\r\n";
    return { "multipart/form-data; boundary=" + boundary, body };
}

struct Answer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

inline Answer exchange(QNetworkAccessManager &network, const QByteArray &verb, const QUrl &url,
                       const QByteArray &body = {}, const QByteArray &contentType = {})
{
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = network.sendCustomRequest(request, verb, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(30000);
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.body = reply->readAll();
    answer.error = reply->error();
    reply->deleteLater();
    return answer;
}

} // namespace standintest
