#pragma once

#include <QString>
#include <QVariant>

#include <vector>

#include "platform/foundation/Error.h"

// What the XML and the binary property-list code share: error codes, the depth limit and the
// reduction of the many Qt value kinds to the few a property list holds.
namespace kit::plist_detail {

// Deeper trees than this are refused rather than risking the stack on hostile input.
inline constexpr int kMaxDepth = 256;

enum ErrorCode { kNotAPropertyList = 1, kUnsupportedValue = 2, kTooDeep = 3, kWriteFailed = 4, kReadFailed = 5 };

void setError(Error* error, int code, const QString& text);

// "the top level" for the root, else the key path itself.
QString pathText(const QString& path);

// The value as one of the kinds a property list holds: QVariantMap, QVariantList, QString,
// qlonglong, qulonglong (only above the qlonglong range), double, bool, QByteArray, or QDateTime
// (UTC, whole seconds, years 1 to 9999). An invalid QVariant when the value has no such form.
QVariant plainValue(const QVariant& value);

// Why plainValue refused the value at `path`, for the error text.
QString refusal(const QVariant& value, const QString& path);

// Where a value sits in a tree being written, kept as steps and spelled out ("a.b[2].c") only when
// an error names it.
class KeyPath {
public:
  void pushKey(const QString& key) { steps_.push_back({key, -1}); }
  void pushIndex(qsizetype index) { steps_.push_back({QString(), index}); }
  void pop() { steps_.pop_back(); }
  // Empty at the top level.
  [[nodiscard]] QString text() const;

private:
  struct Step {
    QString key;
    qsizetype index;
  };
  std::vector<Step> steps_;
};

// The dates both forms can carry: years 1 to 9999 (what the XML form's four-digit years hold).
bool isWritableDate(const QDateTime& date);

}  // namespace kit::plist_detail
