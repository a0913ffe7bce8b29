#pragma once

#include "followupchecks.h"
#include "keptranslations.h"
#include "pendingdiagnoses.h"
#include "records.h"
#include "settingsstore.h"
#include "storedlist.h"
#include "geocoder.h"
#include "weathercache.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

class LocationProvider;
class Permissions;
class WeatherProvider;

// The one shared state of the app: settings, place and weather, history and chat. Loaded from
// the settings store when made; every assignment of a persisted field saves it at once.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString placeName READ placeName WRITE setPlaceName NOTIFY placeNameChanged)
    Q_PROPERTY(QString placeDetail READ placeDetail WRITE setPlaceDetail NOTIFY placeDetailChanged)
    Q_PROPERTY(QString weatherText READ weatherText WRITE setWeatherText NOTIFY weatherTextChanged)
    Q_PROPERTY(QString weatherIcon READ weatherIcon WRITE setWeatherIcon NOTIFY weatherIconChanged)
    // When the forecast shown came from the weather service; invalid while none has been shown.
    Q_PROPERTY(QDateTime weatherTime READ weatherTime NOTIFY weatherTimeChanged)
    Q_PROPERTY(QString province READ province WRITE setProvince NOTIFY provinceChanged)
    Q_PROPERTY(bool voiceEnabled READ voiceEnabled WRITE setVoiceEnabled NOTIFY voiceEnabledChanged)
    Q_PROPERTY(double voiceRate READ voiceRate WRITE setVoiceRate NOTIFY voiceRateChanged)
    Q_PROPERTY(QList<DiagnosisRecord> history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(QList<ChatMessage> chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(QList<FollowUpMark> followUpDone READ followUpDone WRITE setFollowUpDone NOTIFY followUpDoneChanged)
    Q_PROPERTY(AppLanguage lang READ lang NOTIFY langChanged)
    Q_PROPERTY(QString displayPlace READ displayPlace NOTIFY displayPlaceChanged)
    Q_PROPERTY(QString displayDetail READ displayDetail NOTIFY displayDetailChanged)
    Q_PROPERTY(QStringList provinces READ provinces CONSTANT)
    // Photos waiting to be diagnosed, and diagnoses of such photos that came in unseen.
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingChanged)
    Q_PROPERTY(int readyCount READ readyCount NOTIFY readyChanged)

public:
    // Reads every persisted field from store, which must outlive the state; writes nothing.
    explicit AppState(SettingsStore *store, QObject *parent = nullptr);

    // The eight provinces of Equatorial Guinea, in the order the profile offers them.
    [[nodiscard]] static const QStringList &provinces();

    [[nodiscard]] QString language() const { return m_language; }
    [[nodiscard]] QString placeName() const { return m_placeName; }
    [[nodiscard]] QString placeDetail() const { return m_placeDetail; }
    [[nodiscard]] QString weatherText() const { return m_weatherText; }
    [[nodiscard]] QString weatherIcon() const { return m_weatherIcon; }
    [[nodiscard]] QDateTime weatherTime() const { return m_weatherTime; }
    [[nodiscard]] QString province() const { return m_province; }
    [[nodiscard]] bool voiceEnabled() const { return m_voiceEnabled; }
    [[nodiscard]] double voiceRate() const { return m_voiceRate; }
    [[nodiscard]] QList<DiagnosisRecord> history() const { return m_history; }
    [[nodiscard]] QList<ChatMessage> chat() const { return m_chat; }
    // The follow-up checks marked done, kept only for entries still in the history.
    [[nodiscard]] QList<FollowUpMark> followUpDone() const { return m_followUpDone; }

    // The table entry for language; Spanish when the code is not in the table.
    [[nodiscard]] AppLanguage lang() const;
    // placeName, or the province while no place is known.
    [[nodiscard]] QString displayPlace() const;
    // placeDetail, or the country while no place is known.
    [[nodiscard]] QString displayDetail() const;

    // The store the state reads and writes; other keys of the app live there too.
    [[nodiscard]] SettingsStore *settings() const { return m_store; }

    // Each setter saves, also when the value is unchanged; the signal fires only on a change.
    void setLanguage(const QString &language);
    void setPlaceName(const QString &placeName);
    void setPlaceDetail(const QString &placeDetail);
    void setWeatherText(const QString &weatherText);
    void setWeatherIcon(const QString &weatherIcon);
    void setProvince(const QString &province);
    void setVoiceEnabled(bool voiceEnabled);
    void setVoiceRate(double voiceRate);
    void setHistory(const QList<DiagnosisRecord> &history);
    void setChat(const QList<ChatMessage> &chat);
    void setFollowUpDone(const QList<FollowUpMark> &done);

    // Replaces the history entry with record's id, as an assignment of the whole history.
    // False, and nothing saved, when no entry has that id.
    Q_INVOKABLE bool updateHistoryEntry(const DiagnosisRecord &record);
    // Sets the applied mark of the history entry with id, as an assignment of the whole history.
    Q_INVOKABLE bool setApplied(const QUuid &id, bool applied);

    // Waiting photos and kept translations (appstatepending.cpp).
    [[nodiscard]] PendingDiagnoses *pending() { return &m_pending; }
    [[nodiscard]] const PendingDiagnoses *pending() const { return &m_pending; }
    [[nodiscard]] int pendingCount() const { return int(m_pending.count()); }
    // The waiting photo id's diagnosis has come: its entry goes to the head of the history, with
    // the photo's own date, and the photo stops waiting. None, and nothing changed, when no photo
    // with that id waits any more (discarded, or already made into an entry).
    std::optional<DiagnosisRecord> completePending(const QUuid &id, const Diagnosis &diagnosis);
    // Entries made from waiting photos that the farmer has not opened yet.
    [[nodiscard]] int readyCount() const { return int(m_ready.size()); }
    [[nodiscard]] bool isReady(const QUuid &id) const { return m_ready.contains(id); }
    // The entry's result has been shown.
    Q_INVOKABLE void markSeen(const QUuid &id);
    // Translations of the history entry id into language, kept from an earlier showing.
    [[nodiscard]] std::optional<QHash<QString, QString>> keptTranslations(const QUuid &id, const QString &language) const;
    // Kept only while the stored history holds the entry.
    void keepTranslations(const QUuid &id, const QString &language, const QHash<QString, QString> &texts);

    // Location and weather (appstatelocation.cpp). The services must outlive the state. Like
    // the phone's location manager once it is set up, attaching them runs the permission
    // callback once with the permission as it stands.
    void setLocationServices(Permissions *permissions, LocationProvider *locationProvider,
                             GeocoderFactory geocoderFactory, WeatherProvider *weatherProvider);
    // Asks for permission or for one fix; place and weather follow later, from the callbacks.
    Q_INVOKABLE void requestLocation();
    // The weather for the stored fix, or for the province while there is none; never fails.
    // The forecast kept for that place shows at once; a place already being asked about is
    // not asked again until its answer is in.
    QCoro::Task<> refreshWeather();

Q_SIGNALS:
    void languageChanged();
    void placeNameChanged();
    void placeDetailChanged();
    void weatherTextChanged();
    void weatherIconChanged();
    void weatherTimeChanged();
    void provinceChanged();
    void voiceEnabledChanged();
    void voiceRateChanged();
    void historyChanged();
    void chatChanged();
    void followUpDoneChanged();
    void langChanged();
    void displayPlaceChanged();
    void displayDetailChanged();
    void pendingChanged();
    void readyChanged();

private:
    void saveHistory();
    // Stores a history loaded as one stored value in the store's own parts, encoded on a worker.
    void rewriteHistoryInParts();
    void saveChat();
    // Keeps a stored buffer that could not be read at start under a key of its own, once,
    // before its first replacement: one bad entry must not cost the farmer the whole list.
    void keepUnreadable(const QString &key);
    // The ids of the entries the stored history holds.
    [[nodiscard]] QList<QUuid> storedHistoryIds() const;

    SettingsStore *m_store;

    QString m_language;
    QString m_placeName;
    QString m_placeDetail;
    QString m_weatherText;
    QString m_weatherIcon;
    QString m_province;
    bool m_voiceEnabled = true;
    double m_voiceRate = 0.48;
    QList<DiagnosisRecord> m_history;
    QList<ChatMessage> m_chat;
    QList<FollowUpMark> m_followUpDone;

    StoredListCodec<DiagnosisRecord> m_historyCodec;
    StoredListCodec<ChatMessage> m_chatCodec;
    bool m_historyUnreadable = false;
    quint64 m_historySaves = 0;
    bool m_chatUnreadable = false;

    // Where the weather is asked for: the stored fix, else the province.
    [[nodiscard]] std::pair<double, double> weatherCoordinates() const;
    // Shows what was last heard for the place, if anything; false when nothing is kept.
    bool showKeptWeather(double latitude, double longitude);
    void showWeather(const CurrentWeather &weather, const QDateTime &time);
    // While no fix is stored the province is where the weather is for: its kept forecast shows
    // at once and a refresh follows.
    void provinceChosen();
    PendingDiagnoses m_pending;
    KeptTranslations m_translations;
    QList<QUuid> m_ready;

    void locationAuthorizationChanged();
    void locationsUpdated(const QList<QGeoCoordinate> &locations);
    void locationFailed();
    QCoro::Task<> resolveLocation(QGeoCoordinate location);

    Permissions *m_permissions = nullptr;
    LocationProvider *m_locationProvider = nullptr;
    GeocoderFactory m_geocoderFactory;
    WeatherProvider *m_weatherProvider = nullptr;
    WeatherCache m_weatherCache;
    QDateTime m_weatherTime;
    QSet<QString> m_weatherInFlight;
};
