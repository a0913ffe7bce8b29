#pragma once

// The result screen: one diagnosis record in full (header, metric tiles, section cards), its
// translation into the app language on each appearance, reading aloud, the applied mark written
// back into the history, and the assistant sheet over it.

#include "records.h"
#include "screenviewmodel.h"
#include "sharecard.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

class AppState;
class SpeechService;

// One card of the screen: a title over a body text.
struct ResultSection
{
    QString title;
    QString body;

    friend bool operator==(const ResultSection &, const ResultSection &) = default;
};

// One count-up tile: the number it ends on, written with suffix, over its title.
struct ResultMetric
{
    QString title;
    int value = 0;
    QString suffix;

    friend bool operator==(const ResultMetric &, const ResultMetric &) = default;
};

// The result screen's logic, on the screen base that holds its state, services and speech.
class ResultViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // The record to show, as an opaque DiagnosisRecord; the screen keeps its own copy.
    Q_PROPERTY(QVariant record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contentChanged)
    Q_PROPERTY(QString severityLabel READ severityLabel NOTIFY contentChanged)
    // Maps with title and body, in the order they are shown.
    Q_PROPERTY(QVariantList sections READ sectionList NOTIFY sectionsChanged)
    // Maps with title, value and suffix: "Confianza", then "Área dañada" when known.
    Q_PROPERTY(QVariantList metrics READ metricList NOTIFY contentChanged)
    Q_PROPERTY(bool applied READ applied NOTIFY appliedChanged)
    Q_PROPERTY(QString appliedTitle READ appliedTitle NOTIFY appliedChanged)
    // The decoded header picture: the record's photo, or HeroCacao; null until decoded.
    Q_PROPERTY(QImage headerImage READ headerImage NOTIFY headerImageChanged)
    Q_PROPERTY(bool headerIsFallback READ headerIsFallback NOTIFY headerImageChanged)
    Q_PROPERTY(bool showAssistant READ showAssistant WRITE setShowAssistant NOTIFY showAssistantChanged)
    // The record's diagnosis, as an opaque Diagnosis for the assistant sheet.
    Q_PROPERTY(QVariant diagnosis READ diagnosis NOTIFY contentChanged)
    // What the last "Compartir" did: the short confirmation, or why the picture was not saved.
    Q_PROPERTY(QString shareStatus READ shareStatus NOTIFY shareStatusChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY shareStatusChanged)

public:
    explicit ResultViewModel(QObject *parent = nullptr);
    ~ResultViewModel() override;

    [[nodiscard]] QVariant record() const { return QVariant::fromValue(m_record); }
    // Anything but a DiagnosisRecord is ignored.
    void setRecord(const QVariant &record);
    void setDiagnosisRecord(const DiagnosisRecord &record);
    [[nodiscard]] const DiagnosisRecord &diagnosisRecord() const { return m_record; }

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString severityLabel() const { return m_record.diagnosis.severityLabel(); }
    [[nodiscard]] QList<ResultSection> sections() const;
    [[nodiscard]] QList<ResultMetric> metrics() const;
    [[nodiscard]] QString spokenText() const;
    [[nodiscard]] bool applied() const { return m_record.applied; }
    [[nodiscard]] QString appliedTitle() const;
    [[nodiscard]] QImage headerImage() const { return m_headerImage; }
    [[nodiscard]] bool headerIsFallback() const { return m_headerIsFallback; }
    [[nodiscard]] bool showAssistant() const { return m_showAssistant; }
    void setShowAssistant(bool show);
    [[nodiscard]] QVariant diagnosis() const { return QVariant::fromValue(m_record.diagnosis); }

    // The translation cache: source text as received → its translation.
    [[nodiscard]] QHash<QString, QString> translated() const { return m_translated; }
    // A percentage as a whole number, cut toward zero; values outside int (or not finite) are
    // clamped, NaN gives 0.
    [[nodiscard]] static int truncatedPercent(double percentage);

    // The screen came into view: the summary is read at once when voice reading is on, and the
    // texts are translated: from the kept translations, else from the service (once the network
    // is back, when it is known to be down).
    Q_INVOKABLE void appeared();
    // The screen left the view: any reading stops.
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void listen();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void repeat();
    // Flips the screen's applied mark and the history entry with the same id, if any.
    Q_INVOKABLE void toggleApplied();
    Q_INVOKABLE void openAssistant() { setShowAssistant(true); }

    [[nodiscard]] QString shareStatus() const { return m_shareStatus; }
    [[nodiscard]] bool sharing() const { return m_sharing; }
    // "Compartir": the diagnosis as a picture card, drawn on a worker, saved into the pictures
    // folder and put on the clipboard with its plain-text summary. A tap while one runs does
    // nothing.
    Q_INVOKABLE void share();

signals:
    void recordChanged();
    // A new record: everything but the applied mark may differ.
    void contentChanged();
    void titleChanged();
    void sectionsChanged();
    void appliedChanged();
    void headerImageChanged();
    void showAssistantChanged();
    // A translation task has put its map in place.
    void translationFinished();
    void shareStatusChanged();

private:
    [[nodiscard]] QString throughCache(const QString &text) const;
    [[nodiscard]] QVariantList sectionList() const;
    [[nodiscard]] QVariantList metricList() const;
    void setTranslated(QHash<QString, QString> translated);
    void decodeHeader();
    void translate();
    static QCoro::Task<> translateTexts(QPointer<ResultViewModel> screen, QPointer<AppState> state, QUuid id,
                                        QStringList sources, QString language, QHash<QString, QString> kept);
    static QCoro::Task<> shareTask(QPointer<ResultViewModel> screen, QPointer<Services> services,
                                   ShareCardContent content);
    void setShareStatus(const QString &status, bool sharing);
    static QCoro::Task<> decodeHeaderTask(QPointer<ResultViewModel> screen, quint64 generation,
                                          PhotoData photo);

    DiagnosisRecord m_record;
    QHash<QString, QString> m_translated;
    QImage m_headerImage;
    bool m_headerIsFallback = false;
    // Bumped with every new record, so a late decode of an earlier photo is dropped.
    quint64 m_headerGeneration = 0;
    bool m_showAssistant = false;
    QString m_shareStatus;
    bool m_sharing = false;
    // Waits for the network to come back before translating.
    QMetaObject::Connection m_waitingForNetwork;
};
