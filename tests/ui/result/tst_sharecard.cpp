// The shared diagnosis: the card's size and what is drawn on it (decoded back from its PNG), the
// plain-text summary, the file name, and "Compartir" on the result screen: saved, copied,
// translated as on screen and drawn on a worker.

#include "heldworkerpool.h"
#include "resultviewmodel.h"
#include "screenfixture.h"
#include "sharecard.h"
#include "testjpeg.h"
#include "theme.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the card's geometry, pixels, texts and file names on content built by hand or taken from
// a DiagnosisRecord, then drives the share action through a ResultViewModel. The photo is one flat
// colour, so a pixel read back from a card tells whether the photo was painted there. The screen
// tests set a record, call share(), wait for sharing() to turn false and then read the pictures
// folder and the fixture's clipboard. Each of them makes OwnHome before the screen, so the files
// land in a temporary folder that outlives the screen.
const QColor photoColour(200, 40, 160);

// 720 by 900 has the same 4:5 shape as the card's 1080 by 1350 photo area, so it fills that area
// when scaled by 1.5. JPEG is lossy, which is why the colour is later compared through near() and
// not exactly.
QByteArray solidPhoto()
{
    QImage image(720, 900, QImage::Format_RGB32);
    image.fill(photoColour);
    return encodeJpeg(image);
}

ShareCardContent content(bool photo = true)
{
    ShareCardContent card;
    if (photo)
        card.photo = solidPhoto();
    card.condition = u"Mazorca negra"_s;
    card.crop = u"Cacao"_s;
    card.severity = u"Crítica"_s;
    card.confidence = 91;
    card.treatment = {u"Caldo bordelés: mezcla 300 g de cal"_s, u"Dosis mochila 15 L: 45 g"_s};
    card.province = u"Bioko Norte"_s;
    // A fixed date keeps cards made from this content equal from one run to the next.
    card.date = QDate(2026, 12, 30);
    return card;
}

// The card as a receiver sees it: written to PNG and read back.
QImage decoded(const QImage &card)
{
    // PNG is lossless, so the round trip keeps the pixels, and the conversion to RGB32 gives both
    // sides of a comparison the same format. A failed save returns a null image, which the size
    // check in photoAndTextsAreDrawn() then catches.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!card.save(&buffer, "PNG"))
        return {};
    return QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32);
}

// Each channel is compared on its own. With the default tolerance a red of 212 still passes for
// the photo's 200, and 213 does not.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
            && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of text drawn in white inside area.
int whiteInk(const QImage &image, const QRect &area)
{
    int ink = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The condition is a bool that adds 1 or 0. All three channels must be above 220, so
            // the bare photo colour, with a green of 40, does not count as ink.
            ink += pixel.red() > 220 && pixel.green() > 220 && pixel.blue() > 220;
        }
    }
    return ink;
}

// The source values for contentTakesTheFirstTreatmentLines(): "alta" is expected on the card as
// "Crítica" and 0.91 as 91. The cultural practice is filled in too, yet it is not among the four
// lines expected there.
Diagnosis fullDiagnosis()
{
    Diagnosis diagnosis;
    diagnosis.conditionDetected = u"Mazorca negra"_s;
    diagnosis.cropDetected = u"Cacao"_s;
    diagnosis.severityLevel = u"alta"_s;
    diagnosis.confidence = 0.91;
    Treatment treatment;
    treatment.organicHome = Treatment::Organic {u"Caldo bordelés"_s, u"Mezcla cal y sulfato. Aplica cada 15 días."_s,
                                                u"300 g"_s, std::nullopt};
    treatment.chemicalCommercial = Treatment::Chemical {u"Oxicloruro de cobre"_s, u"45 g"_s, std::nullopt, 800.0};
    treatment.culturalPractices = QStringList {u"Retira las mazorcas enfermas"_s};
    diagnosis.treatments = treatment;
    return diagnosis;
}

// HOME and the config folder set to a folder of their own, so the pictures location is
// HOME/Pictures; both restored when it goes.
struct OwnHome
{
    // The old values are read in the initialiser list, before the body overwrites them. The
    // environment belongs to the whole process, so two of these must not overlap out of order.
    OwnHome() : oldHome(qgetenv("HOME")), oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    }
    ~OwnHome()
    {
        // A destructor's body runs before the members are destroyed, so HOME no longer points at
        // the temporary folder when QTemporaryDir removes it.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    // Only builds the path and creates nothing, which lets unwritablePicturesStillCopies() put a
    // plain file there.
    [[nodiscard]] QString pictures() const { return QDir(dir.path()).filePath(u"Pictures"_s); }

    QTemporaryDir dir;
    QByteArray oldHome;
    QByteArray oldConfig;
};

// A result model wired to the state and services inherited from ScreenFixture. As a member of the
// derived struct the model is destroyed before them, and as a unique_ptr it can be dropped early
// while they live on.
struct ShareScreen : ScreenFixture
{
    explicit ShareScreen(const QString &language = u"es"_s)
    {
        state->setLanguage(language);
        state->setVoiceEnabled(false);
        model->setState(state.get());
        model->setServices(services.services());
    }
    std::unique_ptr<ResultViewModel> model = std::make_unique<ResultViewModel>();
};

// The date is left unset, and shareSavesCopiesAndSays() expects such a record to be saved under
// today's date.
DiagnosisRecord shareRecord(bool photo = true)
{
    DiagnosisRecord record;
    record.organ = u"fruit"_s;
    record.province = u"Litoral"_s;
    record.diagnosis = fullDiagnosis();
    if (photo)
        record.imageData = solidPhoto();
    return record;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class TestShareCard : public QObject
{
    Q_OBJECT

private slots:
    void cardIsFullWidthAndGrowsWithItsTexts()
    {
        const ShareCard card(content());
        const QImage image = card.render();
        QCOMPARE(image.width(), ShareCard::width);
        QCOMPARE(image.height(), card.height());
        QCOMPARE(card.photoArea(), QRect(0, 0, 1080, 1350));
        // The texts take more than 400 pixels below the photo, so this card is taller than 1750.
        QVERIFY(card.height() > card.photoArea().height() + 400);

        ShareCardContent longer = content();
        longer.condition = u"Podredumbre parda de la mazorca con moho blanco en la corteza"_s;
        // The two added lines bring the treatment from two lines to four, while the longer
        // condition above tests wrapping.
        longer.treatment += {u"Tratamiento comercial: Oxicloruro de cobre"_s, u"Dosis mochila 15 L: 45 g"_s};
        const ShareCard tall(longer);
        QVERIFY(tall.height() > card.height());
        // The wrapped condition grows upwards over the photo, still clear of its top.
        QVERIFY(tall.conditionArea().height() > card.conditionArea().height());
        QVERIFY(tall.conditionArea().top() > 0);
        QCOMPARE(tall.render().width(), ShareCard::width);
    }

    void photoAndTextsAreDrawn_data()
    {
        QTest::addColumn<bool>("photo");
        QTest::newRow("with photo") << true;
        QTest::newRow("without photo") << false;
    }
    void photoAndTextsAreDrawn()
    {
        QFETCH(bool, photo);
        const ShareCard card(content(photo));
        const QImage image = decoded(card.render());
        QCOMPARE(image.size(), QSize(ShareCard::width, card.height()));

        // The lowest of the three points, y 600, is still above 675, the middle of the 1350 pixel
        // photo area.
        if (photo) {
            // The photo's upper half is under no shade.
            for (const QPoint point : {QPoint(20, 20), QPoint(540, 300), QPoint(1060, 600)})
                QVERIFY2(near(image.pixelColor(point), photoColour), qPrintable(image.pixelColor(point).name()));
        } else {
            QVERIFY(card.photoArea().isEmpty());
            // This background never went through JPEG, so a tolerance of 2 is enough to cover
            // rounding.
            QVERIFY(near(image.pixelColor(20, 20), Theme::deepForest(), 2));
            QVERIFY(card.height() < ShareCard(content(true)).height());
        }

        // The condition is written in white where the card says; another condition draws other
        // pixels there.
        const QRect area = card.conditionArea();
        QVERIFY(whiteInk(image, area) > 1000);
        ShareCardContent other = content(photo);
        other.condition = u"Roya"_s;
        // Both images are cut with the first card's area, so the comparison is of the same place
        // on two cards and does not depend on where "Roya" is laid out.
        const QImage otherImage = decoded(ShareCard(other).render());
        QVERIFY(image.copy(area) != otherImage.copy(area));
        // Rendering is deterministic: the same content draws the same card.
        QCOMPARE(decoded(ShareCard(content(photo)).render()), image);
    }

    void badPhotoBytesDrawTheCardWithout()
    {
        // Bytes that do not decode must give the same layout as no photo at all: an empty photo
        // area and the same height, with no gap left for a picture.
        ShareCardContent card = content();
        card.photo = QByteArray("not a photo");
        const ShareCard drawn(card);
        QVERIFY(drawn.photoArea().isEmpty());
        QCOMPARE(drawn.height(), ShareCard(content(false)).height());
    }

    void contentTakesTheFirstTreatmentLines()
    {
        DiagnosisRecord record = shareRecord(false);
        // Noon is far from midnight, so the day stays the 30th even if the instant is read back a
        // few hours off.
        record.date = Instant::fromDateTime(QDateTime(QDate(2026, 12, 30), QTime(12, 0)));
        // The condition comes from the caller, not from the record, so a translated name replaces
        // "Mazorca negra" while the other texts stay as recorded.
        const ShareCardContent card = ShareCardContent::of(record, u"Pourriture brune"_s);
        QCOMPARE(card.condition, u"Pourriture brune"_s);
        QCOMPARE(card.crop, u"Cacao"_s);
        QCOMPARE(card.severity, u"Crítica"_s);
        QCOMPARE(card.confidence, 91);
        QCOMPARE(card.province, u"Litoral"_s);
        QCOMPARE(card.date, QDate(2026, 12, 30));
        // The organic instructions are cut after their first sentence: "Mezcla cal y sulfato.
        // Aplica cada 15 días." loses the part about the 15 days. Each treatment gives one line
        // for what it is and one for its dose.
        QCOMPARE(card.treatment, (QStringList {u"Caldo bordelés: Mezcla cal y sulfato."_s, u"Dosis mochila 15 L: 300 g"_s,
                                               u"Tratamiento comercial: Oxicloruro de cobre"_s,
                                               u"Dosis mochila 15 L: 45 g"_s}));

        const QString summary = ShareCard::summary(card);
        // The bullets are added by summary() and are not part of the treatment lines. Only the
        // presence of each text is checked, not its order.
        for (const QString &text : {u"Pourriture brune en Cacao"_s, u"Severidad Crítica · Confianza 91%"_s,
                                    u"• Caldo bordelés: Mezcla cal y sulfato."_s, u"• Dosis mochila 15 L: 45 g"_s,
                                    u"Litoral · 30 dic 2026"_s, u"Brotela"_s})
            QVERIFY2(summary.contains(text), qPrintable(summary));
    }

    void emptyListsLeaveTheTreatmentOut()
    {
        DiagnosisRecord record = shareRecord(false);
        // The treatment plan is present but has nothing in it, which is a different case from
        // having no plan. The crop is removed as well and must fall back to "Cultivo".
        record.diagnosis.treatments = Treatment {};
        record.diagnosis.treatments->culturalPractices = QStringList {};
        record.diagnosis.cropDetected.reset();
        const ShareCardContent card = ShareCardContent::of(record, u"Diagnóstico"_s);
        QVERIFY(card.treatment.isEmpty());
        QCOMPARE(card.crop, u"Cultivo"_s);
        QVERIFY(!ShareCard::summary(card).contains(u"Tratamiento"_s));
        const ShareCard drawn(card);
        // The reference card has no photo either, so the difference in height comes from the
        // missing treatment section and not from the picture.
        QVERIFY(drawn.height() < ShareCard(content(false)).height());
        QCOMPARE(drawn.render().width(), ShareCard::width);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Mazorca negra" << "Brotela Mazorca negra 2026-12-30.png";
        // The double backslash is one character in the string. Slash, backslash, colon and closing
        // question mark go, the opening one stays, and what they leave between words shrinks to
        // one space.
        QTest::newRow("separators") << "Roya/negra\\2: ¿qué?" << "Brotela Roya negra 2 ¿qué 2026-12-30.png";
        QTest::newRow("line breaks and tabs") << "uno\n\tdos" << "Brotela uno dos 2026-12-30.png";
        QTest::newRow("up the tree") << "../../etc/passwd" << "Brotela etc passwd 2026-12-30.png";
        // Once separators, dots and spaces are gone nothing remains, so the name falls back to
        // "Diagnóstico" instead of having a hole in it.
        QTest::newRow("nothing left") << " */?. " << "Brotela Diagnóstico 2026-12-30.png";
        // The condition alone is cut to 60 characters; the prefix, date and extension are added on
        // top of that.
        QTest::newRow("long") << QString(100, u'a') << "Brotela " + QString(60, u'a') + " 2026-12-30.png";
    }
    void fileNames()
    {
        QFETCH(QString, condition);
        QTEST(ShareCard::fileName(condition, QDate(2026, 12, 30)), "name");
    }

    void shareSavesCopiesAndSays()
    {
        OwnHome home;
        ShareScreen screen(u"fr"_s);
        RawHttpServer::Reply translation;
        translation.body = R"({"text":"Pourriture brune"})";
        // The reply has to be in place before the record is set and appeared() is called, since
        // the translation is awaited right after.
        screen.client.server.setReply(translation);
        screen.model->setDiagnosisRecord(shareRecord());
        QSignalSpy translated(screen.model.get(), &ResultViewModel::translationFinished);
        screen.model->appeared();
        QVERIFY(translated.wait(20000));

        QSignalSpy status(screen.model.get(), &ResultViewModel::shareStatusChanged);
        screen.model->share();
        QVERIFY(screen.model->sharing());
        // A call while a share is running must do nothing. That is why the status changes just
        // twice, once at the start and once at the end, and why one image is on the clipboard
        // below.
        screen.model->share();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.model->sharing(), 20000);
        QCOMPARE(status.size(), 2);
        QVERIFY(!screen.model->sharing());
        QCOMPARE(screen.model->shareStatus(), u"Guardado en Imágenes y copiado"_s);

        const QString name = ShareCard::fileName(u"Pourriture brune"_s, QDate::currentDate());
        QCOMPARE(QDir(home.pictures()).entryList(QDir::Files), QStringList {name});
        const QImage saved(QDir(home.pictures()).filePath(name));
        QCOMPARE(saved.width(), ShareCard::width);
        QVERIFY(near(saved.pixelColor(20, 20), photoColour));

        const auto &copied = screen.services.clipboard.images;
        QCOMPARE(copied.size(), 1);
        // QImage treats images of different formats as unequal, so the clipboard's image and the
        // one loaded from disk are first brought to the same format.
        QCOMPARE(copied.first().image.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
        QVERIFY(copied.first().text.startsWith(u"Pourriture brune en Cacao\n"_s));

        // A second share of the same day keeps the first picture.
        screen.model->share();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.model->sharing(), 20000);
        QCOMPARE(QDir(home.pictures()).entryList(QDir::Files).size(), 2);
    }

    void unwritablePicturesStillCopies()
    {
        OwnHome home;
        // A plain file now holds the name of the pictures folder, so no folder can be created
        // there. Unlike permission bits, this also stops a user with full rights.
        QFile blocker(home.pictures());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ShareScreen screen;
        screen.model->setDiagnosisRecord(shareRecord());
        QSignalSpy status(screen.model.get(), &ResultViewModel::shareStatusChanged);
        screen.model->share();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.model->sharing(), 20000);
        QCOMPARE(screen.model->shareStatus(),
                 u"No se pudo guardar la imagen en Imágenes; está copiada para pegarla en un mensaje."_s);
        QCOMPARE(screen.services.clipboard.images.size(), 1);
        QCOMPARE(screen.services.clipboard.images.first().image.width(), ShareCard::width);
        // The failed save must leave what was there alone: the blocking file is still a file.
        QVERIFY(QFileInfo(home.pictures()).isFile());
    }

    // With the worker pool's only thread held, the card cannot be drawn until it is let go:
    // share() hands the work to the pool and the GUI thread stays free meanwhile.
    void cardIsDrawnOffTheGuiThread()
    {
        OwnHome home;
        ShareScreen screen;
        // The header's own decode goes first, so the pool is held for the card alone.
        screen.model->setDiagnosisRecord(shareRecord());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.model->headerImage().isNull(), 20000);

        HeldWorkerPool pool;
        QVERIFY(pool.waitUntilHeld());

        QSignalSpy status(screen.model.get(), &ResultViewModel::shareStatusChanged);
        screen.model->share();
        // qWait() keeps the event loop running, so a card drawn without the held thread would have
        // had time to finish and report. Only the signal from the start of the share may have
        // arrived.
        QTest::qWait(300);
        QCOMPARE(status.size(), 1);
        QVERIFY(screen.model->sharing());
        QVERIFY(screen.services.clipboard.images.isEmpty());

        pool.release();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.model->sharing(), 20000);
        QCOMPARE(screen.model->shareStatus(), u"Guardado en Imágenes y copiado"_s);
        QCOMPARE(screen.services.clipboard.images.size(), 1);
    }

    void shareOutlivesTheScreen()
    {
        OwnHome home;
        ShareScreen screen;
        screen.model->setDiagnosisRecord(shareRecord());
        screen.model->share();
        // The model goes while its share is still under way. The clipboard belongs to the
        // fixture's services, so it can still be read, and both the copy and the file must arrive
        // without the model.
        screen.model.reset();
        QTRY_COMPARE(screen.services.clipboard.images.size(), 1);
        QTRY_COMPARE(QDir(home.pictures()).entryList(QDir::Files).size(), 1);
    }
};

// Provides main() with a GUI application, which drawing text needs. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestShareCard)
#include "tst_sharecard.moc"
