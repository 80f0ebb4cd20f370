#include "server/PushHub.h"

#include <chrono>

PushHub::Channel& PushHub::channelLocked(const QString& channelId) {
  auto [found, made] = channels_.try_emplace(channelId);
  if (made) found->second.nextId = firstId_;
  return found->second;
}

qint64 PushHub::publish(const QString& channelId, const QByteArray& data, qint64 addressee) {
  qint64 id = 0;
  {
    std::lock_guard lock(mutex_);
    Channel& channel = channelLocked(channelId);
    id = channel.nextId++;
    channel.backlog.push_back(Event{id, data, addressee});
    while (channel.backlog.size() > kBacklog) channel.backlog.pop_front();
  }
  changed_.notify_all();
  return id;
}

void PushHub::withdraw(const QString& channelId, qint64 addressee) {
  if (addressee == 0) return;
  std::lock_guard lock(mutex_);
  const auto found = channels_.find(channelId);
  if (found == channels_.end()) return;
  std::erase_if(found->second.backlog, [addressee](const Event& event) { return event.addressee == addressee; });
}

std::optional<PushHub::Subscription> PushHub::open(const QString& channelId, std::optional<qint64> lastEventId) {
  Subscription subscription;
  {
    std::lock_guard lock(mutex_);
    Channel& channel = channelLocked(channelId);
    if (open_ >= maxStreams_ && channel.open == 0) return std::nullopt;
    ++channel.open;
    ++open_;
    channel.newest = ++serials_;
    // A number from the future (another server's) counts as none.
    const qint64 after =
        lastEventId && *lastEventId >= 0 && *lastEventId < channel.nextId ? *lastEventId : channel.delivered;
    subscription = Subscription{channelId, after, channel.generation, channel.newest};
  }
  // The stream this one replaces ends.
  changed_.notify_all();
  return subscription;
}

void PushHub::close(Subscription& subscription) {
  std::lock_guard lock(mutex_);
  if (!subscription.counted) return;
  subscription.counted = false;
  auto found = channels_.find(subscription.channelId);
  if (found != channels_.end() && found->second.open > 0) {
    --found->second.open;
    --open_;
  }
}

PushHub::Wait PushHub::waitForEvents(const Subscription& subscription, double seconds, std::vector<Event>* out) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (shutdown_) return Wait::Shutdown;
    const Channel& channel = channelLocked(subscription.channelId);
    if (channel.newest != subscription.serial) return Wait::Replaced;
    if (channel.generation != subscription.generation) return Wait::Dropped;
    for (const Event& event : channel.backlog) {
      if (event.id > subscription.after) out->push_back(event);
    }
    if (!out->empty()) return Wait::Events;
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return Wait::Timeout;
  }
}

void PushHub::delivered(Subscription& subscription, qint64 id) {
  std::lock_guard lock(mutex_);
  subscription.after = std::max(subscription.after, id);
  Channel& channel = channelLocked(subscription.channelId);
  channel.delivered = std::max(channel.delivered, id);
}

void PushHub::drop(const QString& channelId) {
  {
    std::lock_guard lock(mutex_);
    ++channelLocked(channelId).generation;
  }
  changed_.notify_all();
}

void PushHub::shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
  }
  changed_.notify_all();
}

int PushHub::openStreams(const QString& channelId) const {
  std::lock_guard lock(mutex_);
  auto found = channels_.find(channelId);
  return found == channels_.end() ? 0 : found->second.open;
}

int PushHub::openStreams() const {
  std::lock_guard lock(mutex_);
  return open_;
}

qint64 PushHub::lastPublished(const QString& channelId) const {
  std::lock_guard lock(mutex_);
  auto found = channels_.find(channelId);
  return found == channels_.end() ? 0 : found->second.nextId - 1;
}
