#include "appstate.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <memory>

#include <cmath>

namespace {

const QString languageKey = QStringLiteral("appLanguage");
const QString placeNameKey = QStringLiteral("placeName");
const QString placeDetailKey = QStringLiteral("placeDetail");
const QString provinceKey = QStringLiteral("province");
const QString voiceEnabledKey = QStringLiteral("voiceEnabled");
const QString voiceRateKey = QStringLiteral("voiceRate");
const QString historyKey = QStringLiteral("history");
const QString chatKey = QStringLiteral("chat");
const QString followUpDoneKey = QStringLiteral("followUpDone");

constexpr qsizetype storedHistoryLimit = 100;
constexpr qsizetype storedChatLimit = 80;

template<typename Record>
QList<Record> loadList(const std::optional<QByteArrayList> &parts, StoredListCodec<Record> &codec, bool &unreadable)
{
    if (!parts)
        return {};
    auto records = codec.decode(*parts);
    unreadable = !records;
    return records.value_or(QList<Record>());
}

} // namespace

AppState::AppState(SettingsStore *store, QObject *parent)
    : QObject(parent), m_store(store), m_pending(store), m_translations(store), m_weatherCache(store)
{
    m_weatherText = QStringLiteral("--°");
    m_weatherIcon = QStringLiteral("cloud.sun.fill");
    m_language = m_store->string(languageKey).value_or(QStringLiteral("es"));
    m_placeName = m_store->string(placeNameKey).value_or(QString());
    m_placeDetail = m_store->string(placeDetailKey).value_or(QString());
    m_province = m_store->string(provinceKey).value_or(QStringLiteral("Bioko Norte"));
    m_voiceEnabled = m_store->boolean(voiceEnabledKey).value_or(true);
    const double rate = m_store->number(voiceRateKey);
    m_voiceRate = rate == 0 ? 0.48 : rate;
    const auto historyParts = m_store->dataParts(historyKey);
    m_history = loadList(historyParts, m_historyCodec, m_historyUnreadable);
    if (!m_historyUnreadable && historyParts && historyParts->size() == 1)
        rewriteHistoryInParts();
    m_chat = loadList(m_store->dataParts(chatKey), m_chatCodec, m_chatUnreadable);
    // A run that ended between storing a waiting photo's entry and forgetting the photo left
    // both: the entry stands, the photo goes.
    QList<QUuid> recorded;
    for (const PendingDiagnosis &entry : m_pending.entries()) {
        if (std::any_of(m_history.cbegin(), m_history.cend(), [&entry](const DiagnosisRecord &r) { return r.id == entry.id; }))
            recorded.append(entry.id);
    }
    m_pending.dropAll(recorded);
    connect(&m_pending, &PendingDiagnoses::changed, this, &AppState::pendingChanged);
    m_followUpDone = FollowUpChecks::marksFromJson(m_store->data(followUpDoneKey).value_or(QByteArray()));
    // Without signal at start, the last forecast heard for the place beats "--°".
    const auto [latitude, longitude] = weatherCoordinates();
    showKeptWeather(latitude, longitude);
}

const QStringList &AppState::provinces()
{
    static const QStringList table {
        QStringLiteral("Bioko Norte"), QStringLiteral("Bioko Sur"), QStringLiteral("Litoral"),
        QStringLiteral("Centro Sur"),  QStringLiteral("Kié-Ntem"),  QStringLiteral("Wele-Nzas"),
        QStringLiteral("Djibloho"),    QStringLiteral("Annobón"),
    };
    return table;
}

AppLanguage AppState::lang() const
{
    const QList<AppLanguage> &all = AppLanguage::all();
    for (const AppLanguage &language : all) {
        if (language.code == m_language)
            return language;
    }
    return all.first();
}

QString AppState::displayPlace() const
{
    return m_placeName.isEmpty() ? m_province : m_placeName;
}

QString AppState::displayDetail() const
{
    return m_placeDetail.isEmpty() ? QStringLiteral("Guinea Ecuatorial") : m_placeDetail;
}

void AppState::setLanguage(const QString &language)
{
    const AppLanguage before = lang();
    const bool changed = language != m_language;
    m_language = language;
    m_store->setString(languageKey, language);
    if (!changed)
        return;
    Q_EMIT languageChanged();
    if (lang() != before)
        Q_EMIT langChanged();
}

void AppState::setPlaceName(const QString &placeName)
{
    const QString before = displayPlace();
    const bool changed = placeName != m_placeName;
    m_placeName = placeName;
    m_store->setString(placeNameKey, placeName);
    if (!changed)
        return;
    Q_EMIT placeNameChanged();
    if (displayPlace() != before)
        Q_EMIT displayPlaceChanged();
}

void AppState::setPlaceDetail(const QString &placeDetail)
{
    const QString before = displayDetail();
    const bool changed = placeDetail != m_placeDetail;
    m_placeDetail = placeDetail;
    m_store->setString(placeDetailKey, placeDetail);
    if (!changed)
        return;
    Q_EMIT placeDetailChanged();
    if (displayDetail() != before)
        Q_EMIT displayDetailChanged();
}

void AppState::setWeatherText(const QString &weatherText)
{
    if (weatherText == m_weatherText)
        return;
    m_weatherText = weatherText;
    Q_EMIT weatherTextChanged();
}

void AppState::setWeatherIcon(const QString &weatherIcon)
{
    if (weatherIcon == m_weatherIcon)
        return;
    m_weatherIcon = weatherIcon;
    Q_EMIT weatherIconChanged();
}

void AppState::setProvince(const QString &province)
{
    const QString before = displayPlace();
    const bool changed = province != m_province;
    m_province = province;
    m_store->setString(provinceKey, province);
    if (!changed)
        return;
    Q_EMIT provinceChanged();
    if (displayPlace() != before)
        Q_EMIT displayPlaceChanged();
    provinceChosen();
}

void AppState::setVoiceEnabled(bool voiceEnabled)
{
    const bool changed = voiceEnabled != m_voiceEnabled;
    m_voiceEnabled = voiceEnabled;
    m_store->setBoolean(voiceEnabledKey, voiceEnabled);
    if (changed)
        Q_EMIT voiceEnabledChanged();
}

void AppState::setVoiceRate(double voiceRate)
{
    // Compared bit for bit, so that assigning NaN again is no change.
    const bool changed = !(voiceRate == m_voiceRate) && !(std::isnan(voiceRate) && std::isnan(m_voiceRate));
    m_voiceRate = voiceRate;
    m_store->setNumber(voiceRateKey, voiceRate);
    if (changed)
        Q_EMIT voiceRateChanged();
}

// The lists are not compared before saving: comparing photos costs as much as the save, and
// every assignment saves anyway.
void AppState::setHistory(const QList<DiagnosisRecord> &history)
{
    m_history = history;
    saveHistory();
    Q_EMIT historyChanged();
}

void AppState::setChat(const QList<ChatMessage> &chat)
{
    m_chat = chat;
    saveChat();
    Q_EMIT chatChanged();
}

void AppState::setFollowUpDone(const QList<FollowUpMark> &done)
{
    // Marks of entries no longer in the history would only pile up.
    QSet<QUuid> ids;
    for (const DiagnosisRecord &record : std::as_const(m_history))
        ids.insert(record.id);
    QList<FollowUpMark> kept;
    for (const FollowUpMark &mark : done) {
        if (ids.contains(mark.id) && !kept.contains(mark))
            kept.append(mark);
    }
    const bool changed = kept != m_followUpDone;
    m_followUpDone = kept;
    m_store->setData(followUpDoneKey, FollowUpChecks::marksToJson(kept));
    if (changed)
        Q_EMIT followUpDoneChanged();
}

bool AppState::updateHistoryEntry(const DiagnosisRecord &record)
{
    for (DiagnosisRecord &entry : m_history) {
        if (entry.id == record.id) {
            entry = record;
            saveHistory();
            Q_EMIT historyChanged();
            return true;
        }
    }
    return false;
}

bool AppState::setApplied(const QUuid &id, bool applied)
{
    for (DiagnosisRecord &entry : m_history) {
        if (entry.id == id) {
            entry.applied = applied;
            saveHistory();
            Q_EMIT historyChanged();
            return true;
        }
    }
    return false;
}

void AppState::rewriteHistoryInParts()
{
    // A history kept as one value (as another writer or an older version leaves it) is read
    // whole at every start, and its first save would encode every photo again on the GUI
    // thread. Its parts are encoded on a worker and stored once in their place: the store
    // replaces the value in one commit, so a crash on the way leaves the old value, read again
    // and rewritten at the next start. A save that comes first writes the parts itself, and
    // the late ones are dropped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const QPointer<AppState> self(this);
    const QPointer<QCoreApplication> loop(app);
    // Every entry found, also past the hundred a save keeps: the rewrite changes the form only.
    const QList<DiagnosisRecord> history = m_history;
    const quint64 saves = m_historySaves;
    QThreadPool::globalInstance()->start([self, loop, history, saves] {
        auto codec = std::make_shared<StoredListCodec<DiagnosisRecord>>();
        auto parts = codec->encode(history);
        if (!parts || !loop)
            return;
        QMetaObject::invokeMethod(loop.data(), [self, codec, parts = std::move(*parts), saves] {
            if (!self || self->m_historySaves != saves)
                return;
            self->m_historyCodec = std::move(*codec);
            self->m_store->setDataParts(historyKey, parts);
        }, Qt::QueuedConnection);
    });
}

void AppState::saveHistory()
{
    ++m_historySaves;
    const auto parts = m_historyCodec.encode(m_history.first(std::min(m_history.size(), storedHistoryLimit)));
    if (!parts)
        return;
    if (m_historyUnreadable) {
        keepUnreadable(historyKey);
        m_historyUnreadable = false;
    }
    m_store->setDataParts(historyKey, *parts);
    m_translations.trim(storedHistoryIds());
}

QList<QUuid> AppState::storedHistoryIds() const
{
    QList<QUuid> ids;
    const qsizetype stored = std::min(m_history.size(), storedHistoryLimit);
    ids.reserve(stored);
    for (qsizetype i = 0; i < stored; ++i)
        ids.append(m_history.at(i).id);
    return ids;
}

void AppState::saveChat()
{
    const qsizetype kept = std::min(m_chat.size(), storedChatLimit);
    const auto parts = m_chatCodec.encode(m_chat.last(kept));
    if (!parts)
        return;
    if (m_chatUnreadable) {
        keepUnreadable(chatKey);
        m_chatUnreadable = false;
    }
    m_store->setDataParts(chatKey, *parts);
}

void AppState::keepUnreadable(const QString &key)
{
    const auto buffer = m_store->data(key);
    if (!buffer)
        return;
    // A buffer kept in an earlier run is never overwritten; the same buffer is kept only once.
    const QString base = key + QStringLiteral(".unreadable");
    for (int n = 1;; ++n) {
        const QString target = n == 1 ? base : base + QLatin1Char('.') + QString::number(n);
        if (!m_store->contains(target)) {
            m_store->setData(target, *buffer);
            return;
        }
        if (m_store->data(target) == buffer)
            return;
    }
}
