#pragma once

#include <QtGlobal>

// The result codes of the interface ("respCode"), named once for the app and the stand-in server.
// The app gives a meaning of its own to 0, 10, 1006, 1008, 1010, 1103, 1104 and the codes its
// screens tell apart (2001, 3001, 3002, 9003, 9006); any other code is a failure whose text the
// server wrote. The rest are the stand-in server's own.
namespace ResultCode {
inline constexpr int Ok = 0;
// An avatar upload answered with it succeeded as well.
inline constexpr int UploadAccepted = 10;
inline constexpr int BadParameter = 1001;
inline constexpr int BadEnvelope = 1002;
inline constexpr int UnknownCommand = 1003;
// The request's session is over: ended by the server, or by a sign-in elsewhere.
inline constexpr int SessionInvalid = 1006;
inline constexpr int SessionExpired = 1008;
// The payload's "imageData" is the text to show.
inline constexpr int ImageCodeFailure = 1010;
inline constexpr int BadMobile = 1101;
inline constexpr int WrongSmsCode = 1102;
// A renewal with a secret the server does not take (unknown, or of another user).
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
// The server could not answer the request (busy, or a fault of its own): nothing about the request
// or the session.
inline constexpr int ServerFault = 9999;

// The session a request was sent with has expired: the app ends it and asks for a sign-in.
[[nodiscard]] constexpr bool isSessionExpiry(qint64 code) { return code == SessionInvalid || code == SessionExpired; }
// The session, or the secret that renews it, is void: the only answers to a renewal that end the
// session. Every other code is about the request (or the server), not the session.
[[nodiscard]] constexpr bool voidsSession(qint64 code) { return isSessionExpiry(code) || code == SilentSignInRefused; }
}  // namespace ResultCode
