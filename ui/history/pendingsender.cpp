#include "pendingsender.h"

#include "apierror.h"
#include "appstate.h"
#include "brotelaapi.h"
#include "pendingdiagnoses.h"
#include "pendingtexts.h"
#include "requestcontrol.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString analysisFailedMessage = u"No se pudo completar el análisis. Inténtalo de nuevo."_s;
}

PendingSender::PendingSender(AppState *state, Reachability *reachability, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_reachability(reachability)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &PendingSender::sendNext);
    if (m_reachability)
        connect(m_reachability, &Reachability::statusChanged, this, &PendingSender::reachabilityChanged);
    if (m_state)
        connect(m_state, &AppState::pendingChanged, this, &PendingSender::pendingChanged);
}

// A photo going out when the app ends simply waits for the next run.
PendingSender::~PendingSender()
{
    if (m_control)
        m_control->cancel();
}

void PendingSender::start()
{
    m_started = true;
    sendNext();
}

QString PendingSender::sendingId() const
{
    return m_sending.isNull() ? QString() : m_sending.toString(QUuid::WithoutBraces);
}

Reachability::Status PendingSender::status() const
{
    return m_reachability ? m_reachability->status() : Reachability::Status::Unknown;
}

void PendingSender::reachabilityChanged()
{
    if (!m_started)
        return;
    switch (status()) {
    case Reachability::Status::Online:
        // Back: a fresh start, at once.
        m_retryMs = firstRetryMs;
        m_retry.stop();
        sendNext();
        break;
    case Reachability::Status::Offline:
        m_retry.stop();
        break;
    case Reachability::Status::Unknown:
        retryLater();
        break;
    }
}

void PendingSender::pendingChanged()
{
    // A photo kept just now (its own request has only failed) goes with the next try, not at
    // once; a sender already waiting or busy carries on as it was.
    if (m_started && !isSending() && !m_retry.isActive())
        retryLater();
}

void PendingSender::retryLater()
{
    if (status() == Reachability::Status::Offline || isSending() || !m_state)
        return;
    const auto &entries = m_state->pending()->entries();
    if (std::none_of(entries.cbegin(), entries.cend(), [](const PendingDiagnosis &e) { return !e.refused; }))
        return;
    m_retry.start(m_retryMs);
}

void PendingSender::sendNow(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull() || uuid == m_sending || !m_state || !m_state->pending()->find(uuid))
        return;
    if (!m_asked.contains(uuid))
        m_asked.append(uuid);
    sendNext();
}

void PendingSender::discard(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull() || !m_state)
        return;
    m_asked.removeAll(uuid);
    m_state->pending()->remove(uuid);
    if (uuid == m_sending && m_control)
        m_control->cancel();
}

void PendingSender::sendNext()
{
    if (isSending() || !m_state)
        return;
    const auto &entries = m_state->pending()->entries();
    std::optional<PendingDiagnosis> next;
    while (!m_asked.isEmpty() && !next) {
        next = m_state->pending()->find(m_asked.takeFirst());
    }
    if (!next) {
        if (status() == Reachability::Status::Offline)
            return;
        const auto waiting = std::find_if(entries.cbegin(), entries.cend(), [](const PendingDiagnosis &e) { return !e.refused; });
        if (waiting == entries.cend())
            return;
        next = *waiting;
    }
    m_retry.stop();
    m_sending = next->id;
    auto *control = new RequestControl(this);
    m_control = control;
    emit sendingChanged();
    send(this, m_state, *next, control, status() == Reachability::Status::Offline);
}

// Holds only guarded pointers and copies: the answer may come after the app has begun to close.
QCoro::Task<> PendingSender::send(QPointer<PendingSender> self, QPointer<AppState> state, PendingDiagnosis entry,
                                  QPointer<RequestControl> control, bool offline)
{
    const auto organ = Organ::fromRawValue(entry.organ).value_or(Organ::leaf);
    std::optional<Diagnosis> diagnosis;
    std::optional<QString> refusal;
    std::optional<TransferError::Kind> failure;
    try {
        auto request = BrotelaAPI::diagnoseJpeg(entry.upload, organ, entry.province, control);
        diagnosis = co_await request;
    } catch (const APIError &error) {
        refusal = error.message();
    } catch (const TransferError &error) {
        failure = error.kind();
    } catch (...) {
        refusal = analysisFailedMessage;
    }
    // Ended here (a discard, the app closing): nothing to keep or to retry for this photo.
    const bool endedHere = control && control->isCancelled();
    if (control)
        control->deleteLater();
    if (failure && !endedHere) {
        if (offline)
            failure = TransferError::Kind::Offline;
        // Nobody here ended it: only the transfer's own deadline does that.
        else if (*failure == TransferError::Kind::Cancelled)
            failure = TransferError::Kind::TimedOut;
    }

    // A photo discarded meanwhile is no longer in the list: nothing is made or kept of it.
    if (state && !endedHere && state->pending()->find(entry.id)) {
        if (diagnosis) {
            state->completePending(entry.id, *diagnosis);
        } else if (refusal) {
            entry.failure = *refusal;
            entry.refused = true;
            state->pending()->keep(entry);
        } else if (failure) {
            entry.failure = PendingTexts::waiting(*failure);
            entry.refused = false;
            state->pending()->keep(entry);
        }
    } else if (state && endedHere && diagnosis) {
        // The answer came before the end did: the photo, if still kept, still makes its entry.
        state->completePending(entry.id, *diagnosis);
    }
    if (self)
        self->finished(entry.id, failure.has_value() && !endedHere);
}

void PendingSender::finished(const QUuid &id, bool networkFailed)
{
    if (id != m_sending)
        return;
    m_sending = QUuid();
    m_control.clear();
    emit sendingChanged();
    if (networkFailed) {
        // The next try waits, longer each time the network lets it down.
        retryLater();
        m_retryMs = std::min(2 * m_retryMs, longestRetryMs);
        return;
    }
    m_retryMs = firstRetryMs;
    sendNext();
}

