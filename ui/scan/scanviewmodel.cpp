/*
 * Takes a photo from the camera or the picker through review to a diagnosis. The photo is prepared
 * off the GUI thread and held by setCaptured; analyze passes it to startAnalysis, which numbers
 * the attempt and launches the coroutine runAnalysis. That coroutine writes to the history or the
 * waiting photos itself, then reports through finishAnalysis, which ignores a number that is no
 * longer the latest. Work that may finish after this object is gone reaches it through a QPointer.
 */
#include "scanviewmodel.h"

#include "apierror.h"
#include "appstate.h"
#include "brotelaapi.h"
#include "cameramodel.h"
#include "haptics.h"
#include "pendingtexts.h"
#include "photowork.h"
#include "reachability.h"
#include "requestcontrol.h"
#include "services.h"

#include <QTimer>

namespace {
const QString analysisFailedMessage = QStringLiteral("No se pudo completar el análisis. Inténtalo de nuevo.");
}

ScanViewModel::ScanViewModel(QObject *parent)
    : ScreenViewModel(Speech::None, parent)
{
}

ScanViewModel::~ScanViewModel() = default;

void ScanViewModel::servicesAttached()
{
    // The camera is made once, so a further call adds neither a second one nor a second
    // connection.
    if (m_camera)
        return;
    m_camera = new CameraModel(m_services->permissions(), m_services->makeCameraBackend(), this);
    connect(m_camera, &CameraModel::errorMessageChanged, this, &ScanViewModel::messageChanged);
    // message() falls back on the camera's text, which can be read from here on.
    emit messageChanged();
}

void ScanViewModel::setMode(const QString &mode)
{
    // A text that is no mode's raw value leaves the mode as it was.
    const auto parsed = ScanMode::fromRawValue(mode);
    if (!parsed || *parsed == m_mode)
        return;
    m_mode = *parsed;
    emit modeChanged();
}

void ScanViewModel::setOrgan(const QString &organ)
{
    const auto parsed = Organ::fromRawValue(organ);
    if (!parsed || *parsed == m_organ)
        return;
    m_organ = *parsed;
    emit organChanged();
}

QString ScanViewModel::labelOf(const QString &organ) const
{
    const auto parsed = Organ::fromRawValue(organ);
    return parsed ? parsed->label() : QString();
}

void ScanViewModel::setPickerItem(const QUrl &item)
{
    if (item != m_pickerItem) {
        m_pickerItem = item;
        emit pickerItemChanged();
    }
    // Every choice loads, the same file picked again after "Repetir" included.
    if (item.isLocalFile())
        loadPicked(item.toLocalFile());
}

void ScanViewModel::loadPicked(QString localFile)
{
    const QPointer<ScanViewModel> self(this);
    // The lambda captures nothing on purpose: a coroutine keeps its parameters in its frame,
    // whereas captures would die with the temporary lambda while the coroutine is suspended.
    [](QPointer<ScanViewModel> self, QString localFile) -> QCoro::Task<> {
        const PreparedPhoto photo = co_await PhotoWork::preparePicked(localFile);
        // A file that could not be read or decoded leaves the photo under review as it was.
        if (self && !photo.isNull())
            self->setCaptured(photo);
    }(self, std::move(localFile));
}

QString ScanViewModel::message() const
{
    // The screen's own error hides the camera's until setError empties it.
    if (!m_error.isEmpty())
        return m_error;
    return m_camera ? m_camera->errorMessage() : QString();
}

QVariant ScanViewModel::result() const
{
    return m_result ? QVariant::fromValue(*m_result) : QVariant();
}

void ScanViewModel::appeared()
{
    // Without a camera m_inView stays false, so a later call can still start it.
    if (m_inView || !m_camera)
        return;
    m_inView = true;
    m_camera->requestAndStart();
}

void ScanViewModel::disappeared()
{
    // m_inView is set only when there is a camera, which is why m_camera needs no check of its own
    // below.
    if (!m_inView)
        return;
    m_inView = false;
    m_camera->stop();
}

void ScanViewModel::shutter()
{
    if (!m_camera)
        return;
    m_shutterFlash = true;
    emit shutterFlashChanged();
    if (m_services && m_services->haptics())
        m_services->haptics()->impact(Haptics::Style::Medium);
    // The timer is bound to this object, so the callback is dropped if the screen goes first.
    QTimer::singleShot(shutterFlashMs, this, [this] {
        m_shutterFlash = false;
        emit shutterFlashChanged();
    });

    const QPointer<ScanViewModel> self(this);
    m_camera->capture([self](Photo photo) {
        if (!self)
            return;
        if (photo.isNull()) {
            self->setError(captureFailedMessage);
            return;
        }
        [](QPointer<ScanViewModel> self, Photo photo) -> QCoro::Task<> {
            const PreparedPhoto prepared = co_await PhotoWork::prepareCapture(photo);
            if (self)
                self->setCaptured(prepared);
        }(self, photo);
    });
}

void ScanViewModel::retake()
{
    setCaptured(PreparedPhoto());
}

void ScanViewModel::analyze()
{
    if (m_captured.isNull())
        return;
    // Copied first, because ending the review empties m_captured.
    const PreparedPhoto photo = m_captured;
    setCaptured(PreparedPhoto());
    startAnalysis(photo);
}

void ScanViewModel::dismissResult()
{
    if (!m_result)
        return;
    m_result.reset();
    emit resultChanged();
}

void ScanViewModel::setCaptured(const PreparedPhoto &photo)
{
    if (photo.isNull() && m_captured.isNull())
        return;
    m_captured = photo;
    m_capturedAt = Instant::now();
    // Each photo gets a fresh id, even the same file picked twice, so one review can be told from
    // the next.
    m_reviewId = photo.isNull() ? QUuid() : QUuid::createUuid();
    emit capturedChanged();
}

void ScanViewModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
    emit messageChanged();
}

void ScanViewModel::setAnalyzing(const Photo &photo)
{
    // The flag follows the photo: passing a null one is how an analysis is marked as over.
    m_analyzing = !photo.isNull();
    m_analyzingImage = photo;
    emit analyzingChanged();
}

void ScanViewModel::startAnalysis(PreparedPhoto photo)
{
    setAnalyzing(photo.review);
    setError(QString());
    setUploadProgress(0);
    Analysis analysis;
    // An earlier analysis still running goes on and makes its own history entry, but its progress
    // and its report no longer match the number and are ignored.
    analysis.number = ++m_analysis;
    analysis.kept.date = m_capturedAt;
    analysis.kept.organ = m_organ.rawValue();
    analysis.kept.province = m_state ? m_state->province() : QString();
    analysis.kept.upload = photo.upload;
    if (!photo.stored.isEmpty())
        analysis.kept.imageData = photo.stored;
    // The coroutine owns its own Analysis, so cancelAnalysis needs this copy to know what to keep.
    m_running = analysis;

    // The control belongs to the analysis, which may outlive this screen; it goes when the
    // analysis ends.
    auto *control = new RequestControl();
    m_control = control;
    connect(control, &RequestControl::uploadProgress, this, [this, number = analysis.number](qint64 sent, qint64 total) {
        // Progress of an analysis that is no longer current is dropped, and a total of 0 gives no
        // fraction. 300 of 1200 bytes makes 0.25.
        if (number == m_analysis && total > 0)
            setUploadProgress(double(sent) / double(total));
    });
    // The task is not awaited: it starts at once and carries on by itself after this call returns.
    runAnalysis(this, m_state, m_services ? m_services->reachability() : nullptr, std::move(analysis), control);
}

void ScanViewModel::cancelAnalysis()
{
    if (!m_analyzing || !m_control)
        return;
    m_control->cancel();
    // The photo waits from now on; the request, whenever it ends, changes nothing here.
    PendingDiagnosis kept = m_running.kept;
    // The copy has the id of the coroutine's own, by which runAnalysis completes the waiting entry
    // if an answer still comes.
    kept.failure = PendingTexts::waiting(TransferError::Kind::Cancelled);
    if (m_state)
        m_state->pending()->keep(kept);
    // Moving the number on makes the cancelled analysis stale for finishAnalysis and for the
    // progress handler.
    ++m_analysis;
    m_control.clear();
    setError(PendingTexts::kept(TransferError::Kind::Cancelled));
    setAnalyzing(Photo());
}

void ScanViewModel::setUploadProgress(double progress)
{
    if (progress == m_uploadProgress)
        return;
    m_uploadProgress = progress;
    emit uploadProgressChanged();
}

// Holds only guarded pointers and copies: the farmer may leave the tab (and the screen be
// destroyed) while the service thinks, and the answer still belongs in the history.
QCoro::Task<> ScanViewModel::runAnalysis(QPointer<ScanViewModel> self, QPointer<AppState> state,
                                         QPointer<Reachability> reachability, Analysis analysis,
                                         QPointer<RequestControl> control)
{
    // Refers to the coroutine's own parameter, which lives in its frame and so outlasts the await.
    PendingDiagnosis &kept = analysis.kept;
    std::optional<Diagnosis> diagnosis;
    std::optional<TransferError::Kind> transferFailure;
    QString error;
    try {
        const auto organ = Organ::fromRawValue(kept.organ).value_or(Organ::leaf);
        auto request = BrotelaAPI::diagnoseJpeg(kept.upload, organ, kept.province, control);
        diagnosis = co_await request;
    } catch (const TransferError &failure) {
        // Only a transfer failure is remembered by kind, since it alone makes the photo wait; the
        // other failures leave just a message.
        transferFailure = failure.kind();
        error = failure.localizedDescription();
    } catch (const LocalizedError &failure) {
        error = failure.localizedDescription();
    } catch (...) {
        error = analysisFailedMessage;
    }
    // Asked of the control and not of the screen, which may be gone by now.
    const bool cancelled = control && control->isCancelled();
    if (control)
        control->deleteLater();

    if (cancelled) {
        // The farmer has moved on and the photo waits; an answer that came all the same makes its
        // entry, once, as the waiting photo would have.
        if (diagnosis && state)
            state->completePending(kept.id, *diagnosis);
        co_return;
    }

    std::optional<DiagnosisRecord> record;
    if (diagnosis) {
        DiagnosisRecord made;
        made.id = kept.id;
        made.organ = kept.organ;
        made.province = state ? state->province() : kept.province;
        made.diagnosis = *diagnosis;
        made.applied = false;
        made.imageData = kept.imageData;
        record = made;
        if (state) {
            // The newest record goes first. This happens before the screen is checked, so the
            // entry is made even when nobody is there to see it.
            QList<DiagnosisRecord> history = state->history();
            history.prepend(*record);
            state->setHistory(history);
        }
    } else if (transferFailure) {
        // Not the farmer's doing and not the service's verdict: the photo waits to go again. A
        // transfer ended when nobody here asked was ended by its own deadline.
        const bool offline = reachability && reachability->status() == Reachability::Status::Offline;
        // Being offline outranks the reported kind. Online, Cancelled becomes TimedOut and other
        // kinds stay as they are.
        const TransferError::Kind kind = offline ? TransferError::Kind::Offline
                : *transferFailure == TransferError::Kind::Cancelled ? TransferError::Kind::TimedOut
                                                                     : *transferFailure;
        kept.failure = PendingTexts::waiting(kind);
        if (state)
            state->pending()->keep(kept);
        error = PendingTexts::kept(kind);
    }
    if (self)
        self->finishAnalysis(analysis.number, record, error);
}

void ScanViewModel::finishAnalysis(quint64 analysis, const std::optional<DiagnosisRecord> &record, const QString &error)
{
    // If analysis 3 was cancelled, m_analysis is already 4 and its report ends here, leaving the
    // newer state alone.
    if (analysis != m_analysis)
        return;
    m_control.clear();
    if (record) {
        m_result = record;
        emit resultChanged();
    } else {
        setError(error);
    }
    // Comes last, so the result or the error is already in place when the view hears that the
    // analysis is over.
    setAnalyzing(Photo());
}
