/*
 * Turns a farmer's question, sent as JSON, into a fixed Spanish reply with three follow-up
 * questions. parse() checks the body and fills a Question, refusing bad input by exception.
 * answer() then picks one topic by keywords in the text, looks up the catalogue entry for the
 * diagnosis if there is one, and hands them to the text builder for that topic. Nothing is kept
 * between calls, so the same Question gives the same Answer.
 */
#include "assistanttopics.h"

#include "diagnosiscatalogue.h"
#include "requesterror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw RequestError { QHttpServerResponder::StatusCode::BadRequest, message };
}

QString stringKey(const QJsonObject &object, const char *key, const QString &where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key gives an undefined value, which is not a string either, so absent, null and
    // numeric values all end in the same refusal. An empty string passes; callers that need text
    // must check for it.
    if (!value.isString())
        refuse(QStringLiteral("En %2 falta el campo «%1» o no es un texto.").arg(QLatin1String(key), where));
    return value.toString();
}

// Lower case without accents, so that "lluvia", "Lluvía" and "LLUVIA" meet the same keyword.
QString folded(const QString &text)
{
    QString plain;
    // Form D splits an accented letter into its base and a combining mark, and the mark is
    // dropped: "í" becomes "i" and "ñ" becomes "n". Keywords compared with the result must
    // therefore be in lower case without accents.
    for (QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c.toLower());
    }
    return plain;
}

// Looks for substrings, not whole words, so a stem covers its endings: "lluvi" is found in
// "lluvia", "lluvias" and "lluvioso".
bool mentions(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

enum class Topic { dose, rain, followUp, irrigation, prevention, diagnosis, general };

// The first group that matches wins, so the order of the tests is the priority. "¿Qué dosis uso si
// llueve?" holds both "dosis" and "llueve" and is taken as a dose question.
Topic topicOf(const QString &question, bool hasDiagnosis)
{
    const QString q = folded(question);
    if (mentions(q, { "dosis", "mochila", "15 l", "15l", "litro", "cuanto producto", "cuanto echo",
                      "cantidad", "mezcl" }))
        return Topic::dose;
    // Must stay ahead of irrigation, because "aguacero" contains "agua" and would otherwise be
    // answered as a question about watering.
    if (mentions(q, { "lluvi", "llueve", "llover", "tormenta", "aguacero" }))
        return Topic::rain;
    if (mentions(q, { "revis", "volver a mirar", "seguimiento", "cuando vuelvo", "otra vez" }))
        return Topic::followUp;
    if (mentions(q, { "riego", "regar", "riega", "agua" }))
        return Topic::irrigation;
    if (mentions(q, { "prevenir", "prevencion", "evitar", "proteger" }))
        return Topic::prevention;
    // An attached diagnosis decides only when no keyword did, so a question about rain still gets
    // the rain answer while a disease is being discussed.
    if (hasDiagnosis)
        return Topic::diagnosis;
    return Topic::general;
}

QString where(const QString &province)
{
    return province.trimmed().isEmpty() ? QStringLiteral("En tu zona")
                                        : QStringLiteral("En %1").arg(province.trimmed());
}

// Null has two causes: no diagnosis was sent, or its condition matches no catalogue entry. The
// pointer leads into the catalogue's static list, so it must not be deleted and stays valid after
// the call.
const CatalogueEntry *entryFor(const AssistantTopics::Question &question)
{
    return question.diagnosis ? DiagnosisCatalogue::findByCondition(question.diagnosis->condition)
                              : nullptr;
}

QString doseAnswer(const AssistantTopics::Question &question, const CatalogueEntry *entry)
{
    const QString place = where(question.province);
    // The healthy plant's entry has neither remedy, so it takes this general answer too. The 1 %
    // comes from 150 g in 15 L, that is 10 g per litre.
    if (!entry || (!entry->organic && !entry->chemical)) {
        return place + QStringLiteral(
                       ", la dosis depende del producto: lea siempre la etiqueta y calcule para una "
                       "mochila de 15 L. Como referencia, el caldo bordelés al 1 % lleva 150 g de "
                       "sulfato de cobre y 150 g de cal por mochila. Dime qué enfermedad tienes y "
                       "te doy la dosis exacta.");
    }
    QString text = place + QStringLiteral(", para %1 en una mochila de 15 L:").arg(entry->condition.toLower());
    if (entry->organic)
        text += QStringLiteral(" remedio casero, %1: %2 (%3).")
                        .arg(entry->organic->title, entry->organic->dosageBackpack15L,
                             entry->organic->costEstimate);
    if (entry->chemical)
        text += QStringLiteral(" Producto comercial, %1: %2. %3.")
                        .arg(entry->chemical->activeIngredient, entry->chemical->dosageBackpack15L,
                             entry->chemical->coverageEstimate);
    // Chained arg() calls fill the lowest marker left, so the days must come before the hours: for
    // black pod, 14 goes to %1 and 48 to %2.
    if (entry->safety)
        text += QStringLiteral(" Espere %1 días antes de cosechar y %2 horas antes de volver a entrar.")
                        .arg(entry->safety->phiDays)
                        .arg(entry->safety->reiHours);
    return text;
}

QString rainAnswer(const AssistantTopics::Question &question)
{
    return where(question.province) + QStringLiteral(
                   ", no pulverices si esperas lluvia en las próximas 4 horas: el agua lava el "
                   "producto antes de que se fije. Trata por la mañana temprano o al atardecer, con "
                   "la hoja seca y sin viento. Si llueve fuerte poco después de tratar, repite la "
                   "aplicación cuando se seque la planta.");
}

QString followUpAnswer(const AssistantTopics::Question &question, const CatalogueEntry *entry)
{
    const QString plan = entry ? entry->followUp
                               : QStringLiteral("Vuelve a revisar la planta a los 7 días y otra vez a "
                                                "los 14 días, comparando con la foto de hoy.");
    return where(question.province) + QStringLiteral(", te propongo este seguimiento. ") + plan;
}

QString irrigationAnswer(const AssistantTopics::Question &question)
{
    return where(question.province) + QStringLiteral(
                   ", riega al pie de la planta y no sobre las hojas: la hoja mojada favorece los "
                   "hongos. Riega temprano por la mañana, solo si el suelo está seco a un dedo de "
                   "profundidad, y evita los encharcamientos, que pudren las raíces. En la época de "
                   "lluvias casi nunca hace falta regar.");
}

QString preventionAnswer(const AssistantTopics::Question &question, const CatalogueEntry *entry)
{
    const QString advice = entry ? entry->prevention
                                 : QStringLiteral("Revisa la finca cada semana, retira a tiempo el "
                                                  "material enfermo y mantén las plantas aireadas.");
    return where(question.province) + QStringLiteral(", lo más eficaz para prevenir: ") + advice;
}

// Needs question.diagnosis to be set, as the optional is dereferenced unchecked. topicOf() ensures
// this by returning Topic::diagnosis only when hasDiagnosis is true. The entry may still be null,
// and then the reply rests on the summary alone.
QString diagnosisAnswer(const AssistantTopics::Question &question, const CatalogueEntry *entry)
{
    const AssistantTopics::DiagnosisSummary &d = *question.diagnosis;
    QString text = where(question.province)
            + QStringLiteral(", el diagnóstico de tu %1 es %2, con gravedad %3.")
                      .arg(d.crop.isEmpty() ? QStringLiteral("planta") : d.crop.toLower(),
                           d.condition.isEmpty() ? QStringLiteral("desconocido") : d.condition.toLower(),
                           d.severity.isEmpty() ? QStringLiteral("sin indicar") : d.severity.toLower());
    if (!d.description.isEmpty())
        text += u' ' + d.description;
    if (entry && !entry->culturalPractices.isEmpty())
        text += QStringLiteral(" Lo primero: %1.").arg(entry->culturalPractices.first().toLower());
    return text;
}

QString generalAnswer(const AssistantTopics::Question &question)
{
    return where(question.province) + QStringLiteral(
                   ", puedo ayudarte con las enfermedades del cacao, el plátano, la yuca, el taro y "
                   "el café: dosis por mochila de 15 L, cuándo tratar según la lluvia, el riego, la "
                   "prevención y cuándo volver a revisar. Para un diagnóstico, haz una foto de la "
                   "parte enferma.");
}

QStringList suggestionsAfter(Topic topic)
{
    const QList<std::pair<Topic, QString>> all {
        { Topic::dose, QStringLiteral("¿Qué dosis uso en una mochila de 15 L?") },
        { Topic::rain, QStringLiteral("¿Puedo tratar si va a llover?") },
        { Topic::followUp, QStringLiteral("¿Cuándo vuelvo a revisar la planta?") },
        { Topic::prevention, QStringLiteral("¿Cómo prevengo que vuelva?") },
        { Topic::irrigation, QStringLiteral("¿Cómo debo regar?") },
    };
    // List order is the preference: after a dose question the three are rain, follow-up and
    // prevention, since the topic just answered is skipped. Diagnosis and general are not in the
    // list, so they get its first three.
    QStringList suggestions;
    for (const auto &[other, text] : all) {
        if (other != topic && suggestions.size() < 3)
            suggestions.append(text);
    }
    return suggestions;
}

} // namespace

AssistantTopics::Question AssistantTopics::parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        refuse(QStringLiteral("La petición a la asistente no es un objeto JSON válido."));
    const QJsonObject object = document.object();
    const QString request = QStringLiteral("la petición");

    Question question;
    question.question = stringKey(object, "question", request);
    // Trimming is just for the test; the text is stored as sent. An empty province is let through,
    // because where() has words for it.
    if (question.question.trimmed().isEmpty())
        refuse(QStringLiteral("La pregunta está vacía."));
    question.province = stringKey(object, "province", request);
    question.clientId = stringKey(object, "client_id", request);
    question.language = stringKey(object, "language", request);

    // History is required, even if it is an empty list: a missing key is undefined, fails
    // isArray() and is refused.
    const QJsonValue history = object.value(QLatin1String("history"));
    if (!history.isArray())
        refuse(QStringLiteral("El historial («history») debe ser una lista de mensajes."));
    for (const QJsonValue &message : history.toArray()) {
        if (!message.isObject())
            refuse(QStringLiteral("Cada mensaje del historial debe ser un objeto."));
        const QString inMessage = QStringLiteral("un mensaje del historial");
        question.history.append({ stringKey(message.toObject(), "role", inMessage),
                                  stringKey(message.toObject(), "content", inMessage) });
    }

    // The diagnosis may be left out, but a key that is present with null is refused by the object
    // check.
    if (object.contains(QLatin1String("diagnosis"))) {
        const QJsonValue diagnosis = object.value(QLatin1String("diagnosis"));
        if (!diagnosis.isObject())
            refuse(QStringLiteral("El diagnóstico («diagnosis») debe ser un objeto."));
        const QJsonObject d = diagnosis.toObject();
        const QString inDiagnosis = QStringLiteral("el diagnóstico");
        // Values are given by position, so they must follow the member order of DiagnosisSummary.
        // All are QStrings, and a swap would compile unnoticed.
        question.diagnosis = DiagnosisSummary {
            stringKey(d, "crop", inDiagnosis),      stringKey(d, "condition", inDiagnosis),
            stringKey(d, "severity", inDiagnosis),  stringKey(d, "organ", inDiagnosis),
            stringKey(d, "description", inDiagnosis),
        };
    }
    return question;
}

AssistantTopics::Answer AssistantTopics::answer(const Question &question)
{
    const Topic topic = topicOf(question.question, question.diagnosis.has_value());
    const CatalogueEntry *entry = entryFor(question);
    QString text;
    // There is no default case, so the compiler can warn when a new Topic has no answer; without a
    // case its text would stay empty.
    switch (topic) {
    case Topic::dose:
        text = doseAnswer(question, entry);
        break;
    case Topic::rain:
        text = rainAnswer(question);
        break;
    case Topic::followUp:
        text = followUpAnswer(question, entry);
        break;
    case Topic::irrigation:
        text = irrigationAnswer(question);
        break;
    case Topic::prevention:
        text = preventionAnswer(question, entry);
        break;
    case Topic::diagnosis:
        text = diagnosisAnswer(question, entry);
        break;
    case Topic::general:
        text = generalAnswer(question);
        break;
    }
    return { text, suggestionsAfter(topic) };
}
