// The photo picker's logic over real folders on disk: which files it lists and in what order,
// folders that are gone or cannot be read, going from folder to folder, where it starts, and
// what a tap or "Cancelar" hands on.

#include "photofolder.h"
#include "photopickerviewmodel.h"
#include "testjpeg.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <unistd.h>

namespace {

const QDateTime baseTime = QDateTime(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());

// Writes bytes to folder/name and dates the file daysAgo days before baseTime.
void writeFile(const QString &folder, const QString &name, const QByteArray &bytes, int daysAgo)
{
    QFile file(QDir(folder).filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    QCOMPARE(file.write(bytes), bytes.size());
    // Written out first: the closing write would date the file now.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(baseTime.addDays(-daysAgo), QFileDevice::FileModificationTime));
}

QByteArray smallJpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(60, 140, 70));
    return encodeJpeg(image);
}

QStringList listedNames(PhotoPickerViewModel &picker)
{
    QStringList names;
    PhotoListModel *photos = picker.photos();
    for (int row = 0; row < photos->rowCount(); ++row)
        names.append(photos->data(photos->index(row), PhotoListModel::NameRole).toString());
    return names;
}

// Opens the picker on folder and waits until it has been read.
void openOn(PhotoPickerViewModel &picker, const QString &folder)
{
    picker.setFolder(QUrl::fromLocalFile(folder));
    if (!picker.isOpen())
        picker.present();
    QTRY_VERIFY(!picker.loading());
}

QStringList placeTitles(const PhotoPickerViewModel &picker, const QString &kind)
{
    QStringList titles;
    for (const QVariant &place : picker.places()) {
        const QVariantMap map = place.toMap();
        if (map.value(QStringLiteral("kind")).toString() == kind)
            titles.append(map.value(QStringLiteral("title")).toString());
    }
    return titles;
}

} // namespace

class TestPhotoPickerViewModel : public QObject
{
    Q_OBJECT

private slots:
    void listsPhotosNewestFirst_data();
    void listsPhotosNewestFirst();
    void folderThatCannotBeRead_data();
    void folderThatCannotBeRead();
    void folderThatVanishesBetweenOpenings();
    void changingFolderShowsOnlyTheLast();
    void placesAroundTheFolder();
    void startsOnPicturesElseHome_data();
    void startsOnPicturesElseHome();
    void pickAndCancel();
};

void TestPhotoPickerViewModel::listsPhotosNewestFirst_data()
{
    // Each file: name, then how many days old it is; "txt:" marks a file that is no photo by
    // name whatever its bytes.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("newest first") << QStringList{"a.jpg:3", "b.png:1", "c.jpeg:2"}
                                  << QStringList{"b.png", "c.jpeg", "a.jpg"};
    QTest::newRow("same day by name") << QStringList{"z.jpg:1", "m.jpg:1", "A.jpg:1", "new.jpg:0"}
                                      << QStringList{"new.jpg", "A.jpg", "m.jpg", "z.jpg"};
    QTest::newRow("upper-case suffixes") << QStringList{"IMG_0001.JPG:2", "IMG_0002.JPEG:1", "Scan.PNG:3"}
                                         << QStringList{"IMG_0002.JPEG", "IMG_0001.JPG", "Scan.PNG"};
    QTest::newRow("only photos") << QStringList{"leaf.jpg:1", "notes.txt:0", "clip.mp4:0", "phone.heic:0",
                                                "icon.ico:0", "page.pdf:0", "noext:0", ".hidden.jpg:0"}
                                 << QStringList{"leaf.jpg"};
    QTest::newRow("empty folder") << QStringList{} << QStringList{};
    QTest::newRow("nothing but other files") << QStringList{"readme.txt:0", "song.mp3:1"} << QStringList{};
}

void TestPhotoPickerViewModel::listsPhotosNewestFirst()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A folder named like a photo is a place to go, never a thumbnail.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("album.jpg")));
    for (const QString &file : files) {
        const QStringList parts = file.split(u':');
        // Photos carry real JPEG bytes; the others carry them too, so that only the name decides.
        writeFile(folder.path(), parts[0], smallJpeg(), parts[1].toInt());
    }

    PhotoPickerViewModel picker;
    QAbstractItemModelTester tester(picker.photos(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    openOn(picker, folder.path());

    QCOMPARE(listedNames(picker), listed);
    QCOMPARE(picker.photos()->property("count").toInt(), listed.size());
    QCOMPARE(picker.emptyText(), listed.isEmpty() ? PhotoPickerViewModel::emptyFolderText : QString());
    QVERIFY(placeTitles(picker, QStringLiteral("subfolder")).contains(QStringLiteral("album.jpg")));
    if (!listed.isEmpty()) {
        const QModelIndex first = picker.photos()->index(0);
        QCOMPARE(picker.photos()->data(first, PhotoListModel::UrlRole).toUrl(),
                 QUrl::fromLocalFile(QDir(folder.path()).filePath(listed.first())));
        QVERIFY(picker.photos()->data(first, PhotoListModel::AccessibleNameRole).toString().startsWith(u"Foto del "));
    }
}

void TestPhotoPickerViewModel::folderThatCannotBeRead_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("gone") << "gone";
    QTest::newRow("a file, not a folder") << "file";
    QTest::newRow("no permission") << "locked";
}

void TestPhotoPickerViewModel::folderThatCannotBeRead()
{
    QFETCH(QString, what);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString target = QDir(root.path()).filePath(QStringLiteral("photos"));
    if (what == u"file") {
        writeFile(root.path(), QStringLiteral("photos"), smallJpeg(), 0);
    } else if (what == u"locked") {
        if (::geteuid() == 0)
            QSKIP("permissions do not stop the superuser from reading a folder");
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("photos")));
        writeFile(target, QStringLiteral("leaf.jpg"), smallJpeg(), 0);
        QVERIFY(QFile::setPermissions(target, QFileDevice::Permissions()));
    }

    PhotoPickerViewModel picker;
    openOn(picker, target);
    if (what == u"locked")
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(picker.photos()->rowCount(), 0);
    QCOMPARE(picker.emptyText(), PhotoPickerViewModel::unreadableFolderText);
    // The way out stays: up to the folder that is still there, and the usual places.
    QCOMPARE(placeTitles(picker, QStringLiteral("parent")), QStringList{QFileInfo(root.path()).fileName()});
    QVERIFY(!placeTitles(picker, QStringLiteral("home")).isEmpty());
}

void TestPhotoPickerViewModel::folderThatVanishesBetweenOpenings()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString card = QDir(root.path()).filePath(QStringLiteral("card/DCIM"));
    QVERIFY(QDir().mkpath(card));
    writeFile(card, QStringLiteral("leaf.jpg"), smallJpeg(), 0);

    PhotoPickerViewModel picker;
    openOn(picker, card);
    QCOMPARE(listedNames(picker), QStringList{"leaf.jpg"});
    picker.cancel();

    // The card was taken out while the sheet was closed.
    QVERIFY(QDir(QDir(root.path()).filePath(QStringLiteral("card"))).removeRecursively());
    picker.present();
    QTRY_VERIFY(!picker.loading());
    QCOMPARE(picker.photos()->rowCount(), 0);
    QCOMPARE(picker.emptyText(), PhotoPickerViewModel::unreadableFolderText);
    // Up goes to what is left, past the card's missing root.
    QCOMPARE(placeTitles(picker, QStringLiteral("parent")), QStringList{QFileInfo(root.path()).fileName()});
}

void TestPhotoPickerViewModel::changingFolderShowsOnlyTheLast()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        QVERIFY(dir.mkdir(name));
        writeFile(dir.filePath(name), name + QStringLiteral("1.jpg"), smallJpeg(), 1);
        writeFile(dir.filePath(name), name + QStringLiteral("2.jpg"), smallJpeg(), 2);
    }

    PhotoPickerViewModel picker;
    openOn(picker, dir.filePath(QStringLiteral("a")));
    QCOMPARE(listedNames(picker), (QStringList{"a1.jpg", "a2.jpg"}));

    // The grid of the folder left behind goes at once (the new one may be read by then already),
    // and no "no photos" shows while the new one is read.
    QSignalSpy folderChanged(&picker, &PhotoPickerViewModel::folderChanged);
    picker.setFolder(QUrl::fromLocalFile(dir.filePath(QStringLiteral("b"))));
    QVERIFY(listedNames(picker).isEmpty() || listedNames(picker) == (QStringList{"b1.jpg", "b2.jpg"}));
    QCOMPARE(picker.emptyText(), QString());
    // A second change before the first folder is read: only the last one fills the grid.
    picker.setFolder(QUrl::fromLocalFile(dir.filePath(QStringLiteral("c"))));
    QTRY_VERIFY(!picker.loading());
    QCOMPARE(listedNames(picker), (QStringList{"c1.jpg", "c2.jpg"}));
    QCOMPARE(folderChanged.count(), 2);
    QCOMPARE(picker.folderName(), QStringLiteral("c"));
    // The reading of b, finished late, does not come back over it.
    QTest::qWait(50);
    QCOMPARE(listedNames(picker), (QStringList{"c1.jpg", "c2.jpg"}));

    // The same folder again is no change; something that is no local folder is refused.
    picker.setFolder(QUrl::fromLocalFile(dir.filePath(QStringLiteral("c/"))));
    picker.setFolder(QUrl(QStringLiteral("https://example.org/photos")));
    picker.setFolder(QUrl(QStringLiteral("relative/path")));
    QCOMPARE(folderChanged.count(), 2);
    QVERIFY(!picker.loading());

    // While closed, a change is kept for the next opening and read only then.
    picker.cancel();
    picker.setFolder(QUrl::fromLocalFile(dir.filePath(QStringLiteral("a"))));
    QVERIFY(!picker.loading());
    picker.present();
    QTRY_VERIFY(!picker.loading());
    QCOMPARE(listedNames(picker), (QStringList{"a1.jpg", "a2.jpg"}));
}

void TestPhotoPickerViewModel::placesAroundTheFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    const QString here = dir.filePath(QStringLiteral("finca"));
    QVERIFY(dir.mkpath(QStringLiteral("finca/DCIM")));
    QVERIFY(dir.mkpath(QStringLiteral("finca/Otras")));
    QVERIFY(dir.mkpath(QStringLiteral("finca/.cache")));
    writeFile(dir.filePath(QStringLiteral("finca/DCIM")), QStringLiteral("cacao.jpg"), smallJpeg(), 0);

    PhotoPickerViewModel picker;
    openOn(picker, here);
    QCOMPARE(placeTitles(picker, QStringLiteral("subfolder")), (QStringList{"DCIM", "Otras"}));
    QCOMPARE(placeTitles(picker, QStringLiteral("parent")), QStringList{QFileInfo(root.path()).fileName()});
    QCOMPARE(placeTitles(picker, QStringLiteral("home")), QStringList{"Carpeta personal"});
    // Every place names itself for a screen reader, and none is the folder shown.
    QSet<QUrl> urls;
    for (const QVariant &place : picker.places()) {
        const QVariantMap map = place.toMap();
        QVERIFY(!map.value(QStringLiteral("accessibleName")).toString().isEmpty());
        QVERIFY(map.value(QStringLiteral("url")).toUrl() != picker.folder());
        urls.insert(map.value(QStringLiteral("url")).toUrl());
    }
    QCOMPARE(urls.size(), picker.places().size());

    // Going into a subfolder lists its photos, and its places lead back up.
    QVariantMap dcim;
    for (const QVariant &place : picker.places()) {
        if (place.toMap().value(QStringLiteral("title")).toString() == u"DCIM")
            dcim = place.toMap();
    }
    openOn(picker, dcim.value(QStringLiteral("url")).toUrl().toLocalFile());
    QCOMPARE(listedNames(picker), QStringList{"cacao.jpg"});
    QCOMPARE(placeTitles(picker, QStringLiteral("parent")), QStringList{"finca"});
    QCOMPARE(placeTitles(picker, QStringLiteral("subfolder")), QStringList{});

    // The root of the file system has no way up.
    openOn(picker, QDir::rootPath());
    QCOMPARE(placeTitles(picker, QStringLiteral("parent")), QStringList{});
}

void TestPhotoPickerViewModel::startsOnPicturesElseHome_data()
{
    QTest::addColumn<bool>("picturesExists");
    QTest::newRow("pictures folder") << true;
    QTest::newRow("no pictures folder") << false;
}

void TestPhotoPickerViewModel::startsOnPicturesElseHome()
{
    QFETCH(bool, picturesExists);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Without a user-dirs file the desktop's pictures folder is ~/Pictures.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral(".config"))));
    const QString pictures = QDir(home.path()).filePath(QStringLiteral("Pictures"));
    if (picturesExists) {
        QVERIFY(QDir().mkpath(pictures));
        writeFile(pictures, QStringLiteral("leaf.jpg"), smallJpeg(), 0);
    }

    PhotoPickerViewModel picker;
    const QUrl folder = picker.folder();
    picker.present();
    QTRY_VERIFY(!picker.loading());
    const QStringList names = listedNames(picker);
    const QString folderName = picker.folderName();
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    QCOMPARE(folder, QUrl::fromLocalFile(picturesExists ? pictures : home.path()));
    QCOMPARE(names, picturesExists ? QStringList{"leaf.jpg"} : QStringList{});
    QCOMPARE(folderName, picturesExists ? QStringLiteral("Imágenes") : QStringLiteral("Carpeta personal"));
}

void TestPhotoPickerViewModel::pickAndCancel()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeFile(folder.path(), QStringLiteral("leaf.jpg"), smallJpeg(), 0);
    const QUrl leaf = QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("leaf.jpg")));

    PhotoPickerViewModel picker;
    QSignalSpy picked(&picker, &PhotoPickerViewModel::picked);
    QSignalSpy opened(&picker, &PhotoPickerViewModel::openChanged);

    // A tap with the sheet down is a late one: nothing goes on.
    picker.pick(leaf);
    QCOMPARE(picked.count(), 0);

    openOn(picker, folder.path());
    QVERIFY(picker.isOpen());
    picker.cancel();
    QVERIFY(!picker.isOpen());
    QCOMPARE(picked.count(), 0);

    picker.present();
    picker.pick(QUrl(QStringLiteral("https://example.org/leaf.jpg")));
    QVERIFY(picker.isOpen());
    picker.pick(leaf);
    QVERIFY(!picker.isOpen());
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.first().first().toUrl(), leaf);
    QCOMPARE(opened.count(), 4);
}

QTEST_GUILESS_MAIN(TestPhotoPickerViewModel)

#include "tst_photopickerviewmodel.moc"
