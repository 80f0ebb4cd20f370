#pragma once

#include <QString>

#include <optional>

// What an exchange state ("isChange") looks like and what a tap on the exchange button says:
// 0 the user may exchange, 1 this month's limit is reached, 2 an exchange is being processed.
namespace ExchangeState {

struct Look {
  QString title;
  const char* color;
};

// The list row's button; none for other values (title and colour stay as they are).
[[nodiscard]] std::optional<Look> listButton(qint64 isChange);
// The detail's button; none for other values.
[[nodiscard]] std::optional<Look> detailButton(qint64 isChange);

// The checks of a tap on the detail's button, in order: the refusal's text, or none when the
// exchange may be sent.
[[nodiscard]] std::optional<QString> refusal(qint64 isChange, qint64 result4g, qint64 beans, qint64 price);

inline const QString kSoldOut = QStringLiteral("已被抢完,请晚点再来");

}  // namespace ExchangeState
