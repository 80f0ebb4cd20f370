#pragma once

#include <cstdint>
#include <utility>

namespace kit {

// Observer registrations, returned by addObserver and given back to removeObserver.
struct ObserverToken {
  std::uint64_t id = 0;
  [[nodiscard]] bool isValid() const { return id != 0; }
  friend bool operator==(ObserverToken, ObserverToken) = default;
};

class NotificationCenter;

// Keeps one notification observer registered: removes it when it goes away; movable, not copyable.
class ObserverHandle {
public:
  ObserverHandle() = default;
  ObserverHandle(NotificationCenter& center, ObserverToken token) : center_(&center), token_(token) {}
  ObserverHandle(ObserverHandle&& other) noexcept { swap(other); }
  ObserverHandle& operator=(ObserverHandle&& other) noexcept {
    ObserverHandle moved(std::move(other));
    swap(moved);
    return *this;
  }
  ObserverHandle(const ObserverHandle&) = delete;
  ObserverHandle& operator=(const ObserverHandle&) = delete;
  ~ObserverHandle() { reset(); }

  void reset();
  [[nodiscard]] ObserverToken token() const { return token_; }

private:
  void swap(ObserverHandle& other) noexcept {
    std::swap(center_, other.center_);
    std::swap(token_, other.token_);
  }
  NotificationCenter* center_ = nullptr;
  ObserverToken token_;
};

}  // namespace kit
