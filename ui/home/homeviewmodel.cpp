/*
 * Feeds the home screen from the shared state, the reachability service and the root, and moves
 * the tilt of the cards. Signals of the state are passed on as this object's own, and the getters
 * for its values read it afresh, so only the follow-up rows are kept here as a computed copy. A
 * drag sets the tilt, the release starts the spring, and calls to springStep from outside bring it
 * back to zero. Scan actions write to the root and do nothing without one.
 */
#include "homeviewmodel.h"

#include "appstate.h"
#include "contentviewmodel.h"
#include "followuprows.h"
#include "motion.h"
#include "reachability.h"
#include "services.h"

#include <algorithm>

HomeViewModel::HomeViewModel(QObject *parent)
    : ScreenViewModel(Speech::None, parent)
{
    // Single shot, because refreshFollowUps works out a new delay each time it runs.
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &HomeViewModel::refreshFollowUps);
    // The age text counts whole minutes, so a tick each half minute keeps it at most about 30
    // seconds behind.
    m_ageClock.setInterval(30'000);
    connect(&m_ageClock, &QTimer::timeout, this, &HomeViewModel::weatherChanged);
    m_ageClock.start();
}

void HomeViewModel::stateAttached()
{
    if (m_state) {
        connect(m_state, &AppState::displayPlaceChanged, this, &HomeViewModel::placeLineChanged);
        connect(m_state, &AppState::displayDetailChanged, this, &HomeViewModel::placeLineChanged);
        connect(m_state, &AppState::weatherTextChanged, this, &HomeViewModel::weatherChanged);
        connect(m_state, &AppState::weatherIconChanged, this, &HomeViewModel::weatherChanged);
        connect(m_state, &AppState::weatherTimeChanged, this, &HomeViewModel::weatherChanged);
        connect(m_state, &AppState::historyChanged, this, &HomeViewModel::recentChanged);
        // One history change feeds two things: the newest record and the checks due, which are
        // computed from the whole history.
        connect(m_state, &AppState::historyChanged, this, &HomeViewModel::refreshFollowUps);
        connect(m_state, &AppState::followUpDoneChanged, this, &HomeViewModel::refreshFollowUps);
        connect(m_state, &AppState::pendingChanged, this, &HomeViewModel::statusLineChanged);
        connect(m_state, &AppState::readyChanged, this, &HomeViewModel::statusLineChanged);
    }
    // Sent without a state too, so that bindings drop old values and read the empty ones.
    emit statusLineChanged();
    emit placeLineChanged();
    emit weatherChanged();
    emit recentChanged();
    refreshFollowUps();
}

void HomeViewModel::servicesAttached()
{
    // The unique connection keeps a second call with the same service from doubling each signal.
    if (Reachability *reachability = m_services->reachability())
        connect(reachability, &Reachability::statusChanged, this, &HomeViewModel::statusLineChanged, Qt::UniqueConnection);
    emit statusLineChanged();
}

QString HomeViewModel::statusLine() const
{
    // The order is fixed: network, photos waiting, results ready. A count of zero adds no part, so
    // with nothing to tell the join gives an empty string.
    QStringList parts;
    const Reachability *reachability = m_services ? m_services->reachability() : nullptr;
    if (reachability && reachability->status() == Reachability::Status::Offline)
        parts.append(QStringLiteral("Sin conexión"));
    if (const int waiting = m_state ? m_state->pendingCount() : 0; waiting > 0)
        parts.append(waiting == 1 ? QStringLiteral("1 foto por enviar") : QStringLiteral("%1 fotos por enviar").arg(waiting));
    if (const int ready = m_state ? m_state->readyCount() : 0; ready > 0)
        parts.append(ready == 1 ? QStringLiteral("1 diagnóstico listo") : QStringLiteral("%1 diagnósticos listos").arg(ready));
    return parts.join(QStringLiteral(" · "));
}

void HomeViewModel::setRoot(ContentViewModel *root)
{
    if (root == m_root)
        return;
    m_root = root;
    emit rootChanged();
}

void HomeViewModel::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
    // The tilt itself has not moved, but tiltAngle also depends on this flag and shares the tilt's
    // signal.
    emit tiltChanged();
}

QString HomeViewModel::placeLine() const
{
    return m_state ? m_state->displayPlace() + QStringLiteral(" · ") + m_state->displayDetail() : QString();
}

QString HomeViewModel::weatherText() const
{
    return m_state ? m_state->weatherText() : QString();
}

QString HomeViewModel::weatherIcon() const
{
    return m_state ? m_state->weatherIcon() : QString();
}

QString HomeViewModel::weatherAge() const
{
    return m_state ? ageText(m_state->weatherTime(), QDateTime::currentDateTimeUtc()) : QString();
}

QString HomeViewModel::ageText(const QDateTime &from, const QDateTime &now)
{
    if (!from.isValid())
        return {};
    // A clock set back reads as just now rather than as a time to come.
    const qint64 seconds = std::max<qint64>(from.secsTo(now), 0);
    if (seconds < 60)
        return QStringLiteral("ahora");
    if (seconds < 3600)
        return QStringLiteral("hace %1 min").arg(seconds / 60);
    // Divisions drop the remainder: 3599 s reads "hace 59 min" and 3600 s "hace 1 h". Hours run up
    // to 47, and 172800 s is the first to read as days, "hace 2 días", so a singular day is never
    // needed.
    if (seconds < 48 * 3600)
        return QStringLiteral("hace %1 h").arg(seconds / 3600);
    return QStringLiteral("hace %1 días").arg(seconds / 86400);
}

bool HomeViewModel::hasRecent() const
{
    return m_state && !m_state->history().isEmpty();
}

QVariant HomeViewModel::recentRecord() const
{
    // constFirst() needs a list that is not empty; hasRecent() rules that out along with a missing
    // state.
    if (!hasRecent())
        return {};
    return QVariant::fromValue(m_state->history().constFirst());
}

double HomeViewModel::tiltAngle() const
{
    // Only the width turns the row: 28 points to the right give 2 degrees, 7 to the left give
    // -0.5.
    return m_reduceMotion ? 0.0 : m_tilt.x() / pointsPerDegree;
}

int HomeViewModel::springDuration()
{
    return Motion::springDuration(springResponse, springDampingFraction);
}

void HomeViewModel::diagnose()
{
    startScan(ScanMode::diagnose);
}

void HomeViewModel::identify()
{
    startScan(ScanMode::identify);
}

void HomeViewModel::startScan(ScanMode mode)
{
    if (!m_root)
        return;
    // The mode goes first, so that whatever reacts to the tab change already finds the new one.
    m_root->setScanMode(mode.rawValue());
    m_root->setTab(1);
}

void HomeViewModel::openAssistant()
{
    if (m_root)
        m_root->setShowAssistant(true);
}

void HomeViewModel::refreshPlace()
{
    if (m_state)
        m_state->requestLocation();
}

void HomeViewModel::dragChanged(double width, double height)
{
    // Ends a running spring before the tilt is set; a late springStep then returns early and
    // cannot overwrite the drag.
    setSpringing(false);
    setTilt(QPointF(width, height));
}

void HomeViewModel::dragEnded()
{
    // The start point stays fixed for the whole spring. Each step scales it rather than the
    // current tilt, so uneven frame times do not add up.
    m_released = m_tilt;
    if (m_released.isNull())
        return;
    setSpringing(true);
}

void HomeViewModel::springStep(double seconds)
{
    if (!m_springing)
        return;
    // The spring's run is in milliseconds and the argument in seconds. At the end the tilt goes to
    // zero before springing turns false, so a listener to springingChanged finds the row flat.
    if (seconds * 1000 >= springDuration()) {
        setTilt(QPointF());
        setSpringing(false);
        return;
    }
    const double progress = Motion::springValue(springResponse, springDampingFraction, seconds);
    // A release at (40, 8) with progress 0.25 gives (30, 6).
    setTilt(m_released * (1 - progress));
}

void HomeViewModel::setTilt(QPointF tilt)
{
    if (tilt == m_tilt)
        return;
    m_tilt = tilt;
    emit tiltChanged();
}

void HomeViewModel::setSpringing(bool springing)
{
    if (springing == m_springing)
        return;
    m_springing = springing;
    emit springingChanged();
}

void HomeViewModel::refreshFollowUps()
{
    // Read once, so that the rows and the timer work from the same day.
    const QDateTime now = QDateTime::currentDateTime();
    m_followUps = m_state ? followUpRows(m_state->history(), m_state->followUpDone(), now.date(),
                                         QTimeZone::systemTimeZone())
                          : QVariantList();
    emit followUpsChanged();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // The extra second puts the timeout past midnight, when date() gives the new day: at 23:59:50
    // the delay is 11000 ms. Starting again replaces the pending timeout, and one that comes early
    // just arms the timer for the time left.
    m_midnight.start(std::chrono::milliseconds(std::max<qint64>(1000, now.msecsTo(midnight) + 1000)));
}

void HomeViewModel::markDone(const QString &id, int day)
{
    // Text that is no UUID gives a null one and is ignored.
    const QUuid uuid = QUuid::fromString(id);
    if (!m_state || uuid.isNull())
        return;
    // The state takes the whole list, old marks included. The rows are not touched here; they are
    // recomputed when the state signals followUpDoneChanged.
    m_state->setFollowUpDone(m_state->followUpDone() + QList<FollowUpMark> {{uuid, day}});
}

void HomeViewModel::scanAgain(const QString &organ)
{
    if (!m_root)
        return;
    // Set before startScan switches the tab, so the scan screen opens on this organ.
    m_root->setScanOrgan(organ);
    startScan(ScanMode::diagnose);
}
