#pragma once

#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>

// What every fuzz harness shares: a check that stops the run with a readable reason (so that the
// fuzzer keeps the input and the corpus replay names it), an exact comparison of value trees, and
// a reader that cuts the fuzzer's bytes into the parts a harness needs.
namespace fuzz {

// The input being run, for the failure message (the corpus replay sets it).
void setInputName(const QString& name);

// Prints where and why, with the input's name, and aborts.
[[noreturn]] void fail(const char* file, int line, const char* condition, const QString& detail);

// Kind by kind: an integer is not a real, a null text equals an empty one, reals compare by their
// bits (-0.0 differs from 0.0) except that every NaN equals every other. On a difference, `where`
// says where.
bool sameValue(const QVariant& a, const QVariant& b, QString* where = nullptr);

// A short, printable picture of a value for failure messages.
QString describe(const QVariant& value);

// Takes parts of the fuzzer's bytes from the front; what is left is the rest.
class Input {
public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // One byte, or 0 when none is left.
  uint8_t byte();
  // Up to `count` bytes.
  QByteArray bytes(size_t count);
  // Everything not taken yet.
  QByteArray rest();
  [[nodiscard]] size_t left() const { return size_ - at_; }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                       \
  do {                                                                      \
    if (!(condition)) fuzz::fail(__FILE__, __LINE__, #condition, (detail)); \
  } while (false)
