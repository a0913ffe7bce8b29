/*
 * Gives the home screen its texts and latest record, starts scans through the root and holds the
 * tilt of the cards. Values from the state are not copied: their getters read it when called and
 * give an empty value or false without one, while the connected signals tell bindings when to read
 * again. The tilt has two phases, told apart by m_springing: dragChanged sets it directly, then
 * dragEnded leaves it to springStep, which needs calls with growing times until springing turns
 * false.
 */
#include "homeviewmodel.h"

#include "appstate.h"
#include "contentviewmodel.h"
#include "motion.h"
#include "reachability.h"
#include "services.h"

HomeViewModel::HomeViewModel(QObject *parent)
    : ScreenViewModel(Speech::None, parent)
{
}

void HomeViewModel::stateAttached()
{
    // Place and detail form one line and so share one signal; the weather's text and icon share
    // another.
    if (m_state) {
        connect(m_state, &AppState::displayPlaceChanged, this, &HomeViewModel::placeLineChanged);
        connect(m_state, &AppState::displayDetailChanged, this, &HomeViewModel::placeLineChanged);
        connect(m_state, &AppState::weatherTextChanged, this, &HomeViewModel::weatherChanged);
        connect(m_state, &AppState::weatherIconChanged, this, &HomeViewModel::weatherChanged);
        connect(m_state, &AppState::historyChanged, this, &HomeViewModel::recentChanged);
        connect(m_state, &AppState::pendingChanged, this, &HomeViewModel::statusLineChanged);
        connect(m_state, &AppState::readyChanged, this, &HomeViewModel::statusLineChanged);
    }
    // These go out even when the state is gone, since the values shown have then changed to empty
    // ones.
    emit statusLineChanged();
    emit placeLineChanged();
    emit weatherChanged();
    emit recentChanged();
}

void HomeViewModel::servicesAttached()
{
    // Called with m_services set; the service itself may be null, and then the line tells only of
    // photos and results.
    if (Reachability *reachability = m_services->reachability())
        connect(reachability, &Reachability::statusChanged, this, &HomeViewModel::statusLineChanged, Qt::UniqueConnection);
    emit statusLineChanged();
}

QString HomeViewModel::statusLine() const
{
    // Parts are gathered first and joined last, so the separator stands only between parts that
    // are there.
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
    // tiltAngle switches between zero and the drag's angle with this flag, so its bindings must
    // read again.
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

bool HomeViewModel::hasRecent() const
{
    return m_state && !m_state->history().isEmpty();
}

QVariant HomeViewModel::recentRecord() const
{
    // Guards constFirst(), which must not be called on an empty list.
    if (!hasRecent())
        return {};
    return QVariant::fromValue(m_state->history().constFirst());
}

double HomeViewModel::tiltAngle() const
{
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
    // Mode before tab: the other order would show the scan tab for a moment in its previous mode.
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
    // A new drag takes over from a spring still running; without this the next step would pull the
    // row away from the finger.
    setSpringing(false);
    setTilt(QPointF(width, height));
}

void HomeViewModel::dragEnded()
{
    // Kept apart from m_tilt, which changes with each step while this stays the spring's origin.
    m_released = m_tilt;
    // A row already flat has nothing to run, so springing stays false.
    if (m_released.isNull())
        return;
    setSpringing(true);
}

void HomeViewModel::springStep(double seconds)
{
    if (!m_springing)
        return;
    // Time past the end is fine: a late frame lands on zero like one in time.
    if (seconds * 1000 >= springDuration()) {
        setTilt(QPointF());
        setSpringing(false);
        return;
    }
    const double progress = Motion::springValue(springResponse, springDampingFraction, seconds);
    // Progress 0 leaves the row where it was let go and 1 puts it flat; halfway, (60, -20) becomes
    // (30, -10).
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
