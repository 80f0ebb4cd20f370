// What the platform does with a push: the badge from the payload, the alert text (a text or an
// alert's body), the app's delegate in every state, the desktop's notification list (over a
// private D-Bus with a notification service of the test's own) only while the app is not active,
// and the installation's device token.
#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ApplicationState.h"
#include "platform/services/DesktopNotifications.h"
#include "platform/services/RemoteNotifications.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHome.h"
#include "tests/support/UnreadableFile.h"
#include "tests/support/Wait.h"

// The desktop's notification service, as a test double on the bus: it records each call.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
  struct Call {
    QString appName, icon, summary, body;
    uint replacesId = 0;
    QStringList actions;
    int timeout = 0;
  };

  [[nodiscard]] std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

public slots:
  uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int timeout) {
    std::lock_guard lock(mutex_);
    calls_.push_back(Call{appName, icon, summary, body, replacesId, actions, timeout});
    return uint(calls_.size()) + 100;
  }

private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

namespace {

// The app's delegate, as a test double.
class Delegate : public kit::RemoteNotificationsDelegate {
public:
  void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token) override { tokens.push_back(token); }
  void didReceiveRemoteNotification(const QVariantMap& payload, FetchCompletion completion) override {
    payloads.push_back(payload);
    ASSERT_TRUE(completion);
    completion(0);
  }
  std::vector<QByteArray> tokens;
  std::vector<QVariantMap> payloads;
};

class RemoteNotificationsTest : public ::testing::Test {
protected:
  void SetUp() override {
    notifications().resetForTesting();
    notifications().setDelegate(&delegate);
    kit::DesktopNotifications::shared().clearHistory();
  }
  void TearDown() override {
    kit::ApplicationState::shared().setActive(true);
    kit::DesktopNotifications::shared().waitUntilSent();
    kit::DesktopNotifications::shared().setBusAddressForTesting(QString());
    kit::DesktopNotifications::shared().clearHistory();
    notifications().resetForTesting();
    kit::RunLoop::main().discardPending();
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
    if (serviceThread_.isRunning()) {
      serviceThread_.quit();
      serviceThread_.wait();
    }
    service_.reset();
    if (bus_.state() != QProcess::NotRunning) {
      bus_.kill();
      bus_.waitForFinished();
    }
  }

  static kit::RemoteNotifications& notifications() { return kit::RemoteNotifications::shared(); }
  // Registered for pushes, as the app is when the user allows them (the token it brings is set aside).
  void registerForPushes() {
    notifications().registerForRemoteNotifications();
    kit::RunLoop::main().runUntilIdle();
    delegate.tokens.clear();
  }

  // A private session bus; its address.
  QString startBus() {
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    EXPECT_TRUE(bus_.waitForStarted(flowtest::kProcessWaitMs))
        << "dbus-daemon is needed (scripts/install-deps.sh installs it)";
    QByteArray line;
    while (!line.contains('\n') && bus_.waitForReadyRead(flowtest::kProcessWaitMs))
      line += bus_.readAllStandardOutput();
    return QString::fromUtf8(line).trimmed();
  }

  // Puts the test's notification service on the bus, on a thread of its own (calls block).
  void startService(const QString& address) {
    service_ = std::make_unique<FakeNotificationService>();
    service_->moveToThread(&serviceThread_);
    serviceThread_.start();
    static int made = 0;
    connectionName_ = QStringLiteral("fake-notifications-%1").arg(++made);
    QDBusConnection connection = QDBusConnection::connectToBus(address, connectionName_);
    ASSERT_TRUE(connection.isConnected());
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), service_.get(),
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }

  static QVariantMap push(const QVariant& alert, const QVariant& badge = QVariant()) {
    QVariantMap aps;
    if (alert.isValid()) aps.insert(QStringLiteral("alert"), alert);
    if (badge.isValid()) aps.insert(QStringLiteral("badge"), badge);
    return QVariantMap{{QStringLiteral("aps"), aps}};
  }

  flowtest::TestHome home_;
  Delegate delegate;
  QProcess bus_;
  QThread serviceThread_;
  QString connectionName_;
  std::unique_ptr<FakeNotificationService> service_;
};

TEST_F(RemoteNotificationsTest, TheBadgeAndTheAlertTextComeFromThePayload) {
  registerForPushes();
  struct Case {
    const char* name;
    QVariantMap payload;
    long badge;  // after the push, starting from 4
    QString alert;
    std::optional<long> number;  // the payload's badge number, as the app reads it
  };
  const Case cases[] = {
      {"text and badge", push(QStringLiteral("流量到账"), 2), 2, QStringLiteral("流量到账"), 2},
      {"badge 0 clears", push(QStringLiteral("a"), 0), 0, QStringLiteral("a"), 0},
      {"no badge keeps it", push(QStringLiteral("b")), 4, QStringLiteral("b"), std::nullopt},
      {"a badge as text is not a number", push(QStringLiteral("c"), QStringLiteral("9")), 4, QStringLiteral("c"),
       std::nullopt},
      {"a negative badge counts as 0", push(QStringLiteral("d"), -3), 0, QStringLiteral("d"), 0},
      {"an alert dictionary shows its body",
       push(QVariantMap{{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("body"), QStringLiteral("B")}}),
       4, QStringLiteral("B"), std::nullopt},
      {"an alert dictionary without body shows its title",
       push(QVariantMap{{QStringLiteral("title"), QStringLiteral("T")}}), 4, QStringLiteral("T"), std::nullopt},
      {"an empty body gives way to the title",
       push(QVariantMap{{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("body"), QString()}}), 4,
       QStringLiteral("T"), std::nullopt},
      {"parts that are not text", push(QVariantMap{{QStringLiteral("title"), 7}, {QStringLiteral("body"), 8}}), 4,
       QString(), std::nullopt},
      {"an alert that is a number", push(12), 4, QString(), std::nullopt},
      {"no aps at all", QVariantMap{{QStringLiteral("msgId"), 3}}, 4, QString(), std::nullopt},
      {"aps that is not a dictionary", QVariantMap{{QStringLiteral("aps"), QStringLiteral("x")}}, 4, QString(),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notifications().setApplicationIconBadgeNumber(4);
    delegate.payloads.clear();
    notifications().receiveRemoteNotification(c.payload);
    EXPECT_EQ(notifications().applicationIconBadgeNumber(), c.badge);
    EXPECT_EQ(kit::RemoteNotifications::badgeNumber(c.payload), c.number);
    EXPECT_EQ(kit::RemoteNotifications::alertText(c.payload), c.alert);
    // Every payload reaches the app as it is.
    ASSERT_EQ(delegate.payloads.size(), 1u);
    EXPECT_EQ(delegate.payloads[0], c.payload);
  }
  // Set below 0 by the app itself, the icon's number counts as 0 as well.
  notifications().setApplicationIconBadgeNumber(-2);
  EXPECT_EQ(notifications().applicationIconBadgeNumber(), 0);
}

TEST_F(RemoteNotificationsTest, OnlyAPushWhileTheAppIsNotActiveGoesToTheDesktopList) {
  registerForPushes();
  const QString address = startBus();
  ASSERT_FALSE(address.isEmpty());
  startService(address);
  kit::DesktopNotifications::shared().setBusAddressForTesting(address);

  // In front: the app shows it itself.
  kit::ApplicationState::shared().setActive(true);
  notifications().receiveRemoteNotification(push(QStringLiteral("在前台")));
  // Behind another window: the desktop shows it as well; a push without text shows nothing.
  kit::ApplicationState::shared().setActive(false);
  notifications().receiveRemoteNotification(push(QStringLiteral("您有一条新消息"), 1));
  notifications().receiveRemoteNotification(push(QVariant(), 5));
  notifications().receiveRemoteNotification(push(QVariantMap{{QStringLiteral("title"), QStringLiteral("流量提醒")},
                                                             {QStringLiteral("body"), QStringLiteral("剩余不足10%")}}));
  // Markup in a push's text reaches the service as text: no link, no picture from a file.
  const QString markup =
      QStringLiteral("<a href=\"file:///etc/passwd\">点此</a> & <img src=\"file:///home/u/.ssh/id_rsa\"/> &amp;");
  notifications().receiveRemoteNotification(
      push(QVariantMap{{QStringLiteral("title"), QStringLiteral("<b>标题</b>")}, {QStringLiteral("body"), markup}}));
  // A title without a body is the text, said once.
  notifications().receiveRemoteNotification(push(QVariantMap{{QStringLiteral("title"), QStringLiteral("只有标题")}}));
  kit::DesktopNotifications::shared().waitUntilSent();

  const auto calls = service_->calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].summary, calls[3].appName);
  EXPECT_EQ(calls[3].body, QStringLiteral("只有标题"));
  EXPECT_EQ(calls[2].body, QStringLiteral("&lt;a href=\"file:///etc/passwd\"&gt;点此&lt;/a&gt; &amp; "
                                          "&lt;img src=\"file:///home/u/.ssh/id_rsa\"/&gt; &amp;amp;"));
  EXPECT_EQ(calls[2].summary, QStringLiteral("<b>标题</b>"));
  EXPECT_EQ(calls[0].body, QStringLiteral("您有一条新消息"));
  // Without a title the app's name heads it.
  EXPECT_EQ(calls[0].summary, calls[0].appName);
  EXPECT_FALSE(calls[0].appName.isEmpty());
  EXPECT_EQ(calls[0].replacesId, 0u);
  EXPECT_EQ(calls[0].timeout, -1);
  EXPECT_TRUE(calls[0].actions.isEmpty());
  EXPECT_EQ(calls[1].summary, QStringLiteral("流量提醒"));
  EXPECT_EQ(calls[1].body, QStringLiteral("剩余不足10%"));
  // The delegate heard all six, in every state.
  EXPECT_EQ(delegate.payloads.size(), 6u);
  const auto history = kit::DesktopNotifications::shared().history();
  ASSERT_EQ(history.size(), 4u);
  EXPECT_EQ(history[0].id, 101u);
  EXPECT_TRUE(history[0].error.isEmpty());
}

TEST_F(RemoteNotificationsTest, WithoutANotificationServiceThePushStillReachesTheApp) {
  registerForPushes();
  const QString address = startBus();
  ASSERT_FALSE(address.isEmpty());
  kit::DesktopNotifications::shared().setBusAddressForTesting(address);
  flowtest::LogCapture log;
  kit::ApplicationState::shared().setActive(false);
  notifications().receiveRemoteNotification(push(QStringLiteral("无人接收"), 2));
  kit::DesktopNotifications::shared().waitUntilSent();
  EXPECT_EQ(delegate.payloads.size(), 1u);
  EXPECT_EQ(notifications().applicationIconBadgeNumber(), 2);
  const auto history = kit::DesktopNotifications::shared().history();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].id, 0u);
  EXPECT_FALSE(history[0].error.isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("desktop notification not shown")));
}

// An app that is not registered for pushes (never, or no longer) gets none: no badge, nothing
// on the desktop's list, nothing for the delegate.
TEST_F(RemoteNotificationsTest, WithoutARegistrationAPushChangesNothing) {
  const QString address = startBus();
  ASSERT_FALSE(address.isEmpty());
  startService(address);
  kit::DesktopNotifications::shared().setBusAddressForTesting(address);
  kit::ApplicationState::shared().setActive(false);
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "never registered" : "unregistered");
    if (!before) {
      registerForPushes();
      notifications().unregisterForRemoteNotifications();
    }
    notifications().receiveRemoteNotification(push(QStringLiteral("不该出现"), 3));
    kit::DesktopNotifications::shared().waitUntilSent();
    EXPECT_EQ(notifications().applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(delegate.payloads.empty());
    EXPECT_TRUE(service_->calls().empty());
  }
}

TEST_F(RemoteNotificationsTest, RegisteringHandsTheInstallationsTokenToTheDelegateLater) {
  notifications().registerForRemoteNotifications();
  // Later, on the main queue, as the platform answers a registration.
  EXPECT_TRUE(delegate.tokens.empty());
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate.tokens.size(), 1u);
  EXPECT_EQ(delegate.tokens[0].size(), 32);
  EXPECT_EQ(notifications().deviceToken(), delegate.tokens[0]);
  // An unregistration before the answer: no token.
  notifications().registerForRemoteNotifications();
  notifications().unregisterForRemoteNotifications();
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate.tokens.size(), 1u);
  // Without a delegate nothing is told, and nothing breaks.
  notifications().setDelegate(nullptr);
  notifications().registerForRemoteNotifications();
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate.tokens.size(), 1u);
}

// The token names this installation to the push service: a read error must not make a new one (a
// new binding for nothing); only a damaged file does, and it is kept aside.
TEST_F(RemoteNotificationsTest, TheTokenOutlivesAReadErrorAndOnlyADamagedOneIsMadeAnew) {
  flowtest::TestHome home;
  const QString path = QDir(kit::Paths::preferences()).filePath(QStringLiteral("remote-notifications.token"));
  const QByteArray first = notifications().deviceToken();
  ASSERT_EQ(first.size(), 32);
  {
    flowtest::UnreadableFile file(path);
    EXPECT_TRUE(notifications().deviceToken().isEmpty());
    EXPECT_TRUE(file.leftAlone());
    EXPECT_TRUE(file.setAside().isEmpty());
    file.readableAgain();
    EXPECT_EQ(notifications().deviceToken(), first);
  }
  for (const QByteArray& damage : {QByteArray("short"), QByteArray(33, 'x'), QByteArray()}) {
    SCOPED_TRACE(damage.size());
    {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(damage);
    }
    const QByteArray made = notifications().deviceToken();
    EXPECT_EQ(made.size(), 32);
    EXPECT_NE(made, first);
    EXPECT_EQ(notifications().deviceToken(), made) << "kept for the next launch";
    const QStringList aside = QDir(kit::Paths::preferences()).entryList({"remote-notifications.token.unreadable-*"});
    ASSERT_FALSE(aside.isEmpty());
    for (const QString& name : aside) QFile::remove(QDir(kit::Paths::preferences()).filePath(name));
  }
}

}  // namespace

#include "remote_notifications_test.moc"
