/*
 * Keeps a screen's state and services; each setter ignores repeats and runs its hook before its
 * signal, so listeners find the subclass already caught up.
 */
#include "screenviewmodel.h"

#include "appstate.h"
#include "services.h"
#include "speechservice.h"

ScreenViewModel::ScreenViewModel(QObject *parent)
    : QObject(parent)
{
}

ScreenViewModel::~ScreenViewModel() = default;

void ScreenViewModel::setState(AppState *state)
{
    if (m_state == state)
        return;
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
    // Services set later keep the speech service already made.
    if (m_services && !m_speech) {
        m_speech = m_services->makeSpeechService();
        if (m_speech)
            speechMade();
    }
    emit servicesChanged();
}
