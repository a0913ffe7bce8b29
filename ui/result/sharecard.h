#pragma once

#include "records.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// What a shared diagnosis shows, with its texts as the result screen shows them (the condition
// already through the translation cache).
struct ShareCardContent
{
    std::optional<QByteArray> photo;
    QString condition;
    QString crop;
    QString severity;
    qint64 confidence = 0;
    // The first lines of the treatment plan, without bullets; may be empty.
    QStringList treatment;
    QString province;
    QDate date;

    // The record's content: the condition given (translated or as received), the rest as the
    // screen shows them, the date in the farmer's calendar.
    [[nodiscard]] static ShareCardContent of(const DiagnosisRecord &record, const QString &condition);
};

// The picture a farmer sends about one diagnosis (to an extension agent, a neighbour, the shop
// that sells the treatment): 1080 pixels wide and as tall as its texts need, the photo with the
// condition and crop over its shade as on the result screen, the confidence and severity tiles,
// the first treatment lines, province and date, and the app's name. Laid out when made and drawn
// with a QPainter on a QImage, so any thread may make and draw one.
class ShareCard
{
public:
    static constexpr int width = 1080;
    // At most this many treatment lines make it onto the card.
    static constexpr int treatmentLines = 4;

    explicit ShareCard(ShareCardContent content);

    [[nodiscard]] int height() const { return m_height; }
    // Where the photo is drawn; empty for a record without a photo that decodes.
    [[nodiscard]] QRect photoArea() const { return m_photoArea; }
    // Where the condition's text is drawn.
    [[nodiscard]] QRect conditionArea() const { return m_conditionArea; }
    [[nodiscard]] QImage render() const;

    // The same diagnosis as plain text, for messages that take no picture.
    [[nodiscard]] static QString summary(const ShareCardContent &content);
    // "Brotela <condition> <yyyy-MM-dd>.png", with what no file system takes out of the condition.
    [[nodiscard]] static QString fileName(const QString &condition, const QDate &date);

    struct Saved
    {
        QImage image;
        // Where the PNG went; empty when it could not be written.
        QString path;
    };
    // Draws the card and writes it as a PNG into folder (made when missing), beside any file of
    // the same name ("… (2).png"). Heavy: call it on a worker.
    [[nodiscard]] static Saved save(const ShareCardContent &content, const QString &folder);

private:
    ShareCardContent m_content;
    QImage m_photo;
    int m_height = 0;
    QRect m_photoArea;
    QRect m_conditionArea;
    QRect m_subtitleArea;
    QRect m_metricsArea;
    QRect m_treatmentArea;
    QRect m_placeArea;
    QRect m_footerArea;
};
