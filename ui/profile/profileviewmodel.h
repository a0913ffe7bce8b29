#pragma once

#include "records.h"
#include "screenviewmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;
class SpeechService;

// The profile tab: the language and province choices, the place and weather rows, the voice
// settings with "Probar voz", and the crops the assistant knows about. Every setting lives in the
// state; this holds only the screen's speech service.
class ProfileViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // The pickers' entries as {text, value}: "🇬🇶 Español · Guinea Ecuatorial" tagged "es" and the
    // rest in table order; each province tagged with itself, in list order.
    Q_PROPERTY(QVariantList languageEntries READ languageEntries CONSTANT)
    Q_PROPERTY(QVariantList provinceEntries READ provinceEntries CONSTANT)
    Q_PROPERTY(QString placeLine READ placeLine NOTIFY placeLineChanged)
    Q_PROPERTY(double minimumRate READ minimumRate CONSTANT)
    Q_PROPERTY(double maximumRate READ maximumRate CONSTANT)
    // What the slider writes; kept within its range, so both ends are exact.
    Q_PROPERTY(double voiceRate READ voiceRate WRITE setVoiceRate NOTIFY voiceRateChanged)
    Q_PROPERTY(QStringList crops READ crops CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    // What the last "Exportar historial" did: where it put the files, or why it could not.
    Q_PROPERTY(QString exportStatus READ exportStatus NOTIFY exportStatusChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportStatusChanged)

public:
    static inline const QString voiceSample = QStringLiteral("Hola, soy tu asistente agrícola de Brotela.");
    static constexpr double minimumRate() { return 0.35; }
    static constexpr double maximumRate() { return 0.65; }

    explicit ProfileViewModel(QObject *parent = nullptr);

    [[nodiscard]] static QVariantList languageEntries();
    [[nodiscard]] static QVariantList provinceEntries();
    [[nodiscard]] QString placeLine() const;
    [[nodiscard]] double voiceRate() const;
    void setVoiceRate(double rate);
    [[nodiscard]] static QStringList crops();
    [[nodiscard]] static QString version() { return QStringLiteral("Versión 3.16.18"); }

    // "Probar voz": the sample sentence translated into the app language, then read aloud. Each
    // tap is its own request; every result is read when it comes.
    Q_INVOKABLE void tryVoice();

    [[nodiscard]] QString exportStatus() const { return m_exportStatus; }
    [[nodiscard]] bool exporting() const { return m_exporting; }
    // "Exportar historial": the whole history into a dated folder of the documents location,
    // written on a worker; a tap while one runs does nothing.
    Q_INVOKABLE void exportHistory();

signals:
    void placeLineChanged();
    void voiceRateChanged();
    void exportStatusChanged();

protected:
    void stateAttached() override;

private:
    // Rate and voice are read once the translation is there; the state and speech held weakly.
    static QCoro::Task<> translateThenSpeak(QPointer<AppState> state, QPointer<SpeechService> speech);
    static QCoro::Task<> exportOnWorker(QPointer<ProfileViewModel> screen, QList<DiagnosisRecord> history);
    void setExportStatus(const QString &status, bool exporting);

    QString m_exportStatus;
    bool m_exporting = false;
};
