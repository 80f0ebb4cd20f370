/*
 * Holds the process-wide notification state behind one mutex: alert kinds, registration flag,
 * badge, scheduled local notifications and delegate. It keeps a 32-byte device token in a file
 * under the preferences path. registerForRemoteNotifications sets the flag and, on a later
 * main-queue turn, hands the token to the delegate if the app is still registered.
 * receiveRemoteNotification drops pushes while unregistered. Otherwise it updates the badge, posts
 * a desktop notification when the app is inactive, and passes the payload to the delegate.
 */
#include "platform/services/RemoteNotifications.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/services/ApplicationState.h"
#include "platform/services/DesktopNotifications.h"

namespace kit {

namespace {

constexpr qsizetype kTokenBytes = 32;

QString tokenPath() { return QDir(Paths::preferences()).filePath(QStringLiteral("remote-notifications.token")); }

}  // namespace

RemoteNotifications& RemoteNotifications::shared() {
  // Allocated once and never deleted, so it outlives every static destructor.
  static RemoteNotifications* instance = new RemoteNotifications;  // for the whole process
  return *instance;
}

void RemoteNotifications::registerUserNotificationSettings(unsigned types) {
  std::lock_guard lock(mutex_);
  // Bits outside badge, sound and alert are dropped; for example, 0xF becomes 7.
  types_ = types & (TypeBadge | TypeSound | TypeAlert);
}

unsigned RemoteNotifications::userNotificationTypes() const {
  std::lock_guard lock(mutex_);
  return types_;
}

void RemoteNotifications::registerForRemoteNotifications() {
  {
    std::lock_guard lock(mutex_);
    registered_ = true;
  }
  mainQueue().async([this] {
    RemoteNotificationsDelegate* target = nullptr;
    {
      std::lock_guard lock(mutex_);
      // The flag is checked again on the main queue, so an unregister between the call and this
      // turn cancels the hand-over.
      if (!registered_) return;
      target = delegate_;
    }
    // The delegate is read on this turn, so one set just after registering still hears the token.
    // deviceToken takes mutex_ itself, so it runs only after the block above has released it.
    if (!target) return;
    const QByteArray token = deviceToken();
    if (token.isEmpty()) {
      log(QStringLiteral("remote notifications: no device token this time"));
      return;
    }
    target->didRegisterForRemoteNotificationsWithDeviceToken(token);
  });
}

QByteArray RemoteNotifications::deviceToken() {
  // The whole read-or-make runs under mutex_, so two threads asking at once get the same token
  // instead of each writing its own.
  std::lock_guard lock(mutex_);
  const QString path = tokenPath();
  QByteArray stored;
  QString why;
  Paths::ReadFailure failure = Paths::ReadFailure::None;
  const bool read = Paths::readFile(path, &stored, &why, kTokenBytes, &failure);
  if (read && stored.size() == kTokenBytes) return stored;
  // A file that was read with the wrong size, or that is too large, counts as damaged. A missing
  // file falls through to making a new token, and any other failure returns empty.
  if (read || failure == Paths::ReadFailure::TooLarge) {
    // Not a token of ours: kept aside, and a new one begins.
    log(QStringLiteral("remote notifications: the device token in %1 is damaged; moved to %2")
            .arg(path, Paths::moveAside(path)));
  } else if (failure != Paths::ReadFailure::Missing) {
    // A new token now would bind this installation anew for nothing: none this time.
    log(QStringLiteral("remote notifications: the device token cannot be read now: %1").arg(why));
    return {};
  }
  QByteArray made(kTokenBytes, '\0');
  for (char& byte : made) byte = char(QRandomGenerator::system()->bounded(256));
  // A failed write returns empty rather than a token that was not kept.
  if (!Paths::writeAtomically(path, made, &why)) {
    log(QStringLiteral("remote notifications: cannot keep the device token: %1").arg(why));
    return {};
  }
  return made;
}

void RemoteNotifications::setDelegate(RemoteNotificationsDelegate* delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

RemoteNotificationsDelegate* RemoteNotifications::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

QString RemoteNotifications::alertText(const QVariantMap& payload) {
  const QVariant alert = payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert"));
  // A plain string alert is its own text, even when empty. A dictionary gives its non-empty body,
  // else its non-empty title.
  if (alert.typeId() == QMetaType::QString) return alert.toString();
  if (alert.typeId() == QMetaType::QVariantMap) {
    const QVariantMap parts = alert.toMap();
    for (const QString& part : {QStringLiteral("body"), QStringLiteral("title")}) {
      const QVariant text = parts.value(part);
      if (text.typeId() == QMetaType::QString && !text.toString().isEmpty()) return text.toString();
    }
  }
  return {};
}

std::optional<long> RemoteNotifications::badgeNumber(const QVariantMap& payload) {
  const QVariant badge = payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("badge"));
  bool isNumber = false;
  // Strings are refused outright. For example, a badge of -3 gives 0 and 12 gives 12, while "5" or
  // a missing badge gives nothing.
  const long number = badge.typeId() == QMetaType::QString ? 0 : long(badge.toLongLong(&isNumber));
  if (!isNumber || !badge.isValid()) return std::nullopt;
  return std::max(0L, number);
}

void RemoteNotifications::receiveRemoteNotification(const QVariantMap& payload) {
  // An app that is not registered (or no longer) takes no pushes, also one already on its way.
  if (!isRegisteredForRemoteNotifications()) return;
  const QVariantMap aps = payload.value(QStringLiteral("aps")).toMap();
  // The badge is set before the desktop notification and before the delegate hears of the push.
  if (const auto number = badgeNumber(payload)) setApplicationIconBadgeNumber(*number);
  const QString text = alertText(payload);
  if (!ApplicationState::shared().isActive() && !text.isEmpty()) {
    // The title is found only in a dictionary alert; a string alert gives an empty summary.
    const QVariant title = aps.value(QStringLiteral("alert")).toMap().value(QStringLiteral("title"));
    // A title that is the whole text (an alert without a body) is said once, under the app's name.
    const QString summary =
        title.typeId() == QMetaType::QString && title.toString() != text ? title.toString() : QString();
    DesktopNotifications::shared().notify(summary, text);
  }
  RemoteNotificationsDelegate* target = delegate();
  // The completion handed to the delegate ignores the result it gets.
  if (target) target->didReceiveRemoteNotification(payload, [](int) {});
}

void RemoteNotifications::unregisterForRemoteNotifications() {
  std::lock_guard lock(mutex_);
  registered_ = false;
}

bool RemoteNotifications::isRegisteredForRemoteNotifications() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

long RemoteNotifications::applicationIconBadgeNumber() const {
  std::lock_guard lock(mutex_);
  return badge_;
}

void RemoteNotifications::setApplicationIconBadgeNumber(long number) {
  std::lock_guard lock(mutex_);
  badge_ = number < 0 ? 0 : number;
}

void RemoteNotifications::scheduleLocalNotification(const QVariantMap& notification) {
  std::lock_guard lock(mutex_);
  scheduled_.append(notification);
}

int RemoteNotifications::scheduledLocalNotificationCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(scheduled_.size());
}

void RemoteNotifications::cancelAllLocalNotifications() {
  std::lock_guard lock(mutex_);
  scheduled_.clear();
}

void RemoteNotifications::resetForTesting() {
  std::lock_guard lock(mutex_);
  types_ = TypeNone;
  registered_ = false;
  badge_ = 0;
  scheduled_.clear();
  // The token file is left in place, so deviceToken returns the same token after a reset.
  delegate_ = nullptr;
}

}  // namespace kit
