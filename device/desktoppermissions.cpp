/*
 * Turns permission requests into a queue of in-app prompts and keeps each answer in the settings
 * store. A request with no stored answer joins the queue, whose first entry supplies the prompt's
 * texts. Allowing or denying takes that entry off, stores the status and then emits the signals.
 * The status is read from the store on every call, so a stored answer also settles later requests
 * without a prompt.
 */
#include "desktoppermissions.h"

#include "settingsstore.h"

#include <QMetaEnum>
#include <QTimer>

DesktopPermissions::DesktopPermissions(SettingsStore &store, QObject *parent)
    : Permissions(parent), m_store(store)
{
}

QString DesktopPermissions::storeKey(Resource resource)
{
    // Saved answers are found by these keys: after a change to one, its earlier answer is no
    // longer seen and the user is asked again.
    switch (resource) {
    case Resource::Location:
        return QStringLiteral("permission.location");
    case Resource::Camera:
        return QStringLiteral("permission.camera");
    case Resource::Microphone:
        return QStringLiteral("permission.microphone");
    case Resource::SpeechRecognition:
        return QStringLiteral("permission.speechRecognition");
    }
    Q_UNREACHABLE();
    return {};
}

Permissions::Status DesktopPermissions::status(Resource resource) const
{
    const auto stored = m_store.string(storeKey(resource));
    if (!stored)
        return Status::NotDetermined;
    bool ok = false;
    // The store holds the enum key as text, not its number, so renumbering Status keeps saved
    // answers valid, while renaming a key makes them read as NotDetermined.
    const int value = QMetaEnum::fromType<Status>().keyToValue(stored->toLatin1().constData(), &ok);
    // Something this build does not know (an older or damaged value) means ask again.
    return ok ? Status(value) : Status::NotDetermined;
}

void DesktopPermissions::request(Resource resource)
{
    if (status(resource) != Status::NotDetermined) {
        // Callers expect the answer later, as from a system dialog, never from inside request().
        QTimer::singleShot(0, this, [this, resource] { emit answered(resource, status(resource)); });
        return;
    }
    // One prompt per resource: a second request waits for the same answer.
    if (m_queue.contains(resource))
        return;
    m_queue.append(resource);
    // Only the first entry is on show; one that queues behind it changes no prompt property.
    if (m_queue.size() == 1)
        emit pendingChanged();
}

Permissions::Resource DesktopPermissions::pendingResource() const
{
    // Location here is just a filler for an empty queue, so the prompt texts check pending()
    // before they rely on it.
    return m_queue.isEmpty() ? Resource::Location : m_queue.constFirst();
}

QString DesktopPermissions::promptTitle() const
{
    if (!pending())
        return {};
    switch (pendingResource()) {
    case Resource::Location:
        return QStringLiteral("¿Permitir que «Brotela» use tu ubicación?");
    case Resource::Camera:
        return QStringLiteral("«Brotela» quiere acceder a la cámara");
    case Resource::Microphone:
        return QStringLiteral("«Brotela» quiere acceder al micrófono");
    case Resource::SpeechRecognition:
        return QStringLiteral("«Brotela» quiere usar el reconocimiento de voz");
    }
    return {};
}

QString DesktopPermissions::promptMessage() const
{
    if (!pending())
        return {};
    switch (pendingResource()) {
    case Resource::Location:
        return QStringLiteral("Tu ubicación sirve para mostrar el nombre de tu lugar y el tiempo que hace en tu finca.");
    case Resource::Camera:
        return QStringLiteral("La cámara sirve para fotografiar la planta enferma y diagnosticarla.");
    case Resource::Microphone:
        return QStringLiteral("El micrófono sirve para dictar tus preguntas a la asistente.");
    case Resource::SpeechRecognition:
        return QStringLiteral("El reconocimiento de voz convierte lo que dices en texto para la asistente.");
    }
    return {};
}

QString DesktopPermissions::allowText() const
{
    return pending() && pendingResource() == Resource::Location
        ? QStringLiteral("Permitir al usar la app")
        : QStringLiteral("Permitir");
}

QString DesktopPermissions::denyText() const
{
    return QStringLiteral("No permitir");
}

void DesktopPermissions::allow()
{
    // The same grant is stored for every resource; the prompt never gives AuthorizedAlways.
    answerPending(Status::AuthorizedWhenInUse);
}

void DesktopPermissions::deny()
{
    answerPending(Status::Denied);
}

void DesktopPermissions::answerPending(Status status)
{
    if (m_queue.isEmpty())
        return;
    const Resource resource = m_queue.takeFirst();
    // Stored before any signal goes out, so a listener that calls status() already gets the new
    // answer.
    m_store.setString(storeKey(resource), QString::fromLatin1(QMetaEnum::fromType<Status>().valueToKey(int(status))));
    // The next waiting prompt (if any) replaces this one before anyone hears the answer, so a
    // listener that asks again sees a consistent queue.
    emit pendingChanged();
    emit changed(resource, status);
    emit answered(resource, status);
}
