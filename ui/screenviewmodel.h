#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppState;
class Services;
class SpeechService;

// What a screen's view model is handed: the shared state and the device services, of which it
// makes its own speech service once. The service is shared so that work outliving the screen (a
// translation, say) can still read aloud with it.
class ScreenViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("appstate.h")
    Q_MOC_INCLUDE("services.h")
    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(Services *services READ services WRITE setServices NOTIFY servicesChanged)

public:
    explicit ScreenViewModel(QObject *parent = nullptr);
    ~ScreenViewModel() override;

    [[nodiscard]] AppState *state() const { return m_state; }
    void setState(AppState *state);
    [[nodiscard]] Services *services() const { return m_services; }
    void setServices(Services *services);
    [[nodiscard]] SpeechService *speech() const { return m_speech.get(); }

signals:
    void stateChanged();
    void servicesChanged();

protected:
    // A new state has been set; the old one no longer reaches this object.
    virtual void stateAttached() {}
    // The screen's speech service has just been made.
    virtual void speechMade() {}

    QPointer<AppState> m_state;
    QPointer<Services> m_services;
    std::shared_ptr<SpeechService> m_speech;
};
