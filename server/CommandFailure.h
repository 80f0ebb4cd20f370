#pragma once

#include <QString>
#include <QVariant>

#include <stdexcept>

// A command refused on the way: the dispatcher turns it into a reply with this code and text.
class CommandFailure : public std::runtime_error {
public:
  CommandFailure(int code, const QString& description, QVariant payload = QVariant())
      : std::runtime_error(description.toStdString()),
        code_(code),
        description_(description),
        payload_(std::move(payload)) {}
  [[nodiscard]] int code() const { return code_; }
  [[nodiscard]] const QString& description() const { return description_; }
  [[nodiscard]] const QVariant& payload() const { return payload_; }

private:
  int code_;
  QString description_;
  QVariant payload_;
};
