/*
 * Drives the permission prompt as a user would: the QML item is loaded over a real permissions
 * object backed by an in-memory store, placed in a shown window and clicked with synthetic mouse
 * events. Requests go in through the permissions object, and the tests read the result from the
 * prompt's texts and visibility and from the recorded statuses. Qt Test runs init and cleanup
 * around each data row, so no row inherits an earlier answer.
 */
#include "desktoppermissions.h"
#include "memorysettingsstore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Resource = Permissions::Resource;
using Status = Permissions::Status;

class TestPermissionPrompt : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tapAnswersTheRequest_data();
    void tapAnswersTheRequest();
    void queuedRequestsShowOneAfterAnother();

private:
    QQuickItem *child(const char *objectName) const;
    void tap(const char *objectName);

    MemorySettingsStore *m_store = nullptr;
    DesktopPermissions *m_permissions = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    // Not owned here: the window is its QObject parent, so the pointer is stale once m_window is
    // reset.
    QQuickItem *m_prompt = nullptr;
};

void TestPermissionPrompt::init()
{
    m_store = new MemorySettingsStore;
    m_permissions = new DesktopPermissions(*m_store);
    m_engine = std::make_unique<QQmlEngine>();
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(390, 844);

    // From the app's own module, as the window has it.
    QQmlComponent component(m_engine.get());
    component.setData("import Brotela\nPermissionPrompt {}\n", QUrl(QStringLiteral("qrc:/permissionprompt.qml")));
    QObject *object = component.createWithInitialProperties({{QStringLiteral("permissions"), QVariant::fromValue<QObject *>(m_permissions)}});
    QVERIFY2(object, qPrintable(component.errorString()));
    m_prompt = qobject_cast<QQuickItem *>(object);
    QVERIFY(m_prompt);
    // Two parents for two jobs: the QObject parent owns and deletes the prompt, the parent item
    // puts it in the scene, without which it is neither drawn nor clickable.
    m_prompt->setParent(m_window.get());
    m_prompt->setParentItem(m_window->contentItem());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestPermissionPrompt::cleanup()
{
    // The prompt goes first, with the window, while its engine and the permissions object it was
    // given still exist. The store goes last because the permissions object was built on a
    // reference to it.
    m_window.reset();
    m_engine.reset();
    delete m_permissions;
    delete m_store;
}

QQuickItem *TestPermissionPrompt::child(const char *objectName) const
{
    // Searches the whole QObject subtree; null when no item has that name.
    return m_prompt->findChild<QQuickItem *>(QString::fromLatin1(objectName));
}

void TestPermissionPrompt::tap(const char *objectName)
{
    QQuickItem *button = child(objectName);
    QVERIFY(button);
    QVERIFY(button->isVisible());
    // A button 120 by 44 is hit at its own (60, 22), translated to the scene coordinates the
    // window expects.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestPermissionPrompt::tapAnswersTheRequest_data()
{
    QTest::addColumn<Resource>("resource");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<Status>("expected");

    QTest::newRow("location allowed") << Resource::Location << QByteArray("allowButton") << Status::AuthorizedWhenInUse;
    QTest::newRow("location refused") << Resource::Location << QByteArray("denyButton") << Status::Denied;
    QTest::newRow("camera allowed") << Resource::Camera << QByteArray("allowButton") << Status::AuthorizedWhenInUse;
    QTest::newRow("microphone refused") << Resource::Microphone << QByteArray("denyButton") << Status::Denied;
}

void TestPermissionPrompt::tapAnswersTheRequest()
{
    QFETCH(Resource, resource);
    QFETCH(QByteArray, button);
    QFETCH(Status, expected);

    QVERIFY(!m_prompt->isVisible());
    // Listening starts before the request, so the count of 1 below also rules out an answer given
    // before the tap.
    QSignalSpy answered(m_permissions, &Permissions::answered);
    m_permissions->request(resource);
    QTRY_VERIFY(m_prompt->isVisible());
    QCOMPARE(child("permissionTitle")->property("text").toString(), m_permissions->promptTitle());
    QCOMPARE(child("permissionMessage")->property("text").toString(), m_permissions->promptMessage());

    // The dialog sits inside the window, whatever the length of its texts.
    QQuickItem *alert = child("permissionAlert");
    const QRectF alertRect = alert->mapRectToScene(QRectF(0, 0, alert->width(), alert->height()));
    QVERIFY(QRectF(0, 0, m_window->width(), m_window->height()).contains(alertRect));
    // Containment alone would accept an alert collapsed to, say, 20 pixels high.
    QVERIFY(alert->height() > 100);

    tap(button.constData());
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(1).value<Status>(), expected);
    QCOMPARE(m_permissions->status(resource), expected);
    QTRY_VERIFY(!m_prompt->isVisible());
}

void TestPermissionPrompt::queuedRequestsShowOneAfterAnother()
{
    m_permissions->request(Resource::SpeechRecognition);
    m_permissions->request(Resource::Microphone);
    QTRY_VERIFY(m_prompt->isVisible());
    QCOMPARE(child("permissionTitle")->property("text").toString(), QStringLiteral("«Brotela» quiere usar el reconocimiento de voz"));

    tap("allowButton");
    // Read without waiting: the second request must already have replaced the first when the tap
    // returns.
    QCOMPARE(child("permissionTitle")->property("text").toString(), QStringLiteral("«Brotela» quiere acceder al micrófono"));
    QVERIFY(m_prompt->isVisible());
    tap("denyButton");
    QTRY_VERIFY(!m_prompt->isVisible());
    QCOMPARE(m_permissions->status(Resource::SpeechRecognition), Status::AuthorizedWhenInUse);
    QCOMPARE(m_permissions->status(Resource::Microphone), Status::Denied);
}

// Showing a window needs a GUI application object, which this macro creates.
QTEST_MAIN(TestPermissionPrompt)
#include "tst_permissionprompt.moc"
