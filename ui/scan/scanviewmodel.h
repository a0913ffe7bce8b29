#pragma once

// The scan screen's logic: the camera it owns, the organ, the shutter and its flash, photos
// from the library, the review of one photo, and the analysis that turns it into a new entry at
// the head of the history and the result sheet.

#include "appstate.h"
#include "cameramodel.h"
#include "photoroad.h"
#include "records.h"
#include "screenviewmodel.h"
#include "services.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Reachability;
class RequestControl;

class ScanViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // The screen's camera, made once the services are set.
    Q_PROPERTY(CameraModel *camera READ camera NOTIFY servicesChanged)
    // The scan mode's raw value; it only names the screen and picks a chip.
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    // The organ's raw value ("leaf", "fruit", "stem", "whole").
    Q_PROPERTY(QString organ READ organ WRITE setOrgan NOTIFY organChanged)
    Q_PROPERTY(QString organLabel READ organLabel NOTIFY organChanged)
    Q_PROPERTY(QString guide READ guide NOTIFY organChanged)
    Q_PROPERTY(QImage captured READ captured NOTIFY capturedChanged)
    Q_PROPERTY(bool hasCaptured READ hasCaptured NOTIFY capturedChanged)
    // A new identity for every photo put up for review, so each gets a fresh review sheet.
    Q_PROPERTY(QString reviewId READ reviewId NOTIFY capturedChanged)
    // The library file last chosen; each choice loads it.
    Q_PROPERTY(QUrl pickerItem READ pickerItem WRITE setPickerItem NOTIFY pickerItemChanged)
    Q_PROPERTY(bool analyzing READ analyzing NOTIFY analyzingChanged)
    Q_PROPERTY(QImage analyzingImage READ analyzingImage NOTIFY analyzingChanged)
    // How much of the photo has gone out, 0 to 1, while the analysis runs.
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY uploadProgressChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // What the red box says: the screen's own error, else the camera's message; empty for none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The record just made, as an opaque DiagnosisRecord; invalid while there is none.
    Q_PROPERTY(QVariant result READ result NOTIFY resultChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    // The identity of the record just made, for presenting its result sheet once; empty for none.
    Q_PROPERTY(QString resultId READ resultId NOTIFY resultChanged)
    Q_PROPERTY(bool shutterFlash READ shutterFlash NOTIFY shutterFlashChanged)

public:
    static inline const QString captureFailedMessage =
        QStringLiteral("No se pudo capturar. Inténtalo de nuevo o usa la galería.");
    static constexpr int shutterFlashMs = 180;

    explicit ScanViewModel(QObject *parent = nullptr);
    ~ScanViewModel() override;

    [[nodiscard]] CameraModel *camera() const { return m_camera; }

    [[nodiscard]] QString mode() const { return m_mode.rawValue(); }
    void setMode(const QString &mode);
    [[nodiscard]] QString organ() const { return m_organ.rawValue(); }
    void setOrgan(const QString &organ);
    [[nodiscard]] QString organLabel() const { return m_organ.label(); }
    [[nodiscard]] QString guide() const { return m_organ.guide(); }
    // The label of an organ's raw value, for the chips.
    Q_INVOKABLE QString labelOf(const QString &organ) const;

    [[nodiscard]] QImage captured() const { return m_captured.review.image(); }
    [[nodiscard]] bool hasCaptured() const { return !m_captured.isNull(); }
    [[nodiscard]] QString reviewId() const { return m_reviewId.isNull() ? QString() : m_reviewId.toString(QUuid::WithoutBraces); }
    [[nodiscard]] QUrl pickerItem() const { return m_pickerItem; }
    void setPickerItem(const QUrl &item);

    [[nodiscard]] bool analyzing() const { return m_analyzing; }
    [[nodiscard]] QImage analyzingImage() const { return m_analyzingImage.image(); }
    [[nodiscard]] double uploadProgress() const { return m_uploadProgress; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] QVariant result() const;
    [[nodiscard]] bool hasResult() const { return m_result.has_value(); }
    [[nodiscard]] QString resultId() const { return m_result ? m_result->id.toString(QUuid::WithoutBraces) : QString(); }
    [[nodiscard]] bool shutterFlash() const { return m_shutterFlash; }

    // The screen came into view / left it: the camera starts / stops. Repeats change nothing.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void shutter();
    // The review sheet's "Repetir", and its swipe away: the photo is dropped.
    Q_INVOKABLE void retake();
    // The review sheet's "Analizar": the sheet closes and the photo goes for analysis.
    Q_INVOKABLE void analyze();
    // The result sheet was closed.
    Q_INVOKABLE void dismissResult();
    // The overlay's "Cancelar": the request ends, the photo waits to be sent later and the
    // farmer is back at the camera at once.
    Q_INVOKABLE void cancelAnalysis();

signals:
    void modeChanged();
    void organChanged();
    void capturedChanged();
    void pickerItemChanged();
    void analyzingChanged();
    void uploadProgressChanged();
    void errorChanged();
    void messageChanged();
    void resultChanged();
    void shutterFlashChanged();

private:
    // The camera is made from the first services set; later ones keep it.
    void servicesAttached() override;
    void setCaptured(const PreparedPhoto &photo);
    void setError(const QString &error);
    void setAnalyzing(const Photo &photo);
    void finishAnalysis(quint64 analysis, const std::optional<DiagnosisRecord> &record, const QString &error);
    void startAnalysis(PreparedPhoto photo);
    void setUploadProgress(double progress);
    void loadPicked(QString localFile);

    // What one analysis sends, and what it keeps should the photo have to wait.
    struct Analysis
    {
        quint64 number = 0;
        PendingDiagnosis kept;
    };
    static QCoro::Task<> runAnalysis(QPointer<ScanViewModel> self, QPointer<AppState> state,
                                     QPointer<Reachability> reachability, Analysis analysis,
                                     QPointer<RequestControl> control);

    CameraModel *m_camera = nullptr;
    ScanMode m_mode;
    Organ m_organ;
    // Reviewed with its upload and history JPEGs already made.
    PreparedPhoto m_captured;
    Instant m_capturedAt;
    QUuid m_reviewId;
    QUrl m_pickerItem;
    bool m_analyzing = false;
    Photo m_analyzingImage;
    // Counts analyses, so that only the latest one steers the screen.
    quint64 m_analysis = 0;
    // The running analysis, for "Cancelar".
    Analysis m_running;
    QPointer<RequestControl> m_control;
    double m_uploadProgress = 0;
    QString m_error;
    std::optional<DiagnosisRecord> m_result;
    bool m_shutterFlash = false;
    bool m_inView = false;
};

// The camera that ScanViewModel.camera hands to QML, made known to the module's type
// information so that the screen's reads of it resolve; QML never makes one.
struct CameraModelForeign
{
    Q_GADGET
    QML_FOREIGN(CameraModel)
    QML_ANONYMOUS
};
