/*
 * Holds the root screen's state and runs each tab change as a small state machine. setTab cuts
 * short any change still running, then startChange puts the clock back to 0; the view drives
 * setClock towards 1, and offsets, opacities and tab emphasis are all computed from that clock. At
 * 1 the outgoing screen goes and the incoming one becomes the shown screen, provided appeared has
 * been called. Setters return early on an unchanged value, so their signals mean a real change.
 */
#include "contentviewmodel.h"

#include "appstate.h"
#include "motion.h"
#include "records.h"

#include <algorithm>

ContentViewModel::ContentViewModel(QObject *parent)
    : QObject(parent)
    , m_scanMode(ScanMode(ScanMode::diagnose).rawValue())
{
}

void ContentViewModel::setState(AppState *state)
{
    if (m_state == state)
        return;
    const bool first = !m_state;
    m_state = state;
    // Only going from no state to one reads the store; swapping one state for another leaves the
    // sheet as it is.
    if (first && m_state)
        setShowLanguage(!m_state->settings()->string(QStringLiteral("appLanguage")).has_value());
    emit stateChanged();
}

ContentViewModel::Screen ContentViewModel::screenForTab(int tab)
{
    switch (tab) {
    case 1:
        return Screen::Scan;
    case 2:
        return Screen::History;
    case 3:
        return Screen::Profile;
    default:
        return Screen::Home;
    }
}

void ContentViewModel::setTab(int tab)
{
    if (m_tab == tab)
        return;
    // A change still running is cut short first: its outgoing screen goes at once, so that a
    // quick return to it builds it anew.
    finishChange();
    // Taken before m_tab is overwritten, because screen() is derived from it.
    const Screen before = screen();
    m_previousTab = m_tab;
    m_tab = tab;
    emit tabChanged();
    startChange(before);
}

// Every tab change restarts the clock, also one that keeps the screen (4 to 0, say), since the
// bar's selection moves with it.
void ContentViewModel::startChange(Screen before)
{
    // Fixed for the whole change, so that switching reduce motion halfway alters neither its curve
    // nor its duration.
    m_sliding = transition() == Transition::Slide;
    m_clock = 0;
    if (screen() != before) {
        m_leaving = before;
        emit leavingScreenChanged();
        emit screenChanged();
    }
    emit clockChanged();
    emit changeStarted();
}

void ContentViewModel::setClock(double clock)
{
    clock = std::clamp(clock, 0.0, 1.0);
    // A repeated 1 stops here, so the end of a change runs once.
    if (m_clock == clock)
        return;
    m_clock = clock;
    emit clockChanged();
    if (m_clock >= 1) {
        finishChange();
        arrive();
    }
}

// Only a screen that was told it is in view is told it leaves, and before it goes.
void ContentViewModel::finishChange()
{
    if (m_leaving == Screen::None)
        return;
    // Going from Home to Scan and on to History before the clock ends, the second setTab clears
    // Home here; Scan, not shown yet, later leaves without a notice.
    if (m_shown == m_leaving)
        setShown(Screen::None);
    m_leaving = Screen::None;
    emit leavingScreenChanged();
}

void ContentViewModel::arrive()
{
    if (m_appeared)
        setShown(screen());
}

void ContentViewModel::setShown(Screen screen)
{
    if (m_shown == screen)
        return;
    m_shown = screen;
    emit shownScreenChanged();
}

double ContentViewModel::amount() const
{
    if (m_clock >= 1)
        return 1;
    // Two parabolas that meet at 0.5: a clock of 0.25 gives 0.125, and 0.75 gives 0.875.
    if (!m_sliding)
        return m_clock < 0.5 ? 2 * m_clock * m_clock : 1 - 2 * (1 - m_clock) * (1 - m_clock);
    return Motion::springValue(tabSpringResponse, tabSpringDampingFraction, m_clock * changeDuration() / 1000.0);
}

int ContentViewModel::changeDuration() const
{
    return m_sliding ? Motion::springDuration(tabSpringResponse, tabSpringDampingFraction) : crossFadeMs;
}

double ContentViewModel::enteringOffset() const
{
    // At an amount of 0.25 the incoming screen stands at 0.75 and the outgoing one at -0.25,
    // always one width apart, so they move edge to edge.
    return m_sliding ? 1 - amount() : 0;
}

double ContentViewModel::enteringOpacity() const
{
    return std::clamp(amount(), 0.0, 1.0);
}

double ContentViewModel::leavingOffset() const
{
    return m_sliding ? -amount() : 0;
}

// The cross-fade keeps the outgoing screen whole under the incoming one until it goes.
double ContentViewModel::leavingOpacity() const
{
    return m_sliding ? std::clamp(1 - amount(), 0.0, 1.0) : 1;
}

QList<double> ContentViewModel::tabEmphasis() const
{
    const double moved = m_reduceMotion ? 1 : amount();
    QList<double> emphasis(4, 0.0);
    for (int index = 0; index < 4; ++index) {
        // From tab 0 to 2 at an amount of 0.3 the list is 0.7, 0, 0.3, 0. A tab outside 0 to 3
        // matches no button.
        if (index == m_tab)
            emphasis[index] = index == m_previousTab ? 1 : moved;
        else if (index == m_previousTab)
            emphasis[index] = 1 - moved;
    }
    return emphasis;
}

void ContentViewModel::setScanMode(const QString &scanMode)
{
    if (!ScanMode::fromRawValue(scanMode) || m_scanMode == scanMode)
        return;
    m_scanMode = scanMode;
    emit scanModeChanged();
}

void ContentViewModel::setScanOrgan(const QString &organ)
{
    const QString value = Organ::fromRawValue(organ) ? organ : QString();
    if (m_scanOrgan == value)
        return;
    m_scanOrgan = value;
    emit scanOrganChanged();
}

QString ContentViewModel::takeScanOrgan()
{
    // Copied before the clearing, so a second call gets an empty text.
    const QString organ = m_scanOrgan;
    setScanOrgan(QString());
    return organ;
}

void ContentViewModel::setShowAssistant(bool show)
{
    if (m_showAssistant == show)
        return;
    m_showAssistant = show;
    emit showAssistantChanged();
}

void ContentViewModel::setShowLanguage(bool show)
{
    if (m_showLanguage == show)
        return;
    m_showLanguage = show;
    emit showLanguageChanged();
}

void ContentViewModel::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
}

void ContentViewModel::appeared()
{
    if (m_appeared)
        return;
    m_appeared = true;
    if (!m_showLanguage)
        requestLocation();
    // m_appeared must be set by now, since arrive checks it. With a change still running, setClock
    // makes this call at its end.
    if (m_clock >= 1)
        arrive();
}

void ContentViewModel::languageChosen()
{
    setShowLanguage(false);
    requestLocation();
}

void ContentViewModel::requestLocation()
{
    // Without a state the request is dropped, not queued, so setState has to come before appeared.
    if (m_state)
        m_state->requestLocation();
}
