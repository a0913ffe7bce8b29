#pragma once

// The home screen: the place line, the two scan cards and the assistant card (which set the
// root's state), the weather chip's request, the newest diagnosis, and the tilt of the card row
// that follows a drag and springs back flat on release.

#include "records.h"
#include "screenviewmodel.h"
#include "services.h"

#include <QPointer>
#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ContentViewModel;
Q_MOC_INCLUDE("contentviewmodel.h")

class HomeViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentViewModel *root READ root WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QString placeLine READ placeLine NOTIFY placeLineChanged)
    Q_PROPERTY(QString weatherText READ weatherText NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherIcon READ weatherIcon NOTIFY weatherChanged)
    // How old the forecast shown is ("ahora", "hace 5 min", "hace 3 h"); empty while there is none.
    Q_PROPERTY(QString weatherAge READ weatherAge NOTIFY weatherChanged)
    Q_PROPERTY(bool hasRecent READ hasRecent NOTIFY recentChanged)
    Q_PROPERTY(QVariant recentRecord READ recentRecord NOTIFY recentChanged)
    // "Para revisar": the follow-up checks due today or late, as the maps of followUpRows().
    Q_PROPERTY(QVariantList followUps READ followUps NOTIFY followUpsChanged)
    // The small line about the network, photos waiting and their results; empty for none.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    Q_PROPERTY(QPointF tilt READ tilt NOTIFY tiltChanged)
    Q_PROPERTY(double tiltAngle READ tiltAngle NOTIFY tiltChanged)
    Q_PROPERTY(bool springing READ springing NOTIFY springingChanged)
    // How long the release spring runs, in milliseconds.
    Q_PROPERTY(int springDuration READ springDuration CONSTANT)

public:
    static constexpr double springResponse = 0.5;
    static constexpr double springDampingFraction = 1.0;
    // Points of drag for one degree of turn.
    static constexpr double pointsPerDegree = 14.0;

    explicit HomeViewModel(QObject *parent = nullptr);

    [[nodiscard]] ContentViewModel *root() const { return m_root; }
    void setRoot(ContentViewModel *root);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    // "place · detail", from the state's display texts.
    [[nodiscard]] QString placeLine() const;
    [[nodiscard]] QString weatherText() const;
    [[nodiscard]] QString weatherIcon() const;
    [[nodiscard]] QString weatherAge() const;
    // The age of something that came at from, seen at now, in the home screen's few words.
    [[nodiscard]] static QString ageText(const QDateTime &from, const QDateTime &now);
    [[nodiscard]] bool hasRecent() const;
    // The newest history entry, or an invalid value for an empty history.
    [[nodiscard]] QVariant recentRecord() const;
    // "Sin conexión · 2 fotos por enviar", "1 foto por enviar", "1 diagnóstico listo"...
    [[nodiscard]] QString statusLine() const;

    [[nodiscard]] QPointF tilt() const { return m_tilt; }
    // Degrees about the vertical axis: the drag's width over 14, none under reduce motion.
    [[nodiscard]] double tiltAngle() const;
    [[nodiscard]] bool springing() const { return m_springing; }
    [[nodiscard]] static int springDuration();

    // The action cards: the scan mode first, then the scan tab.
    Q_INVOKABLE void diagnose();
    Q_INVOKABLE void identify();
    // The assistant card: the root's sheet, without a diagnosis.
    Q_INVOKABLE void openAssistant();
    // The weather chip: a new place and weather request, one per tap.
    Q_INVOKABLE void refreshPlace();

    [[nodiscard]] QVariantList followUps() const { return m_followUps; }
    // "Hecho": the check of that day for the entry with that id (its text form) is done.
    Q_INVOKABLE void markDone(const QString &id, int day);
    // "Escanear" on a day-14 row: the scan tab, diagnosing, on the entry's organ.
    Q_INVOKABLE void scanAgain(const QString &organ);

    // The drag over the card row: the row follows the translation at once.
    Q_INVOKABLE void dragChanged(double width, double height);
    // Release: the spring takes the tilt back to zero, driven by springStep.
    Q_INVOKABLE void dragEnded();
    // The spring's position seconds after the release; at the end of its run the tilt is zero
    // and springing turns false.
    Q_INVOKABLE void springStep(double seconds);

signals:
    void rootChanged();
    void reduceMotionChanged();
    void placeLineChanged();
    void weatherChanged();
    void recentChanged();
    void followUpsChanged();
    void statusLineChanged();
    void tiltChanged();
    void springingChanged();

private:
    void stateAttached() override;
    void servicesAttached() override;
    void startScan(ScanMode mode);
    void setTilt(QPointF tilt);
    void setSpringing(bool springing);
    // Recomputes the checks due and sets the timer for the next local midnight, when they change.
    void refreshFollowUps();

    QPointer<ContentViewModel> m_root;
    // The age grows while the screen shows it.
    QTimer m_ageClock;
    bool m_reduceMotion = false;
    QPointF m_tilt;
    QPointF m_released;
    bool m_springing = false;
    QVariantList m_followUps;
    QTimer m_midnight;
};
