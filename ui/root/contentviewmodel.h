#pragma once

// The root screen's state: the selected tab, the scan mode shared by the home and scan
// screens, the assistant and language sheets, the start-up sequence that settles the
// language before the first location request, and the tab change under way: which screens are
// on stage, how far the change has come and which screen has been told it is in view.

#include <QList>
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
    // The change under way: a linear clock from 0 to 1 that the view runs over changeDuration
    // milliseconds; amount is how far the change has come, shaped by the spring (which may carry
    // it a little past 1) or, for the cross-fade, by an ease in and out. 1 when nothing moves.
    Q_PROPERTY(double clock READ clock WRITE setClock NOTIFY clockChanged)
    Q_PROPERTY(double amount READ amount NOTIFY clockChanged)
    Q_PROPERTY(int changeDuration READ changeDuration NOTIFY changeStarted)
    Q_PROPERTY(bool sliding READ sliding NOTIFY changeStarted)
    // The tab before the latest change.
    Q_PROPERTY(int previousTab READ previousTab NOTIFY tabChanged)
    // The screen on its way out while a change runs, else None.
    Q_PROPERTY(Screen leavingScreen READ leavingScreen NOTIFY leavingScreenChanged)
    // The screen last told it is in view (None before the first and while none is).
    Q_PROPERTY(Screen shownScreen READ shownScreen NOTIFY shownScreenChanged)
    // Where the incoming and the outgoing screen stand, as fractions of the stage's width, and
    // how opaque they are.
    Q_PROPERTY(double enteringOffset READ enteringOffset NOTIFY clockChanged)
    Q_PROPERTY(double enteringOpacity READ enteringOpacity NOTIFY clockChanged)
    Q_PROPERTY(double leavingOffset READ leavingOffset NOTIFY clockChanged)
    Q_PROPERTY(double leavingOpacity READ leavingOpacity NOTIFY clockChanged)
    // How selected each of the bar's four tab buttons looks: 1 selected, 0 not, in between (and
    // a little beyond) while the spring moves; at once under reduce motion.
    Q_PROPERTY(QList<double> tabEmphasis READ tabEmphasis NOTIFY clockChanged)
    // The tab spring: response in seconds and damping fraction.
    Q_PROPERTY(double springResponse READ springResponse CONSTANT)
    Q_PROPERTY(double springDampingFraction READ springDampingFraction CONSTANT)

public:
    enum class Screen { Home, Scan, History, Profile, None };
    Q_ENUM(Screen)
    // How one tab screen gives way to the next.
    enum class Transition { Slide, CrossFade };
    Q_ENUM(Transition)

    static constexpr double tabSpringResponse = 0.45;
    static constexpr double tabSpringDampingFraction = 0.85;
    static constexpr int crossFadeMs = 250;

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
    // The organ asked for, handed to the scan screen being built; it holds for that one screen.
    Q_INVOKABLE QString takeScanOrgan();

    [[nodiscard]] bool showAssistant() const { return m_showAssistant; }
    void setShowAssistant(bool show);
    [[nodiscard]] bool showLanguage() const { return m_showLanguage; }
    void setShowLanguage(bool show);

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    [[nodiscard]] Transition transition() const { return m_reduceMotion ? Transition::CrossFade : Transition::Slide; }
    [[nodiscard]] static double springResponse() { return tabSpringResponse; }
    [[nodiscard]] static double springDampingFraction() { return tabSpringDampingFraction; }

    [[nodiscard]] double clock() const { return m_clock; }
    // Reaching 1 ends the change: the outgoing screen is told it left and goes, then the
    // incoming one is told it is in view.
    void setClock(double clock);
    [[nodiscard]] double amount() const;
    [[nodiscard]] int changeDuration() const;
    [[nodiscard]] bool sliding() const { return m_sliding; }
    [[nodiscard]] int previousTab() const { return m_previousTab; }
    [[nodiscard]] Screen leavingScreen() const { return m_leaving; }
    [[nodiscard]] Screen shownScreen() const { return m_shown; }
    [[nodiscard]] double enteringOffset() const;
    [[nodiscard]] double enteringOpacity() const;
    [[nodiscard]] double leavingOffset() const;
    [[nodiscard]] double leavingOpacity() const;
    [[nodiscard]] QList<double> tabEmphasis() const;

    // The root view is on screen for the first time: without the chooser, the location and
    // weather refresh starts now, and the first screen is told it is in view. Later calls do
    // nothing.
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
    void clockChanged();
    // A tab change began: the view restarts its clock.
    void changeStarted();
    void leavingScreenChanged();
    void shownScreenChanged();

private:
    void requestLocation();
    void startChange(Screen before);
    void finishChange();
    void arrive();
    void setShown(Screen screen);

    QPointer<AppState> m_state;
    int m_tab = 0;
    QString m_scanMode;
    QString m_scanOrgan;
    bool m_showAssistant = false;
    bool m_showLanguage = false;
    bool m_reduceMotion = false;
    bool m_appeared = false;
    double m_clock = 1;
    bool m_sliding = true;
    int m_previousTab = 0;
    Screen m_leaving = Screen::None;
    Screen m_shown = Screen::None;
};
