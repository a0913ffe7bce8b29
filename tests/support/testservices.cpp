/*
 * Wires the doubles into one Services object. It holds pointers to this object's members and
 * factories that capture it, so those members must outlive it; m_services is declared last and
 * therefore destroyed first.
 */
#include "testservices.h"

#include "audiosession.h"
#include "speechservice.h"

namespace {

class QuietAudioSession final : public AudioSession
{
public:
    void setCategory(Category, Mode, CategoryOption) override {}
    void setActive(bool, ActivationOption) override {}
};

} // namespace

TestServices::TestServices()
{
    for (auto resource : {Permissions::Resource::Camera, Permissions::Resource::Microphone,
                          Permissions::Resource::SpeechRecognition, Permissions::Resource::Location})
        permissions.set(resource, Permissions::Status::AuthorizedWhenInUse);

    m_services = std::make_unique<Services>(Services::Parts{
        .permissions = &permissions,
        .haptics = &haptics,
        .clipboard = &clipboard,
        .reachability = &reachability,
        .cameraBackend = [this] { return std::make_unique<FakeCameraBackend>(camera, cameraLog); },
        .speechService =
            [this] {
                // The list takes the pointer before ownership moves into the speech service; its
                // entries are QPointers, which turn null when the synthesizer is deleted.
                auto synthesizer = std::make_unique<FakeSynthesizer>(voices, &speechLog);
                synthesizers.append(synthesizer.get());
                return std::make_unique<SpeechService>(
                    &permissions, std::move(synthesizer), std::make_unique<FakeRecognizers>(&recognitionTasks),
                    std::make_unique<FakeAudioCapture>(&speechLog, false), std::make_unique<QuietAudioSession>());
            },
    });
}

TestServices::~TestServices() = default;
