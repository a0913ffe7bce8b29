#pragma once

#include "camerabackend.h"

#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

// What a fake camera is, set before the model takes it.
struct FakeCameraConfig
{
    bool backCamera = true;
    bool defaultCamera = true;
    bool inputMakeable = true;
    bool inputAccepted = true;
    bool outputAccepted = true;
    bool torch = true;
    bool focusPoint = true;
    bool exposurePoint = true;
    // Answers to the captures in turn, the last one repeated; empty bytes are a failed capture.
    QList<QByteArray> photos{QByteArray()};
    // The device opens, then fails a moment later (taken by another program, unplugged), as a
    // real one does: startRunning succeeds and failed() follows from the event loop.
    bool failsLate = false;
    // When set, beginConfiguration waits for one permit: the queue is busy until the test says.
    std::shared_ptr<QSemaphore> gate;
};

// What the fake camera was asked and on which threads, kept apart from the fake so that the
// test can read it from its own thread, even after the fake is gone.
class FakeCameraLog
{
public:
    void record(const QString &call);
    [[nodiscard]] QStringList calls() const;
    [[nodiscard]] int count(const QString &call) const;
    [[nodiscard]] QSet<QString> threads() const;

    template<typename Change>
    void update(Change change)
    {
        QMutexLocker lock(&m_mutex);
        change(m_state);
    }

    struct State
    {
        bool running = false;
        bool torch = false;
        int inputs = 0;
        int outputs = 0;
        QByteArray cameraId;
        QList<bool> flashes;
        std::optional<QPointF> focus;
        std::optional<QPointF> exposure;
        bool destroyed = false;
    };
    [[nodiscard]] State state() const;

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    QSet<QString> m_threads;
    State m_state;
};

// A camera that does what its config says, answering photos later as hardware does.
class FakeCameraBackend : public CameraBackend
{
    Q_OBJECT
public:
    FakeCameraBackend(FakeCameraConfig config, std::shared_ptr<FakeCameraLog> log);
    ~FakeCameraBackend() override;

    [[nodiscard]] std::optional<CameraDevice> backWideAngleCamera() override;
    [[nodiscard]] std::optional<CameraDevice> defaultCamera() override;
    void beginConfiguration() override;
    void commitConfiguration() override;
    bool makeInput(const CameraDevice &camera) override;
    [[nodiscard]] bool canAddInput() const override;
    [[nodiscard]] bool canAddOutput() const override;
    void addInput() override;
    void addOutput() override;
    [[nodiscard]] bool isRunning() const override;
    bool startRunning() override;
    void stopRunning() override;
    [[nodiscard]] bool hasTorch() const override;
    [[nodiscard]] bool isFocusPointSupported() const override;
    [[nodiscard]] bool isExposurePointSupported() const override;
    void setTorch(bool on) override;
    void focusOnce(QPointF point) override;
    void exposeOnce(QPointF point) override;
    void capturePhoto(bool flash) override;

    static inline const QByteArray backId = QByteArrayLiteral("back");
    static inline const QByteArray defaultId = QByteArrayLiteral("default");

private:
    FakeCameraConfig m_config;
    std::shared_ptr<FakeCameraLog> m_log;
    std::optional<CameraDevice> m_input;
    int m_captures = 0;
};
