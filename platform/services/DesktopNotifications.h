#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace kit {

class Queue;

// Notifications in the desktop's notification list, through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus. Calls go out from a queue of their own, so a
// slow or missing service never holds up the caller; a failure is logged. Any thread.
class DesktopNotifications {
public:
  // One notification as it went out.
  struct Sent {
    QString appName, summary, body;
    // The service's id for it; 0 when it could not be handed over.
    unsigned id = 0;
    QString error;
  };

  static constexpr int kTimeoutMilliseconds = 2000;
  static constexpr size_t kHistoryLimit = 32;

  static DesktopNotifications& shared();

  // Sends the notification under the app's name; the body's "&", "<" and ">" go out escaped, so a
  // service that reads body markup shows them as written.
  void notify(const QString& summary, const QString& body);
  // The bus to use instead of the session bus (tests run their own); empty goes back to it.
  void setBusAddressForTesting(const QString& address);
  // Returns once everything sent before has been handed over or has failed.
  void waitUntilSent();
  // The latest notifications, oldest first (at most kHistoryLimit).
  [[nodiscard]] std::vector<Sent> history() const;
  void clearHistory();

private:
  struct Key {};

public:
  explicit DesktopNotifications(Key);

private:
  void send(Sent sent, const QString& busAddress);

  mutable std::mutex mutex_;
  QString busAddress_;
  std::vector<Sent> history_;
  std::shared_ptr<Queue> queue_;
  int connections_ = 0;
};

}  // namespace kit
