/*
 * Holds the state and services given to a screen and calls the subclass hooks when they change,
 * before the matching signal goes out.
 */
#include "screenviewmodel.h"

#include "appstate.h"
#include "services.h"
#include "speechservice.h"

ScreenViewModel::ScreenViewModel(Speech speech, QObject *parent)
    : QObject(parent)
    , m_wantsSpeech(speech)
{
}

ScreenViewModel::~ScreenViewModel() = default;

AppState *ScreenViewModel::state() const
{
    return m_state;
}

Services *ScreenViewModel::services() const
{
    return m_services;
}

void ScreenViewModel::setState(AppState *state)
{
    if (m_state == state)
        return;
    // Drops all connections from the old state to this object, so stateAttached() only has to
    // connect the new one.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    stateAttached();
    emit stateChanged();
}

void ScreenViewModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // Made once and kept when services are replaced; if none could be made, the next services set
    // try again. speechMade() runs before servicesAttached().
    if (m_services && m_wantsSpeech == Speech::Own && !m_speech) {
        m_speech = m_services->makeSpeechService();
        if (m_speech)
            speechMade();
    }
    if (m_services)
        servicesAttached();
    emit servicesChanged();
}
