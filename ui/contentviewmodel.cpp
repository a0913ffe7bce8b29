/*
 * Keeps what the root screen shows and signals real changes only, as each setter returns early
 * when its value stays the same. Attaching the state decides whether the language sheet opens;
 * appeared then asks for the location at once, or leaves that to languageChosen.
 */
#include "contentviewmodel.h"

#include "appstate.h"
#include "records.h"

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
    // Looked up only when there was no state before, so swapping one state for another leaves the
    // sheet as it is. It has to happen before appeared, which reads the result.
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
    // Two tabs can share a screen: from tab 0 to tab 7 the tab changes, but both show Home, so
    // screenChanged stays quiet.
    const Screen before = screen();
    m_tab = tab;
    emit tabChanged();
    if (screen() != before)
        emit screenChanged();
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
    // Unlike an unknown scan mode, which leaves the old one standing, an unknown organ clears the
    // choice.
    const QString value = Organ::fromRawValue(organ) ? organ : QString();
    if (m_scanOrgan == value)
        return;
    m_scanOrgan = value;
    emit scanOrganChanged();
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
    // Set even while the language sheet is open, so a later call can't ask a second time after
    // languageChosen has done so.
    m_appeared = true;
    if (!m_showLanguage)
        requestLocation();
}

void ContentViewModel::languageChosen()
{
    setShowLanguage(false);
    requestLocation();
}

void ContentViewModel::requestLocation()
{
    if (m_state)
        m_state->requestLocation();
}
