#pragma once

#include <new>
#include <utility>

namespace kit {

// Holds a process-wide object that is never destroyed: a shared instance that lives to the end of
// the process and must not be torn down after the toolkit is gone (players, caches, queues).
// Use as a function-local static: `static kit::NoDestructor<T> instance(args...); return *instance;`.
template <typename T>
class NoDestructor {
public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;
  ~NoDestructor() = default;  // the object stays alive on purpose

  T& operator*() { return *get(); }
  T* operator->() { return get(); }
  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }

private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace kit
