#pragma once

#include <QString>
#include <QVariantMap>

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/ObserverHandle.h"

namespace kit {

// One posted notification: its name, the posting object (any value, often empty) and a payload.
struct Notification {
  QString name;
  std::any object;
  QVariantMap userInfo;
};

// Named notifications delivered synchronously, on the poster's thread, to every observer of the
// name. Thread-safe. Once removeObserver returns, the observer is not called again: a delivery
// already running on another thread is waited for.
class NotificationCenter {
public:
  using Observer = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // An empty name observes every notification.
  [[nodiscard]] ObserverToken addObserver(const QString& name, Observer observer);
  // The same, removed when the handle goes away.
  [[nodiscard]] ObserverHandle observe(const QString& name, Observer observer);
  // Unknown or already removed tokens are ignored. May be called from inside an observer,
  // also for itself.
  void removeObserver(ObserverToken token);
  void post(const QString& name, std::any object = {}, QVariantMap userInfo = {});

  [[nodiscard]] size_t observerCount() const;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
  struct Registration;
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<Registration>> registrations_;
  std::uint64_t nextId_ = 1;
};

}  // namespace kit
