/*
 * Hands out the device services it was built with and makes cameras and speech services on
 * request.
 */
#include "services.h"

#include "camerabackend.h"
#include "speechservice.h"

#include <QJSEngine>
#include <QQmlEngine>

Services::Services(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

Services::~Services() = default;

std::unique_ptr<CameraBackend> Services::makeCameraBackend() const
{
    // Calling an empty std::function throws, so a factory that was not supplied yields null, which
    // callers must expect.
    return m_parts.cameraBackend ? m_parts.cameraBackend() : nullptr;
}

std::unique_ptr<SpeechService> Services::makeSpeechService() const
{
    return m_parts.speechService ? m_parts.speechService() : nullptr;
}

