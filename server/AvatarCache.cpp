/*
 * Keeps a cache bounded in bytes that drops the picture served least recently, and reads each
 * missing picture only once however many fetches want it. entries_ maps a token to its bytes and
 * to its node in uses_, whose order is recency, and bytes_ holds their total. findOrRead() loops
 * under the lock until it finds the picture, joins the Flight already reading it, or gets one of
 * the readsAtOnce_ places; it then reads with the lock released. Each ended read fills its Flight
 * and wakes every waiter through readEnded_. version_ lets a read notice a forget() that came
 * while it ran.
 */
#include "server/AvatarCache.h"

AvatarCache::Bytes AvatarCache::find(const QString& token) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(token);
  if (found == entries_.end()) return nullptr;
  // splice moves the node to the front without invalidating the Entry's iterator.
  uses_.splice(uses_.begin(), uses_, found->second.use);
  return found->second.bytes;
}

void AvatarCache::keep(const QString& token, Bytes bytes) {
  std::lock_guard lock(mutex_);
  keepLocked(token, std::move(bytes));
}

void AvatarCache::forget(const std::vector<QString>& tokens) {
  std::lock_guard lock(mutex_);
  // Bumped even for tokens that are not kept, so any read under way, of any token, then keeps
  // nothing.
  ++version_;
  for (const QString& token : tokens) {
    if (const auto found = entries_.find(token); found != entries_.end()) eraseLocked(found);
    // Later fetches start a fresh read instead of joining this one.
    flights_.erase(token);
  }
}

AvatarCache::Found AvatarCache::findOrRead(const QString& token, const Read& read, Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (const auto found = entries_.find(token); found != entries_.end()) {
      uses_.splice(uses_.begin(), uses_, found->second.use);
      return Found{found->second.bytes};
    }
    if (const auto flying = flights_.find(token); flying != flights_.end()) {
      // A copy of the pointer keeps the Flight alive even if forget() or the reader removes it
      // from flights_.
      const std::shared_ptr<Flight> flight = flying->second;
      ++waiting_;
      const bool ended = readEnded_.wait_until(lock, deadline, [&] { return flight->ended; });
      --waiting_;
      return ended ? flight->found : Found{nullptr, true};
    }
    if (reading_ < readsAtOnce_) break;
    ++waiting_;
    // Woken by any ended read; the loop then checks everything again, since the picture may now be
    // kept or in flight.
    const bool late = readEnded_.wait_until(lock, deadline) == std::cv_status::timeout;
    --waiting_;
    if (late) return Found{nullptr, true};
  }

  ++reading_;
  const auto flight = std::make_shared<Flight>();
  flights_[token] = flight;
  // Before the read begins: a picture forgotten after this may be the one read, and is not kept.
  const quint64 readAt = version_;
  lock.unlock();
  std::optional<QByteArray> png;
  try {
    png = read();
  } catch (...) {
    // Failed as one that says so: its place and the fetches waiting for it must not wait on.
  }
  lock.lock();
  --reading_;
  // After a forget(), a newer read may own this token's slot, so only this read's own Flight is
  // erased.
  if (const auto flying = flights_.find(token); flying != flights_.end() && flying->second == flight) {
    flights_.erase(flying);
  }
  if (!png) {
    flight->found = Found{nullptr, true};
  } else if (!png->isEmpty()) {
    flight->found = Found{std::make_shared<const QByteArray>(std::move(*png))};
    if (readAt == version_) keepLocked(token, flight->found.bytes);
  }
  flight->ended = true;
  lock.unlock();
  // notify_all wakes both the fetches that joined this read and those waiting for a place.
  readEnded_.notify_all();
  return flight->found;
}

qsizetype AvatarCache::bytesKept() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

int AvatarCache::waitingFetches() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void AvatarCache::keepLocked(const QString& token, Bytes bytes) {
  if (!bytes || bytes->size() > capacity_) return;
  if (const auto found = entries_.find(token); found != entries_.end()) eraseLocked(found);
  while (!uses_.empty() && bytes_ + bytes->size() > capacity_) eraseLocked(entries_.find(uses_.back()));
  uses_.push_front(token);
  bytes_ += bytes->size();
  entries_.emplace(token, Entry{std::move(bytes), uses_.begin()});
}

void AvatarCache::eraseLocked(std::map<QString, Entry>::iterator entry) {
  bytes_ -= entry->second.bytes->size();
  uses_.erase(entry->second.use);
  entries_.erase(entry);
}
