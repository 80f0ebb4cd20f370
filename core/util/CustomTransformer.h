#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

#include "core/model/ModelCodec.h"

// How a date field of a reply model is read from and written to text: "yyyy-MM-dd HH:mm:ss"
// through the shared formatter of CommonHelper (which only ever holds that format).
namespace CustomTransformer {

// The date the text holds in that form; none when it does not match (a date alone, say).
[[nodiscard]] std::optional<QDateTime> dateFromString(const QString& text);
// The date in that form; "" for an invalid date.
[[nodiscard]] QString stringFromDate(const QDateTime& date);

}  // namespace CustomTransformer

// The mapper's date kind: JSON text in, the same text out. Text that is no such date leaves the
// field without a date (an invalid QDateTime), as the conversion answers none.
template <>
struct ModelCodec<QDateTime> {
  static constexpr FieldKind kind = FieldKind::Date;
  static std::optional<ModelError> read(const QVariant& v, QDateTime& out) {
    QString text;
    if (auto error = model_detail::readText(v, text)) return error;
    out = CustomTransformer::dateFromString(text).value_or(QDateTime());
    return std::nullopt;
  }
  static QVariant write(const QDateTime& v) { return CustomTransformer::stringFromDate(v); }
};
