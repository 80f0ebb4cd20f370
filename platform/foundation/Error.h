#pragma once

#include <QString>
#include <QVariant>

namespace kit {

// A failure value: a domain that may be any value (a text, or a whole reply payload), a code and a
// human-readable description, as the server client and the screens pass them around.
struct Error {
  QVariant domain;
  long code = 0;
  QString description;

  Error() = default;
  Error(QVariant errorDomain, long errorCode, QString text)
      : domain(std::move(errorDomain)), code(errorCode), description(std::move(text)) {}

  // The domain as text when it is one, else an empty text.
  [[nodiscard]] QString domainText() const {
    return domain.typeId() == QMetaType::QString ? domain.toString() : QString();
  }

  friend bool operator==(const Error& a, const Error& b) {
    return a.domain == b.domain && a.code == b.code && a.description == b.description;
  }
};

}  // namespace kit
