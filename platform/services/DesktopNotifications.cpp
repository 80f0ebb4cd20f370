/*
 * Sends desktop notifications over D-Bus to the freedesktop notification service. notify builds
 * the message on the caller's thread and queues the blocking call on a serial queue. Every
 * attempt, sent or failed, is recorded in a bounded history. waitUntilSent waits for everything
 * queued so far, and a test bus address gives each send its own private connection.
 */
#include "platform/services/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/host/Application.h"

namespace kit {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Escapes only &, < and >, so "a<b & c" goes out as "a&lt;b &amp; c"; quotes are left as they are.
QString escapedBody(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'&') {
      out += QStringLiteral("&amp;");
    } else if (c == u'<') {
      out += QStringLiteral("&lt;");
    } else if (c == u'>') {
      out += QStringLiteral("&gt;");
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

DesktopNotifications& DesktopNotifications::shared() {
  static NoDestructor<DesktopNotifications> notifications(Key{});  // its queue outlives the toolkit
  return *notifications;
}

DesktopNotifications::DesktopNotifications(Key) : queue_(makeSerialQueue()) {}

void DesktopNotifications::setBusAddressForTesting(const QString& address) {
  std::lock_guard lock(mutex_);
  busAddress_ = address;
}

void DesktopNotifications::notify(const QString& summary, const QString& body) {
  Sent sent;
  sent.appName = Application::displayName();
  if (sent.appName.isEmpty()) sent.appName = QStringLiteral("flowapp");
  // The summary is the notification's title line: the app's name when the push has no title.
  sent.summary = summary.isEmpty() ? sent.appName : summary;
  // Services that speak the body markup would show links and load "file:" pictures from a push's
  // text: the body goes out as text, its markup characters escaped. (The summary is never markup.)
  sent.body = escapedBody(body);
  QString address;
  {
    // The address is read now, so a send uses the bus it was queued for even if the test address
    // changes before it runs.
    std::lock_guard lock(mutex_);
    address = busAddress_;
  }
  // The block captures this; the instance from shared() is never destroyed, so it is still there
  // when the block runs.
  queue_->async([this, sent = std::move(sent), address] { send(sent, address); });
}

void DesktopNotifications::send(Sent sent, const QString& busAddress) {
  QString name;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!busAddress.isEmpty()) {
    {
      std::lock_guard lock(mutex_);
      // Each test send gets a new connection name, because Qt returns an existing connection for a
      // name it already knows.
      name = QStringLiteral("flow-desktop-notifications-%1").arg(++connections_);
    }
    bus = QDBusConnection::connectToBus(busAddress, name);
  }
  if (!bus.isConnected()) {
    sent.error = QStringLiteral("no session bus");
  } else {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's).
    call << sent.appName << uint(0) << QString() << sent.summary << sent.body << QStringList() << QVariantMap()
         << int(-1);
    // Blocks this queue for up to kTimeoutMilliseconds, so a slow server delays later
    // notifications but not the caller.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      // The reply's first argument is the id the server gave the notification.
      sent.id = reply.arguments().constFirst().toUInt();
    } else {
      sent.error = reply.errorMessage().isEmpty() ? QStringLiteral("no answer") : reply.errorMessage();
    }
  }
  if (!name.isEmpty()) QDBusConnection::disconnectFromBus(name);
  if (!sent.error.isEmpty()) log(QStringLiteral("desktop notification not shown: %1").arg(sent.error));
  std::lock_guard lock(mutex_);
  history_.push_back(std::move(sent));
  // Keeps the newest kHistoryLimit entries by dropping the oldest.
  if (history_.size() > kHistoryLimit) history_.erase(history_.begin());
}

void DesktopNotifications::waitUntilSent() {
  // An empty block run synchronously returns only after every earlier send on the serial queue has
  // finished.
  queue_->sync([] {});
}

std::vector<DesktopNotifications::Sent> DesktopNotifications::history() const {
  std::lock_guard lock(mutex_);
  return history_;
}

void DesktopNotifications::clearHistory() {
  std::lock_guard lock(mutex_);
  history_.clear();
}

}  // namespace kit
