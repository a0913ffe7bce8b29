/*
 * Turns one diagnosis record into the texts, tiles and cards of the result screen and runs its
 * slow work. Getters build their values from the record on each call, and the condition and
 * description pass through a map of translations keyed by source text. Translation, photo decoding
 * and sharing are static coroutines that hold guarded pointers, so each can outlive the screen and
 * checks for it before writing back. Setting a record starts the photo decoding, while appeared
 * starts the reading and translation, so the record should be set before the screen appears.
 */
#include "resultviewmodel.h"

#include "appstate.h"
#include "brotelaapi.h"
#include "clipboard.h"
#include "photo.h"
#include "reachability.h"
#include "services.h"
#include "speechservice.h"

#include <QCoroFuture>
#include <QImageReader>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString bullet = u"• "_s;
const QString dosePrefix = u"Dosis mochila 15 L: "_s;

QString bulleted(const QStringList &items)
{
    QStringList lines;
    lines.reserve(items.size());
    for (const QString &item : items)
        lines.append(bullet + item);
    return lines.join(u'\n');
}

// The present parts as paragraphs, the dose with its prefix.
QString paragraphs(const std::optional<QString> &first, const std::optional<QString> &dose,
                   const std::optional<QString> &last)
{
    // An absent part leaves no blank paragraph behind: with only a dose of "50 ml" the result is
    // the single line "Dosis mochila 15 L: 50 ml". With all three absent it is an empty string.
    QStringList parts;
    if (first)
        parts.append(*first);
    if (dose)
        parts.append(dosePrefix + *dose);
    if (last)
        parts.append(*last);
    return parts.join(u"\n\n"_s);
}

// A figure the service did not give reads "sin dato", never 0: "Cosecha: 0 días" would tell
// the farmer that the crop may be harvested at once after spraying.
const QString noFigure = u"sin dato"_s;

QString figure(const std::optional<qint64> &value, const QString &unit)
{
    return value ? QString::number(*value) + u' ' + unit : noFigure;
}

QString safetyText(const Treatment::Safety &safety)
{
    // A missing list and an empty one both read "sin dato". With gloves as "Guantes", 24 hours and
    // no harvest figure the text is "Protección: Guantes. Reingreso: 24 h. Cosecha: sin dato."
    const QStringList ppe = safety.ppeRequired.value_or(QStringList());
    return u"Protección: "_s + (ppe.isEmpty() ? noFigure : ppe.join(u", "_s)) + u". Reingreso: "_s
            + figure(safety.reiHours, u"h"_s) + u". Cosecha: "_s + figure(safety.phiDays, u"días"_s) + u'.';
}

int clampedToInt(qint64 value)
{
    // A plain cast would wrap a value too large for int, and could turn a huge figure into a
    // negative one.
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The record's photo upright, or HeroCacao when there are no bytes or they make no image.
std::pair<QImage, bool> decodedHeader(const std::optional<QByteArray> &bytes)
{
    // Runs on a worker thread, so it works on its argument alone and touches no member. The flag
    // in the result tells whether the fallback picture was used.
    if (bytes && !bytes->isEmpty()) {
        Photo photo = Photo::fromEncoded(*bytes);
        if (!photo.isNull())
            return {photo.image(), false};
    }
    QImageReader reader(u":/images/HeroCacao.jpg"_s);
    return {reader.read(), true};
}

} // namespace

ResultViewModel::ResultViewModel(QObject *parent)
    : ScreenViewModel(Speech::Own, parent)
{
}

// A translation task still under way keeps the speech service alive until it has read.
ResultViewModel::~ResultViewModel() = default;

void ResultViewModel::setRecord(const QVariant &record)
{
    // Checked first because qvariant_cast gives a default-constructed record when it cannot
    // convert, and that would blank the screen.
    if (!record.canConvert<DiagnosisRecord>())
        return;
    setDiagnosisRecord(qvariant_cast<DiagnosisRecord>(record));
}

void ResultViewModel::setDiagnosisRecord(const DiagnosisRecord &record)
{
    // The same record handed over again keeps the screen as it is, decoded photo included.
    if (record == m_record)
        return;
    // Compared before the assignment below overwrites the old record. The applied mark has its own
    // signal, sent only when the mark differs.
    const bool appliedChanges = record.applied != m_record.applied;
    m_record = record;
    emit recordChanged();
    emit contentChanged();
    emit titleChanged();
    emit sectionsChanged();
    if (appliedChanges)
        emit appliedChanged();
    // Until the worker is done, headerImage still returns the previous picture.
    decodeHeader();
}

QString ResultViewModel::throughCache(const QString &text) const
{
    // A text without a translation comes back as it is, so the screen can show the record before,
    // during and without a translation. Keys are whole source texts, so an entry from an earlier
    // record can only match the identical text.
    return m_translated.value(text, text);
}

QString ResultViewModel::title() const
{
    return throughCache(m_record.diagnosis.conditionDetected.value_or(u"Diagnóstico"_s));
}

QString ResultViewModel::subtitle() const
{
    return m_record.diagnosis.cropDetected.value_or(u"Cultivo"_s) + u" · "_s + m_record.province
            + u" · Severidad "_s + severityLabel();
}

QList<ResultSection> ResultViewModel::sections() const
{
    // The order of the appends is the order on screen. An optional part that is missing adds no
    // card, and the lists are also tested for being empty, so no title stands over an empty list.
    // Only the description goes through the translation map here.
    const Diagnosis &diagnosis = m_record.diagnosis;
    QList<ResultSection> cards;
    if (diagnosis.description)
        cards.append({u"Qué está pasando"_s, throughCache(*diagnosis.description)});
    if (diagnosis.symptoms && !diagnosis.symptoms->isEmpty())
        cards.append({u"Síntomas visibles"_s, bulleted(*diagnosis.symptoms)});
    if (const auto &treatments = diagnosis.treatments) {
        if (const auto &organic = treatments->organicHome) {
            cards.append({organic->title.value_or(u"Tratamiento natural"_s),
                          paragraphs(organic->recipe, organic->dosageBackpack15L, organic->costEstimate)});
        }
        if (const auto &chemical = treatments->chemicalCommercial) {
            cards.append({u"Tratamiento comercial"_s,
                          paragraphs(chemical->activeIngredient, chemical->dosageBackpack15L,
                                     chemical->coverageEstimate)});
        }
        if (treatments->culturalPractices && !treatments->culturalPractices->isEmpty())
            cards.append({u"Prevención"_s, bulleted(*treatments->culturalPractices)});
        if (treatments->safety)
            cards.append({u"Seguridad"_s, safetyText(*treatments->safety)});
    }
    // Added whatever the record holds, so the list is never empty.
    cards.append({u"Seguimiento"_s,
                  u"Día 7: revisa la planta y compara síntomas.\nDía 14: vuelve a escanear para medir la evolución."_s});
    return cards;
}

QVariantList ResultViewModel::sectionList() const
{
    // Each struct becomes a map because QML reads the values by key; the key names here are the
    // ones a delegate has to use.
    QVariantList list;
    for (const ResultSection &card : sections())
        list.append(QVariantMap{{u"title"_s, card.title}, {u"body"_s, card.body}});
    return list;
}

int ResultViewModel::truncatedPercent(double percentage)
{
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(percentage))
        return 0;
    // Cutting goes toward zero: 37.9 gives 37 and -0.5 gives 0. Infinities pass through trunc
    // unchanged and are caught by the limits.
    const double cut = std::trunc(percentage);
    // The limits are tested while the value is still a double, because casting a double outside
    // the range of int is undefined behaviour.
    if (cut <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (cut >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(cut);
}

QList<ResultMetric> ResultViewModel::metrics() const
{
    const Diagnosis &diagnosis = m_record.diagnosis;
    QList<ResultMetric> tiles{{u"Confianza"_s, clampedToInt(diagnosis.confidencePercent()), u"%"_s}};
    // An unknown area leaves its tile out, where a tile of 0 would claim an undamaged plant.
    if (diagnosis.severityPercentage)
        tiles.append({u"Área dañada"_s, truncatedPercent(*diagnosis.severityPercentage), u"%"_s});
    return tiles;
}

QVariantList ResultViewModel::metricList() const
{
    QVariantList list;
    for (const ResultMetric &tile : metrics())
        list.append(QVariantMap{{u"title"_s, tile.title}, {u"value"_s, tile.value}, {u"suffix"_s, tile.suffix}});
    return list;
}

QString ResultViewModel::spokenText() const
{
    // Missing parts get spoken fallbacks: with neither condition nor crop the text starts
    // "Diagnóstico en tu cultivo. Severidad", followed by the label, and without a description it
    // ends there.
    const Diagnosis &diagnosis = m_record.diagnosis;
    return diagnosis.conditionDetected.value_or(u"Diagnóstico"_s) + u" en "_s
            + diagnosis.cropDetected.value_or(u"tu cultivo"_s) + u". Severidad "_s + severityLabel() + u". "_s
            + diagnosis.description.value_or(QString());
}

QString ResultViewModel::appliedTitle() const
{
    return m_record.applied ? u"Tratamiento aplicado ✓"_s : u"Marcar tratamiento aplicado"_s;
}

void ResultViewModel::setShowAssistant(bool show)
{
    if (m_showAssistant == show)
        return;
    m_showAssistant = show;
    emit showAssistantChanged();
}

void ResultViewModel::setTranslated(QHash<QString, QString> translated)
{
    // The new map replaces the old one whole. Only the title and the sections read from it, so the
    // other content needs no signal; translationFinished goes last, when both have been announced.
    m_translated = std::move(translated);
    emit titleChanged();
    emit sectionsChanged();
    emit translationFinished();
}

void ResultViewModel::appeared()
{
    // The summary is the record's own text: it need not wait for any translation.
    if (m_state) {
        m_state->markSeen(m_record.id);
        if (m_state->voiceEnabled() && m_speech)
            m_speech->speak(spokenText(), m_state->voiceRate(), m_state->lang().locale);
    }
    translate();
}

void ResultViewModel::translate()
{
    // Ends any earlier wait, so repeated appearances do not pile up connections that would each
    // start a translation. It also ends the wait that made this very call when the network came
    // back.
    disconnect(m_waitingForNetwork);
    // Whatever is shown through throughCache has to be listed here, or it stays untranslated.
    QStringList sources;
    if (m_record.diagnosis.conditionDetected)
        sources.append(*m_record.diagnosis.conditionDetected);
    if (m_record.diagnosis.description)
        sources.append(*m_record.diagnosis.description);
    const QString language = m_state ? m_state->language() : u"es"_s;
    QHash<QString, QString> kept;
    if (m_state && language != u"es")
        kept = m_state->keptTranslations(m_record.id, language).value_or(QHash<QString, QString>());
    // True for an empty list as well, so a record with neither text skips the wait and goes
    // straight to the task, which puts an empty map in place.
    const bool allKept = std::all_of(sources.cbegin(), sources.cend(), [&kept](const QString &s) { return kept.contains(s); });
    Reachability *reachability = m_services ? m_services->reachability() : nullptr;
    if (!allKept && language != u"es" && reachability && reachability->status() == Reachability::Status::Offline) {
        // Asking now would only wait for a time-out: what is kept shows, the rest when it can.
        if (!kept.isEmpty())
            setTranslated(kept);
        // The signal tells only that the status changed, so it is read again. The second call to
        // translate collects the texts, language and kept translations afresh, as they may have
        // changed during the wait. With this object as context, the connection ends when the
        // screen is destroyed.
        m_waitingForNetwork = connect(reachability, &Reachability::statusChanged, this, [this, reachability] {
            if (reachability->status() != Reachability::Status::Offline)
                translate();
        });
        return;
    }
    // Also taken when everything is kept; the task then finds each text in the kept map and asks
    // the service for nothing.
    translateTexts(this, m_state, m_record.id, sources, language, kept);
}

QCoro::Task<> ResultViewModel::translateTexts(QPointer<ResultViewModel> screen, QPointer<AppState> state, QUuid id,
                                              QStringList sources, QString language, QHash<QString, QString> kept)
{
    QHash<QString, QString> translated;
    bool learned = false;
    for (const QString &source : sources) {
        // With two texts and one of them kept, only the other is sent to the service.
        if (const auto known = kept.constFind(source); known != kept.constEnd()) {
            translated.insert(source, *known);
            continue;
        }
        const QString text = co_await BrotelaAPI::translate(source, language);
        // An unchanged text still goes into the screen's map but not into the kept one, so it is
        // asked for again on the next appearance.
        translated.insert(source, text);
        // The service gives the text back unchanged when it cannot translate: only a real
        // translation is worth keeping.
        if (text != source) {
            kept.insert(source, text);
            learned = true;
        }
    }
    // Stored even if the screen has closed meanwhile, so the work is not lost. The id and language
    // are those from the start of the task, and kept holds the earlier entries together with the
    // new ones.
    if (learned && state)
        state->keepTranslations(id, language, kept);
    if (screen)
        screen->setTranslated(std::move(translated));
}

void ResultViewModel::disappeared()
{
    if (m_speech)
        m_speech->stopSpeaking();
}

void ResultViewModel::listen()
{
    if (SpeechService *service = speech(); service && m_state)
        service->speak(spokenText(), m_state->voiceRate(), m_state->lang().locale);
}

void ResultViewModel::pause()
{
    if (SpeechService *service = speech())
        service->pause();
}

void ResultViewModel::repeat()
{
    if (SpeechService *service = speech(); service && m_state)
        service->repeatLast(m_state->voiceRate(), m_state->lang().locale);
}

void ResultViewModel::toggleApplied()
{
    // The screen's own copy changes before the state is told, so if the updated record is then set
    // here again it compares equal and the photo is not decoded a second time.
    m_record.applied = !m_record.applied;
    emit appliedChanged();
    emit recordChanged();
    if (m_state)
        m_state->setApplied(m_record.id, m_record.applied);
}

void ResultViewModel::decodeHeader()
{
    // The counter goes up before the task starts, so the task carries the newest number. A QCoro
    // task starts at once and keeps running although its handle is dropped here.
    decodeHeaderTask(this, ++m_headerGeneration, m_record.imageData);
}

QCoro::Task<> ResultViewModel::decodeHeaderTask(QPointer<ResultViewModel> screen, quint64 generation,
                                                PhotoData photo)
{
    // Photos and the fallback picture are large enough to stall a frame: decode on a worker.
    // Named before it is awaited: GCC 12 destroys the temporaries of a co_await expression twice.
    // A photo read from the stored history is still Base64 text: that decoding runs there too.
    auto decoding = QtConcurrent::run([photo] { return decodedHeader(photo.toOptional()); });
    const auto [image, fallback] = co_await decoding;
    // The pointer is tested first, since the generation can only be read from a screen that still
    // exists. With two records set in quick succession the tasks carry 1 and 2, and the one with 1
    // stops here whichever finishes first.
    if (!screen || screen->m_headerGeneration != generation)
        co_return;
    screen->m_headerImage = image;
    screen->m_headerIsFallback = fallback;
    emit screen->headerImageChanged();
}

void ResultViewModel::share()
{
    if (m_sharing)
        return;
    // Marks the sharing as running before the task starts, which is what makes a second tap return
    // above.
    setShareStatus(u"Preparando la imagen…"_s, true);
    // The content is copied out now, with the title as currently shown, translated if a
    // translation is in place. A record set while the card is drawn does not alter it.
    shareTask(this, m_services, ShareCardContent::of(m_record, title()));
}

QCoro::Task<> ResultViewModel::shareTask(QPointer<ResultViewModel> screen, QPointer<Services> services,
                                         ShareCardContent content)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Named before it is awaited: GCC 12 destroys the temporaries of a co_await expression twice.
    auto drawing = QtConcurrent::run(ShareCard::save, content, pictures);
    const ShareCard::Saved saved = co_await drawing;
    // The clipboard is filled before the screen is checked, so closing the screen does not cancel
    // the share. The image is there even when the file could not be written.
    if (services && services->clipboard())
        services->clipboard()->setImage(saved.image, ShareCard::summary(content));
    if (!screen)
        co_return;
    // An empty path is how save reports that no file was written. Passing false allows the next
    // share.
    screen->setShareStatus(saved.path.isEmpty()
                                   ? u"No se pudo guardar la imagen en Imágenes; está copiada para pegarla en un mensaje."_s
                                   : u"Guardado en Imágenes y copiado"_s,
                           false);
}

void ResultViewModel::setShareStatus(const QString &status, bool sharing)
{
    m_shareStatus = status;
    m_sharing = sharing;
    emit shareStatusChanged();
}
