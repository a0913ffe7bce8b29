// Renders the app, or any QML of the Brotela module, to a PNG: for reviews and for checking the
// screens by eye. The app's services are built over an in-memory store, so nothing the real
// app keeps is touched.
//
//   brotela_screenshot --out home.png                        the app as it opens
//   brotela_screenshot --out first.png --first-start         with the language chooser
//   brotela_screenshot --out mi.png --tab 2 --reduce-motion  after a tap on "Mi finca"
//   brotela_screenshot --out ask.png --prompt                the location prompt (stored "es")
//   brotela_screenshot --out chat.png --assistant --chat     a chat under way
//   brotela_screenshot --out bar.png --crop 18,700,354,110 --zoom 4   the bar, enlarged
//
// The picture is taken once the scene is idle (two frames alike in a row, after --wait at
// least), or after --timeout whatever moves. Animations that repeat for ever (the floating
// leaf's swing) are paused where they are once --wait has passed, so that the scene can rest.
//   brotela_screenshot --out logo.png --size 200x200
//       --qml 'LogoView { anchors.centerIn: parent; size: 120 }'
//   brotela_screenshot --out result.png --diagnosis black-pod.json --photo pod.jpg
//                                                            the result screen of that diagnosis
//   brotela_screenshot --out scan.png --tab 1 --permission Camera=Denied   no camera
//   brotela_screenshot --out live.png --tab 1 --permission Camera=AuthorizedWhenInUse
//       --camera-image leaf.jpg                                  the camera showing a picture
//   brotela_screenshot --out review.png --tab 1 --pick leaf.jpg   a photo under review
//   brotela_screenshot --out picker.png --tab 1 --gallery ~/Pictures   the photo picker open
//   brotela_screenshot --out flash.png --tab 1 --camera-image leaf.jpg --shutter --wait 750
//   brotela_screenshot --out busy.png --tab 1 --pick leaf.jpg --analyze
//       sent for analysis (to the configured backend, brotela-standin by default)
//   brotela_screenshot --out waiting.png --pending 2 --offline    two photos kept for later,
//       with the network down (they are never sent from here)

#include "accessibility.h"
#include "appstateforeign.h"
#include "brotelaapi.h"
#include "desktoprendering.h"
#include "desktopservices.h"
#include "memorysettingsstore.h"
#include "pendingsender.h"
#include "samplehistory.h"
#include "photopickerviewmodel.h"
#include "scanviewmodel.h"
#include "sharecard.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(BrotelaPlugin)

namespace {

// Pauses every running top-level animation under root that loops for ever; finite ones (a tab's
// slide, a sheet, a count-up) play on to their end. Read through properties, as QML sees them.
void pauseEndlessAnimations(QObject *root)
{
    const auto objects = root->findChildren<QObject *>();
    for (QObject *object : objects) {
        if (!object->inherits("QQuickAbstractAnimation") || object->parent()->inherits("QQuickAnimationGroup"))
            continue;
        // Animation.Infinite, like any negative count, repeats for ever.
        if (object->property("loops").toInt() < 0 && object->property("running").toBool()
            && !object->property("paused").toBool())
            object->setProperty("paused", true);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    DesktopRendering::useGreyscaleText();
    DesktopRendering::useAppFontSet();
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders Brotela's QML to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG to write."), QStringLiteral("file"));
    const QCommandLineOption qml(QStringLiteral("qml"), QStringLiteral("An item to show instead of the app."),
                                 QStringLiteral("qml"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size, default 390x844."),
                                  QStringLiteral("WxH"), QStringLiteral("390x844"));
    const QCommandLineOption background(QStringLiteral("background"), QStringLiteral("Window colour."),
                                        QStringLiteral("colour"), QStringLiteral("black"));
    const QCommandLineOption firstStart(QStringLiteral("first-start"), QStringLiteral("Start with an empty store."));
    const QCommandLineOption tab(QStringLiteral("tab"), QStringLiteral("Select this tab once shown."), QStringLiteral("n"));
    const QCommandLineOption assistant(QStringLiteral("assistant"), QStringLiteral("Open the assistant sheet."));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Stored app language."),
                                      QStringLiteral("code"), QStringLiteral("es"));
    const QCommandLineOption reduceMotion(QStringLiteral("reduce-motion"), QStringLiteral("Ask for reduced motion."));
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  QStringLiteral("Milliseconds to wait at least before looking for an idle scene."),
                                  QStringLiteral("ms"), QStringLiteral("300"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Milliseconds after which the picture is taken even if the scene still moves."),
                                     QStringLiteral("ms"), QStringLiteral("8000"));
    const QCommandLineOption crop(QStringLiteral("crop"), QStringLiteral("Keep only this part of the window."),
                                  QStringLiteral("x,y,w,h"));
    const QCommandLineOption zoom(QStringLiteral("zoom"), QStringLiteral("Enlarge the picture N times, pixel for pixel."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption chat(QStringLiteral("chat"), QStringLiteral("Start with a short conversation in the chat."));
    const QCommandLineOption prompt(QStringLiteral("prompt"),
                                    QStringLiteral("Leave the location question open (by default it is answered, refused)."));
    const QCommandLineOption answered(QStringLiteral("permission"),
                                      QStringLiteral("A stored permission answer, e.g. Camera=Denied or "
                                                     "Camera=AuthorizedWhenInUse; repeatable."),
                                      QStringLiteral("resource=status"));
    const QCommandLineOption cameraImage(QStringLiteral("camera-image"),
                                         QStringLiteral("A picture the camera shows and takes."), QStringLiteral("file"));
    const QCommandLineOption pick(QStringLiteral("pick"), QStringLiteral("Pick this file on the scan screen."),
                                  QStringLiteral("file"));
    const QCommandLineOption gallery(QStringLiteral("gallery"),
                                     QStringLiteral("Open the scan screen's photo picker on this folder."),
                                     QStringLiteral("folder"));
    const QCommandLineOption shutter(QStringLiteral("shutter"), QStringLiteral("Press the scan screen's shutter."));
    const QCommandLineOption analyze(QStringLiteral("analyze"),
                                     QStringLiteral("Send the photo under review (picked or taken) for analysis."));
    const QCommandLineOption diagnosis(QStringLiteral("diagnosis"),
                                       QStringLiteral("Show the result screen of this backend diagnosis (JSON); "
                                                      "with --qml, set it on the item named resultView."),
                                       QStringLiteral("file"));
    const QCommandLineOption photo(QStringLiteral("photo"), QStringLiteral("Photo of the --diagnosis record."),
                                   QStringLiteral("file"));
    const QCommandLineOption card(QStringLiteral("card"),
                                  QStringLiteral("Write the shared picture of the --diagnosis record to this file "
                                                 "instead of rendering a screen."),
                                  QStringLiteral("file"));
    const QCommandLineOption scroll(QStringLiteral("scroll"), QStringLiteral("Scroll the result (or the home) screen down by this much."),
                                    QStringLiteral("points"), QStringLiteral("0"));
    const QCommandLineOption history(QStringLiteral("history"),
                                     QStringLiteral("Start with this many diagnoses in the history, with photos."),
                                     QStringLiteral("n"));
    const QCommandLineOption followUps(QStringLiteral("follow-ups"),
                                       QStringLiteral("Date the second and third --history entries 7 and 14 days "
                                                      "back, so home lists their checks."));
    const QCommandLineOption search(QStringLiteral("search"), QStringLiteral("Type this into the history's search."),
                                    QStringLiteral("text"));
    const QCommandLineOption place(QStringLiteral("place"),
                                   QStringLiteral("The place found for the farmer, as NAME or NAME,DETAIL."),
                                   QStringLiteral("place"));
    const QCommandLineOption keptWeather(QStringLiteral("kept-weather"),
                                         QStringLiteral("Start with a forecast for the province kept this many minutes ago."),
                                         QStringLiteral("minutes"));
    const QCommandLineOption unsent(QStringLiteral("unsent"), QStringLiteral("With --chat: its last question got no answer."));
    const QCommandLineOption weather(QStringLiteral("weather"), QStringLiteral("The weather shown, e.g. 27°."),
                                     QStringLiteral("text"));
    const QCommandLineOption pending(QStringLiteral("pending"),
                                     QStringLiteral("Start with this many photos waiting to be sent (never sent)."),
                                     QStringLiteral("n"));
    const QCommandLineOption offline(QStringLiteral("offline"), QStringLiteral("Show the network as unreachable."));
    parser.addOptions({out, qml, size, background, firstStart, tab, assistant, language, reduceMotion, wait, timeout,
                       crop, zoom, chat, prompt, diagnosis, photo, scroll, answered, cameraImage, pick, gallery, shutter,
                       analyze, history, followUps, search, place, weather, card, keptWeather, unsent, pending, offline});
    parser.process(app);
    if (!parser.isSet(out) && !parser.isSet(card)) {
        std::fprintf(stderr, "--out (or --card) is required\n");
        return 2;
    }

    MemorySettingsStore store;
    if (!parser.isSet(firstStart))
        store.setString(QStringLiteral("appLanguage"), parser.value(language));
    if (!parser.isSet(prompt))
        store.setString(QStringLiteral("permission.location"), QStringLiteral("Denied"));
    for (const QString &entry : parser.values(answered)) {
        const QStringList parts = entry.split(QLatin1Char('='));
        bool known = false;
        const int resource = QMetaEnum::fromType<Permissions::Resource>().keyToValue(parts.value(0).toLatin1(), &known);
        if (!known || parts.size() != 2) {
            std::fprintf(stderr, "--permission wants Resource=Status\n");
            return 2;
        }
        store.setString(DesktopPermissions::storeKey(Permissions::Resource(resource)), parts.value(1));
    }
    BrotelaAPI::setSettingsStore(&store);
    // A network that is there, or with --offline gone, whatever this machine's is.
    struct FixedReachability final : Reachability
    {
        Status fixed = Status::Online;
        [[nodiscard]] Status status() const override { return fixed; }
    } reachability;
    reachability.fixed = parser.isSet(offline) ? Reachability::Status::Offline : Reachability::Status::Online;
    // The services before the state, so that the state goes first.
    DesktopServices services(store, DesktopServices::Settings{.cameraImage = parser.value(cameraImage),
                                                              .reachability = &reachability});
    services.publish();
    if (parser.isSet(keptWeather)) {
        // Bioko Norte's fallback place, where a first start asks for the weather.
        WeatherCache(&store).keep({3.75, 8.78, CurrentWeather{26.6, 61},
                                   QDateTime::currentDateTimeUtc().addSecs(-60 * parser.value(keptWeather).toLongLong())});
    }
    AppState state(&store);
    // No fix and no weather are fetched here, so a place and a weather can be given instead.
    if (parser.isSet(place)) {
        const QString given = parser.value(place);
        const qsizetype comma = given.indexOf(QLatin1Char(','));
        state.setPlaceName(given.left(comma).trimmed());
        if (comma >= 0)
            state.setPlaceDetail(given.mid(comma + 1).trimmed());
    }
    if (parser.isSet(weather))
        state.setWeatherText(parser.value(weather));
    if (parser.isSet(chat)) {
        const auto said = [](const QString &role, const QString &content) {
            ChatMessage message;
            message.role = role;
            message.content = content;
            return message;
        };
        state.setChat({
            said(QStringLiteral("user"), QStringLiteral("¿Cómo preparo la dosis para 15 L?")),
            said(QStringLiteral("assistant"),
                 QStringLiteral("Para una mochila de 15 L, mezcla 45 g de oxicloruro de cobre con agua limpia. "
                                "Agita bien y aplica por la mañana, sin lluvia prevista.")),
            said(QStringLiteral("user"), QStringLiteral("¿Y si llueve mañana?")),
        });
        if (parser.isSet(unsent)) {
            QList<ChatMessage> chat = state.chat();
            chat.last().unsent = true;
            state.setChat(chat);
        }
    }
    if (parser.isSet(history))
        state.setHistory(sampleHistory(parser.value(history).toInt()));
    if (parser.isSet(followUps)) {
        QList<DiagnosisRecord> dated = state.history();
        const QDateTime now = QDateTime::currentDateTime();
        for (qsizetype i = 1; i < std::min<qsizetype>(dated.size(), 3); ++i)
            dated[i].date = Instant::fromDateTime(now.addDays(-7 * i));
        state.setHistory(dated);
    }
    // Photos kept by failed sends, each with a photo of the sample history, oldest first.
    const QList<DiagnosisRecord> waiting = sampleHistory(parser.isSet(pending) ? parser.value(pending).toInt() : 0);
    for (qsizetype i = waiting.size() - 1; i >= 0; --i) {
        PendingDiagnosis entry;
        entry.date = waiting.at(i).date;
        entry.organ = waiting.at(i).organ;
        entry.province = waiting.at(i).province;
        entry.upload = waiting.at(i).imageData.value_or(QByteArray());
        entry.imageData = waiting.at(i).imageData.toOptional();
        entry.failure = QStringLiteral("Sin conexión. Se enviará cuando vuelva la señal.");
        state.pending()->keep(entry);
    }
    // Never started, so nothing is sent from here.
    PendingSender sender(&state, services.services()->reachability());
    PendingSenderForeign::setInstance(&sender);
    // Location requests reach the in-app prompt; no fix and no weather are fetched.
    state.setLocationServices(services.permissions(), nullptr, {}, nullptr);
    AppStateForeign::setInstance(&state);
    Accessibility accessibility(parser.isSet(reduceMotion));
    AccessibilityForeign::setInstance(&accessibility);

    QQmlEngine engine;

    const QStringList dimensions = parser.value(size).split(QLatin1Char('x'));
    const int width = dimensions.value(0).toInt();
    const int height = dimensions.value(1).toInt();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "--size wants WxH\n");
        return 2;
    }

    // The record of --diagnosis joins the history, as a finished analysis would put it there.
    std::optional<DiagnosisRecord> record;
    if (parser.isSet(diagnosis)) {
        QFile file(parser.value(diagnosis));
        const auto decoded = file.open(QIODevice::ReadOnly)
                ? Diagnosis::fromJson(QJsonDocument::fromJson(file.readAll()).object())
                : std::nullopt;
        if (!decoded) {
            std::fprintf(stderr, "cannot read a diagnosis from %s\n", qPrintable(parser.value(diagnosis)));
            return 2;
        }
        record.emplace();
        record->organ = QStringLiteral("fruit");
        record->province = state.province();
        record->diagnosis = *decoded;
        if (parser.isSet(photo)) {
            QFile photoFile(parser.value(photo));
            if (photoFile.open(QIODevice::ReadOnly))
                record->imageData = photoFile.readAll();
        }
        state.setHistory(QList<DiagnosisRecord>{*record} + state.history());
    }
    if (record && parser.isSet(card)) {
        const ShareCardContent content = ShareCardContent::of(
                *record, record->diagnosis.conditionDetected.value_or(QStringLiteral("Diagnóstico")));
        return ShareCard(content).render().save(parser.value(card)) ? 0 : 1;
    }

    const QString resultPage = QStringLiteral(
            "NavigationStack { anchors.fill: parent; background: Theme.cream; "
            "initialItem: Component { ResultView { objectName: \"resultView\" } } }");
    const QString body = parser.isSet(qml)  ? parser.value(qml)
                       : record.has_value() ? resultPage
                                            : QStringLiteral("ContentView { anchors.fill: parent }");
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport Brotela\nItem {\n%1\n}\n").arg(body).toUtf8(),
                      QUrl(QStringLiteral("qrc:/screenshot.qml")));
    QObject *object = component.create();
    auto *root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    QQuickWindow window;
    window.setColor(QColor(parser.value(background)));
    window.resize(width, height);
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(width, height));
    window.show();

    if (record) {
        if (QObject *result = root->findChild<QObject *>(QStringLiteral("resultView"))) {
            result->setProperty("record", QVariant::fromValue(*record));
            QMetaObject::invokeMethod(result, "appeared");
        }
    }

    QObject *contentView = root->findChild<QObject *>(QStringLiteral("contentView"));
    QObject *rootState = contentView ? contentView->property("model").value<QObject *>() : nullptr;
    const int waitMs = parser.value(wait).toInt();
    const int timeoutMs = parser.value(timeout).toInt();
    QRect area(0, 0, width, height);
    if (parser.isSet(crop)) {
        const QStringList parts = parser.value(crop).split(QLatin1Char(','));
        area = parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
        if (!area.isValid()) {
            std::fprintf(stderr, "--crop wants x,y,w,h\n");
            return 2;
        }
    }
    const int factor = qBound(1, parser.value(zoom).toInt(), 16);

    int status = 0;
    const auto save = [&](const QImage &frame) {
        QImage image = frame.copy(area);
        if (factor > 1)
            image = image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (image.isNull() || !image.save(parser.value(out))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(out)));
            status = 1;
        }
        app.quit();
    };

    // Taps come after the first frame, as a farmer's would, so the transitions play; a cold
    // start may take seconds to draw it.
    QElapsedTimer sinceTaps;
    QImage previous;
    int alike = 0;
    QTimer poll;
    poll.setInterval(120);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const QImage frame = window.grabWindow();
        alike = (!previous.isNull() && frame == previous) ? alike + 1 : 0;
        previous = frame;
        const bool waited = sinceTaps.elapsed() >= waitMs;
        if (waited)
            pauseEndlessAnimations(root);
        if ((waited && alike >= 2) || sinceTaps.elapsed() >= timeoutMs) {
            poll.stop();
            if (alike < 2)
                std::fprintf(stderr, "the scene still moves after %d ms; taking it as it is\n", timeoutMs);
            save(frame);
        }
    });
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
        if (sinceTaps.isValid())
            return;
        if (rootState && parser.isSet(tab))
            rootState->setProperty("tab", parser.value(tab).toInt());
        auto *historyView = root->findChild<QObject *>(QStringLiteral("historyView"));
        if (historyView && parser.isSet(search))
            historyView->property("viewModel").value<QObject *>()->setProperty("query", parser.value(search));
        if (rootState && parser.isSet(assistant))
            rootState->setProperty("showAssistant", true);
        if (auto *resultScroll = root->findChild<QObject *>(QStringLiteral("resultScroll")))
            resultScroll->setProperty("contentY", parser.value(scroll).toDouble());
        else if (auto *homeScroll = root->findChild<QObject *>(QStringLiteral("homeScroll")); homeScroll && parser.isSet(scroll))
            homeScroll->setProperty("contentY", parser.value(scroll).toDouble());
        auto *result = root->findChild<QObject *>(QStringLiteral("resultView"));
        if (result && parser.isSet(assistant))
            result->property("model").value<QObject *>()->setProperty("showAssistant", true);
        // The scan screen exists once its tab's change has begun.
        QTimer::singleShot(300, &app, [&] {
            auto *scan = root->findChild<QObject *>(QStringLiteral("scanView"));
            auto *model = scan ? scan->property("model").value<ScanViewModel *>() : nullptr;
            if (!model)
                return;
            if (parser.isSet(analyze)) {
                QObject::connect(model, &ScanViewModel::capturedChanged, model, [model] {
                    if (model->hasCaptured())
                        QTimer::singleShot(400, model, [model] { model->analyze(); });
                });
            }
            if (parser.isSet(pick))
                model->setPickerItem(QUrl::fromLocalFile(parser.value(pick)));
            if (auto *picker = scan->property("photoPicker").value<PhotoPickerViewModel *>(); picker && parser.isSet(gallery)) {
                picker->setFolder(QUrl::fromLocalFile(QFileInfo(parser.value(gallery)).absoluteFilePath()));
                picker->present();
            }
            // The camera needs a moment to start.
            if (parser.isSet(shutter))
                QTimer::singleShot(700, model, [model] { model->shutter(); });
        });
        sinceTaps.start();
        poll.start();
    }, Qt::QueuedConnection);

    app.exec();
    delete object;
    return status;
}
