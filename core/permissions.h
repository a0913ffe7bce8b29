#pragma once

// The phone's permission states for the app's four protected resources. A request answers
// later, never from inside the call, through answered(); changed() follows every change of a
// stored state, whoever caused it.

#include <QObject>

class Permissions : public QObject
{
    Q_OBJECT
public:
    enum class Resource { Location, Camera, Microphone, SpeechRecognition };
    Q_ENUM(Resource)
    enum class Status { NotDetermined, Restricted, Denied, AuthorizedWhenInUse, AuthorizedAlways };
    Q_ENUM(Status)

    using QObject::QObject;

    [[nodiscard]] virtual Status status(Resource resource) const = 0;
    // Asks the user when the state is not determined; otherwise answers with the state as it is.
    virtual void request(Resource resource) = 0;

    [[nodiscard]] static bool isGranted(Status status)
    {
        return status == Status::AuthorizedWhenInUse || status == Status::AuthorizedAlways;
    }

signals:
    void answered(Permissions::Resource resource, Permissions::Status status);
    void changed(Permissions::Resource resource, Permissions::Status status);
};
