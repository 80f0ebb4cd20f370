#pragma once

#include <QString>
#include <QVariant>

#include "core/model/ResultCode.h"

// What one command answers: the members of the reply envelope other than the message count,
// which the dispatcher adds for the signed-in user.
struct CommandReply {
  int respCode = ResultCode::Ok;
  QString respDesc;
  // Invalid means no "data" member at all.
  QVariant data;
  qint64 respScore = 0;

  static CommandReply ok(QVariant payload = QVariant(), QString description = QStringLiteral("成功")) {
    CommandReply reply;
    reply.data = std::move(payload);
    reply.respDesc = std::move(description);
    return reply;
  }
  static CommandReply fail(int code, QString description, QVariant payload = QVariant()) {
    CommandReply reply;
    reply.respCode = code;
    reply.respDesc = std::move(description);
    reply.data = std::move(payload);
    return reply;
  }
};
