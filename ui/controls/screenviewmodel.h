#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppState;
class Services;
class SpeechService;

// What a screen's view model is handed: the shared state and the device services. A screen that
// reads aloud or listens makes its own speech service from the first services set; the service is
// shared so that work outliving the screen (a translation, say) can still read aloud with it.
class ScreenViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("appstate.h")
    Q_MOC_INCLUDE("services.h")
    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(Services *services READ services WRITE setServices NOTIFY servicesChanged)

public:
    // Whether the screen needs a speech service of its own.
    enum class Speech : bool { None, Own };

    explicit ScreenViewModel(Speech speech, QObject *parent = nullptr);
    ~ScreenViewModel() override;

    // Out of line, so that users of a screen need not see the full state and services types.
    [[nodiscard]] AppState *state() const;
    void setState(AppState *state);
    [[nodiscard]] Services *services() const;
    void setServices(Services *services);
    [[nodiscard]] SpeechService *speech() const { return m_speech.get(); }

signals:
    void stateChanged();
    void servicesChanged();

protected:
    // A new state has been set; the old one no longer reaches this object.
    virtual void stateAttached() {}
    // New services have been set (never called for none).
    virtual void servicesAttached() {}
    // The screen's speech service has just been made.
    virtual void speechMade() {}

    QPointer<AppState> m_state;
    QPointer<Services> m_services;
    std::shared_ptr<SpeechService> m_speech;

private:
    Speech m_wantsSpeech;
};
