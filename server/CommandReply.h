#pragma once

#include <QString>
#include <QVariant>

// Result codes this server answers with. 0, 1006, 1010 and the ones the screens test (2001, 3001,
// 3002, 9003, 9006) have fixed meanings for the app; the others are this server's own.
namespace ResultCode {
inline constexpr int Ok = 0;
inline constexpr int BadParameter = 1001;
inline constexpr int BadEnvelope = 1002;
inline constexpr int UnknownCommand = 1003;
inline constexpr int SessionInvalid = 1006;
inline constexpr int ImageCodeFailure = 1010;
inline constexpr int BadMobile = 1101;
inline constexpr int WrongSmsCode = 1102;
inline constexpr int SilentSignInRefused = 1103;
inline constexpr int TooManyTries = 1104;
inline constexpr int TicketInProgress = 2001;
inline constexpr int TicketUnusable = 2002;
inline constexpr int FriendInvitedAlready = 3001;
inline constexpr int FriendWithoutAccount = 3002;
inline constexpr int FriendIsSelf = 3003;
inline constexpr int NothingToClaim = 4001;
inline constexpr int AlreadyClaimed = 4002;
inline constexpr int SignedInToday = 5001;
inline constexpr int NotFound = 9001;
inline constexpr int NotEnoughBeans = 9002;
inline constexpr int WrongImageCode = 9003;
inline constexpr int SoldOut = 9004;
inline constexpr int ExchangeLimit = 9005;
inline constexpr int OrderLimit = 9006;
inline constexpr int ServerFault = 9999;
}  // namespace ResultCode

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
