#pragma once

// The root screen's state: the selected tab, the scan mode shared by the home and scan
// screens, the assistant and language sheets, and the start-up sequence that settles the
// language before the first location request.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppState;

class ContentViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(bool navigationVisible READ navigationVisible NOTIFY tabChanged)
    Q_PROPERTY(QString scanMode READ scanMode WRITE setScanMode NOTIFY scanModeChanged)
    // The organ the next scan screen starts on, as a raw value; empty for its own first organ.
    Q_PROPERTY(QString scanOrgan READ scanOrgan WRITE setScanOrgan NOTIFY scanOrganChanged)
    Q_PROPERTY(bool showAssistant READ showAssistant WRITE setShowAssistant NOTIFY showAssistantChanged)
    Q_PROPERTY(bool showLanguage READ showLanguage WRITE setShowLanguage NOTIFY showLanguageChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(Transition transition READ transition NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool springAnimation READ springAnimation NOTIFY reduceMotionChanged)
    // The tab spring: response in seconds and damping fraction.
    Q_PROPERTY(double springResponse READ springResponse CONSTANT)
    Q_PROPERTY(double springDampingFraction READ springDampingFraction CONSTANT)

public:
    enum class Screen { Home, Scan, History, Profile };
    Q_ENUM(Screen)
    // How one tab screen gives way to the next.
    enum class Transition { Slide, CrossFade };
    Q_ENUM(Transition)

    static constexpr double tabSpringResponse = 0.45;
    static constexpr double tabSpringDampingFraction = 0.85;

    explicit ContentViewModel(QObject *parent = nullptr);

    [[nodiscard]] AppState *state() const { return m_state; }
    // The language sheet's first state is read from the store here, once: the view exists
    // from the moment it has its state.
    void setState(AppState *state);

    [[nodiscard]] int tab() const { return m_tab; }
    // Any number is kept; those outside 0 to 3 show the home screen.
    void setTab(int tab);
    [[nodiscard]] Screen screen() const { return screenForTab(m_tab); }
    [[nodiscard]] static Screen screenForTab(int tab);
    // The floating bar stays off the scan screen.
    [[nodiscard]] bool navigationVisible() const { return m_tab != 1; }

    // The raw value of the scan mode ("Diagnosticar" or "Identificar"); other texts are ignored.
    [[nodiscard]] QString scanMode() const { return m_scanMode; }
    void setScanMode(const QString &scanMode);
    [[nodiscard]] QString scanOrgan() const { return m_scanOrgan; }
    // Texts that are not an organ's raw value leave it empty.
    void setScanOrgan(const QString &organ);

    [[nodiscard]] bool showAssistant() const { return m_showAssistant; }
    void setShowAssistant(bool show);
    [[nodiscard]] bool showLanguage() const { return m_showLanguage; }
    void setShowLanguage(bool show);

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    [[nodiscard]] Transition transition() const { return m_reduceMotion ? Transition::CrossFade : Transition::Slide; }
    [[nodiscard]] bool springAnimation() const { return !m_reduceMotion; }
    [[nodiscard]] static double springResponse() { return tabSpringResponse; }
    [[nodiscard]] static double springDampingFraction() { return tabSpringDampingFraction; }

    // The root view is on screen for the first time: without the chooser, the location and
    // weather refresh starts now. Later calls do nothing.
    Q_INVOKABLE void appeared();
    // The chooser's done: the language is stored, so the sheet closes and the refresh starts.
    Q_INVOKABLE void languageChosen();

signals:
    void stateChanged();
    void tabChanged();
    void screenChanged();
    void scanModeChanged();
    void scanOrganChanged();
    void showAssistantChanged();
    void showLanguageChanged();
    void reduceMotionChanged();

private:
    void requestLocation();

    QPointer<AppState> m_state;
    int m_tab = 0;
    QString m_scanMode;
    QString m_scanOrgan;
    bool m_showAssistant = false;
    bool m_showLanguage = false;
    bool m_reduceMotion = false;
    bool m_appeared = false;
};
