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

bool PushHub::forget(const QString& channelId) {
  std::lock_guard lock(mutex_);
  const auto found = channels_.find(channelId);
  if (found == channels_.end()) return true;
  if (found->second.open > 0) return false;
  channels_.erase(found);
  return true;
}

std::optional<PushHub::Subscription> PushHub::open(const QString& channelId, const QString& source,
                                                   std::optional<qint64> lastEventId, Refusal* refusal) {
  Subscription subscription;
  {
    std::lock_guard lock(mutex_);
    Channel& channel = channelLocked(channelId);
    // A stream that replaces its channel's open one adds none for long: it is always let in.
    if (channel.open == 0) {
      const auto mine = bySource_.find(source);
      const size_t held = mine == bySource_.end() ? 0 : mine->second.size();
      if (held >= size_t(maxPerSource_)) {
        if (refusal) *refusal = Refusal::SourceFull;
        return std::nullopt;
      }
      if (streams_.size() >= size_t(maxStreams_)) {
        auto busiest = bySource_.end();
        for (auto it = bySource_.begin(); it != bySource_.end(); ++it) {
          if (busiest == bySource_.end() || it->second.size() > busiest->second.size()) busiest = it;
        }
        // Taking the place must leave the busiest source at least as many as this one, or the two
        // would go on taking each other's places as their clients come back.
        if (busiest == bySource_.end() || held + 2 > busiest->second.size()) {
          if (refusal) *refusal = Refusal::AllFull;
          return std::nullopt;
        }
        removeLocked(*busiest->second.begin());
      }
    }
    ++channel.open;
    channel.newest = ++serials_;
    streams_.emplace(channel.newest, Stream{channelId, source});
    bySource_[source].insert(channel.newest);
    // A number from the future (another server's) counts as none.
    const qint64 after =
        lastEventId && *lastEventId >= 0 && *lastEventId < channel.nextId ? *lastEventId : channel.delivered;
    subscription = Subscription{channelId, after, channel.generation, channel.newest};
  }
  // The stream this one replaces (or evicts) ends.
  changed_.notify_all();
  return subscription;
}

void PushHub::removeLocked(quint64 serial) {
  const auto found = streams_.find(serial);
  if (found == streams_.end()) return;
  const auto channel = channels_.find(found->second.channelId);
  if (channel != channels_.end() && channel->second.open > 0) --channel->second.open;
  const auto source = bySource_.find(found->second.source);
  if (source != bySource_.end()) {
    source->second.erase(serial);
    if (source->second.empty()) bySource_.erase(source);
  }
  streams_.erase(found);
}

void PushHub::close(const Subscription& subscription) {
  std::lock_guard lock(mutex_);
  removeLocked(subscription.serial);
}

PushHub::Wait PushHub::waitForEvents(const Subscription& subscription, double seconds, std::vector<Event>* out) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (shutdown_) return Wait::Shutdown;
    // An evicted stream's channel may have been forgotten since: it is not made again.
    const auto found = channels_.find(subscription.channelId);
    if (found == channels_.end() || !streams_.contains(subscription.serial)) return Wait::Evicted;
    const Channel& channel = found->second;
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
  const auto found = channels_.find(subscription.channelId);
  if (found != channels_.end()) found->second.delivered = std::max(found->second.delivered, id);
}

void PushHub::drop(const QString& channelId) {
  {
    std::lock_guard lock(mutex_);
    const auto found = channels_.find(channelId);
    // A channel nobody streams has nothing to end.
    if (found == channels_.end()) return;
    ++found->second.generation;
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
  return int(streams_.size());
}

int PushHub::openStreamsFrom(const QString& source) const {
  std::lock_guard lock(mutex_);
  const auto found = bySource_.find(source);
  return found == bySource_.end() ? 0 : int(found->second.size());
}

qint64 PushHub::lastPublished(const QString& channelId) const {
  std::lock_guard lock(mutex_);
  auto found = channels_.find(channelId);
  return found == channels_.end() ? 0 : found->second.nextId - 1;
}

size_t PushHub::channels() const {
  std::lock_guard lock(mutex_);
  return channels_.size();
}
