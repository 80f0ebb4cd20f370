/*
 * Keeps each channel's recent payloads in memory, numbered per channel, and tracks every open
 * stream by serial, by channel and by source address, all under one mutex. publish appends to a
 * channel's bounded backlog and wakes every waiter; a stream's thread loops in waitForEvents,
 * passes each sent id to delivered and ends with close. open admits a stream against the
 * per-address, total and unreported-share limits, sometimes by evicting another. A second stream
 * on a channel replaces the first, which sees Replaced on its next wait.
 */
#include "server/PushHub.h"

#include <chrono>

// Callers hold mutex_. A channel made here, including one made again after forget, starts
// numbering at firstId_.
PushHub::Channel& PushHub::channelLocked(const QString& channelId) {
  auto [found, made] = channels_.try_emplace(channelId);
  if (made) found->second.nextId = firstId_;
  return found->second;
}

// The notify comes after the lock is released, so a woken waiter does not block straight away on
// mutex_.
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
  // Addressee 0 marks the channel's own payloads, which no sign-out withdraws.
  if (addressee == 0) return;
  std::lock_guard lock(mutex_);
  const auto found = channels_.find(channelId);
  if (found == channels_.end()) return;
  std::erase_if(found->second.backlog, [addressee](const Event& event) { return event.addressee == addressee; });
}

// Returns false and keeps the channel while any stream is open on it. Returns true when the
// channel is absent or has been erased.
bool PushHub::forget(const QString& channelId) {
  std::lock_guard lock(mutex_);
  const auto found = channels_.find(channelId);
  if (found == channels_.end()) return true;
  if (found->second.open > 0) return false;
  channels_.erase(found);
  return true;
}

std::optional<PushHub::Subscription> PushHub::open(const QString& channelId, const QString& source,
                                                   std::optional<qint64> lastEventId, const Reported& reported,
                                                   Refusal* refusal) {
  Subscription subscription;
  {
    std::lock_guard lock(mutex_);
    Channel& channel = channelLocked(channelId);
    // Admission is checked only for a channel's first stream. A replacing stream is counted at
    // once, and the stream it replaces still counts until it closes.
    if (channel.open == 0) {
      const Admission admission = admissionLocked(source, reported && reported(channelId), reported);
      if (!admission.admitted) {
        if (refusal) *refusal = admission.refusal;
        return std::nullopt;
      }
      if (admission.evict) removeLocked(*admission.evict);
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

// Reported streams serve a session. For a reported stream, an unreported one is evicted before any
// refusal, and a reported one is evicted only under the address rule. An unreported stream is
// admitted outright only while the unreported streams stay under their share.
PushHub::Admission PushHub::admissionLocked(const QString& source, bool reported, const Reported& isReported) {
  // Each open stream's kind, asked at most once for this decision, and only when it matters.
  std::map<quint64, bool> kinds;
  const auto reportedStream = [&](quint64 serial) {
    auto [found, made] = kinds.try_emplace(serial, false);
    if (made && isReported) found->second = isReported(streams_.at(serial).channelId);
    return found->second;
  };
  // How many streams of a kind an address holds, and the oldest of them.
  struct Held {
    size_t count = 0;
    quint64 oldest = 0;
  };
  const auto heldOf = [&](const std::set<quint64>& serials, bool kind) {
    Held held;
    // Serials grow: the first one found is the oldest.
    for (const quint64 serial : serials) {
      // held.count++ == 0 is true only for the first match, so oldest is set once.
      if (reportedStream(serial) == kind && held.count++ == 0) held.oldest = serial;
    }
    return held;
  };
  // The address holding the most streams of a kind (of those holding as many, the one whose
  // oldest is oldest).
  const auto busiest = [&](bool kind) {
    Held top;
    for (const auto& entry : bySource_) {
      const Held held = heldOf(entry.second, kind);
      // held.count > 0 keeps an address with none of this kind from winning a tie against the
      // empty start.
      if (held.count > top.count || (held.count > 0 && held.count == top.count && held.oldest < top.oldest)) top = held;
    }
    return top;
  };
  const auto admit = [](std::optional<quint64> evict = std::nullopt) { return Admission{true, evict}; };
  const auto refuse = [](Refusal why) { return Admission{false, std::nullopt, why}; };
  // The address rule among streams of one kind: the busiest address gives up its oldest to one
  // holding fewer by two or more.
  const auto fromBusiest = [&](bool kind, size_t held) {
    const Held top = busiest(kind);
    // Example: if the busiest address holds 3, a caller holding 1 is admitted by evicting that
    // address's oldest stream. A caller holding 2 is refused.
    return top.count > 0 && held + 2 <= top.count ? admit(top.oldest) : refuse(Refusal::AllFull);
  };

  static const std::set<quint64> kNone;
  const auto mine = bySource_.find(source);
  const std::set<quint64>& own = mine == bySource_.end() ? kNone : mine->second;
  const size_t open = streams_.size();
  if (reported) {
    if (own.size() >= size_t(limits_.perSource)) {
      // At its own limit, an address gives up its oldest unreported stream to make room for a
      // reported one.
      const Held others = heldOf(own, false);
      return others.count > 0 ? admit(others.oldest) : refuse(Refusal::SourceFull);
    }
    if (open < size_t(limits_.streams)) return admit();
    const Held others = busiest(false);
    if (others.count > 0) return admit(others.oldest);
    return fromBusiest(true, heldOf(own, true).count);
  }
  if (own.size() >= size_t(limits_.perSource)) return refuse(Refusal::SourceFull);
  if (open < size_t(limits_.streams)) {
    // With fewer open in all than the share, their kinds need not be asked.
    if (open < size_t(limits_.unreported)) return admit();
    size_t unreported = 0;
    for (const auto& entry : streams_) unreported += reportedStream(entry.first) ? 0 : 1;
    if (unreported < size_t(limits_.unreported)) return admit();
  }
  return fromBusiest(false, heldOf(own, false).count);
}

void PushHub::removeLocked(quint64 serial) {
  const auto found = streams_.find(serial);
  if (found == streams_.end()) return;
  const auto channel = channels_.find(found->second.channelId);
  if (channel != channels_.end() && channel->second.open > 0) --channel->second.open;
  const auto source = bySource_.find(found->second.source);
  if (source != bySource_.end()) {
    source->second.erase(serial);
    // Empty sets are erased so that busiest never scans an address holding nothing.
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
  // The loop re-checks after every wake, because one notify_all serves all channels, drop and
  // shutdown alike.
  for (;;) {
    if (shutdown_) return Wait::Shutdown;
    // An evicted stream's channel may have been forgotten since: it is not made again.
    const auto found = channels_.find(subscription.channelId);
    if (found == channels_.end() || !streams_.contains(subscription.serial)) return Wait::Evicted;
    const Channel& channel = found->second;
    // Replacement is checked before generation, so a replaced stream ends with Replaced even after
    // a drop.
    if (channel.newest != subscription.serial) return Wait::Replaced;
    if (channel.generation != subscription.generation) return Wait::Dropped;
    for (const Event& event : channel.backlog) {
      // Every backlog event past after is returned. Nothing is marked sent here; the caller
      // reports each id through delivered.
      if (event.id > subscription.after) out->push_back(event);
    }
    if (!out->empty()) return Wait::Events;
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return Wait::Timeout;
  }
}

void PushHub::delivered(Subscription& subscription, qint64 id) {
  std::lock_guard lock(mutex_);
  // Both marks only grow, so a repeated or older id leaves them unchanged.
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
    // Each stream open on the channel sees a changed generation and ends with Dropped. A stream
    // opened later takes the new generation.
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
  // A channel that exists but has had nothing published reports firstId_ - 1.
  return found == channels_.end() ? 0 : found->second.nextId - 1;
}

size_t PushHub::channels() const {
  std::lock_guard lock(mutex_);
  return channels_.size();
}
