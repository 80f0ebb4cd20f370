#include "server/AvatarCache.h"

AvatarCache::Bytes AvatarCache::find(qint64 id) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, found->second.use);
  return found->second.bytes;
}

quint64 AvatarCache::version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

void AvatarCache::keep(qint64 id, Bytes bytes, std::optional<quint64> readAt) {
  if (!bytes || bytes->size() > capacity_) return;
  std::lock_guard lock(mutex_);
  if (readAt && *readAt != version_) return;
  if (const auto found = entries_.find(id); found != entries_.end()) eraseLocked(found);
  while (!uses_.empty() && bytes_ + bytes->size() > capacity_) eraseLocked(entries_.find(uses_.back()));
  uses_.push_front(id);
  bytes_ += bytes->size();
  entries_.emplace(id, Entry{std::move(bytes), uses_.begin()});
}

void AvatarCache::forget(const std::vector<qint64>& ids) {
  std::lock_guard lock(mutex_);
  ++version_;
  for (const qint64 id : ids) {
    if (const auto found = entries_.find(id); found != entries_.end()) eraseLocked(found);
  }
}

qsizetype AvatarCache::bytesKept() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

void AvatarCache::eraseLocked(std::map<qint64, Entry>::iterator entry) {
  bytes_ -= entry->second.bytes->size();
  uses_.erase(entry->second.use);
  entries_.erase(entry);
}
