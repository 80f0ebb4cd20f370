#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "server/ServerClock.h"
#include "server/ServerDatabase.h"

// The server's state in SQLite: schema, the demo catalogue on first start, and the operations on users,
// sessions and beans that several command areas share. Callers serialise access (one lock per server),
// but for readAvatar().
class ServerStore {
public:
  struct User {
    qint64 id = 0;
    QString mobile;
    QString secret;
    QString nickName;
    QString iconPath;
    qint64 score = 0;
    QString inviteCode;
  };

  // Sessions last this long unless a test moves the clock.
  static constexpr qint64 kSessionSeconds = 7 * 24 * 3600;
  // Beans a user earns when a friend they invited signs up.
  static constexpr qint64 kInvitationScore = 50;

  ServerStore(const QString& databasePath, ServerClock& clock);

  [[nodiscard]] ServerDatabase& db() { return db_; }
  [[nodiscard]] ServerClock& clock() { return clock_; }
  // Address the replies use for images and pages, "http://127.0.0.1:PORT" once the server listens.
  [[nodiscard]] QString baseUrl() const { return baseUrl_; }
  void setBaseUrl(const QString& url) { baseUrl_ = url; }
  // Absolute address of a path on this server ("/images/a.png").
  [[nodiscard]] QString url(const QString& path) const { return baseUrl_ + path; }

  // --- Users and sessions ---
  std::optional<User> userByMobile(const QString& mobile);
  std::optional<User> userById(qint64 id);
  // Makes the user with a fresh secret, invitation code, welcome messages, coupons and plan, and
  // rewards the friends whose invitations to this number were pending.
  User createUser(const QString& mobile);
  // Whether a new user starts with a month of demo use (DemoEarnHistory).
  [[nodiscard]] bool userHistory() const { return userHistory_; }
  void setUserHistory(bool on) { userHistory_ = on; }
  // A new token for the user; earlier sessions of the user end (one device at a time).
  QString openSession(qint64 userId);
  // The user of a live session, none for an unknown or expired token.
  std::optional<qint64> sessionUser(const QString& token);
  void closeSession(const QString& token);
  // Ends the session when it is the user's (live or not); another's stays.
  void closeSessionOf(const QString& token, qint64 userId);
  // Ends every session at once (test control).
  void expireAllSessions();

  // --- Push routing ---
  // The channel the user's app reported ("CustomerPushAccountPost") serves the user while the
  // session it was reported in lasts: once that session has ended (expired, signed out, refused,
  // or replaced by a newer sign-in) nothing of the user's goes there until an app reports again.
  // Empty when no channel serves the user now.
  QString pushChannelOf(qint64 userId);
  // Whether the channel serves someone now, by the same rule: a user reported it in a session that
  // has not ended.
  bool channelServesSession(const QString& channelId);

  // --- Beans ---
  // Adds (or, negative, spends) beans and writes the movement into the bean history.
  void changeBeans(qint64 userId, qint64 delta, const QString& reason);
  [[nodiscard]] qint64 beans(qint64 userId);

  // Unread messages sent to this user alone: the reply envelope's "msgCount".
  [[nodiscard]] qint64 unreadSingleMessages(qint64 userId);

  // --- Avatars ---
  // A stored picture's address holds a random token of its own (hex), new with every upload: an
  // address cannot be guessed, and one of a picture replaced serves nothing.
  static constexpr int kAvatarTokenBytes = 16;
  struct StoredAvatar {
    QString token;
    // Where it is served ("/avatars/TOKEN.png").
    QString path;
    // The tokens of the pictures it replaced, no longer served.
    std::vector<QString> replaced;
  };
  // Stores the user's uploaded picture (PNG bytes) in place of the one before, in one transaction,
  // and points the user's icon at it. A user has one picture stored, whatever the number of uploads.
  StoredAvatar replaceAvatar(qint64 userId, const QByteArray& png);
  // The picture (PNG bytes) stored under the token; empty when there is none. Unlike the rest of
  // the store, it needs no lock of the caller's and takes none that commands wait for: it reads on
  // a connection of its own, and the database's write-ahead log lets that read see the store as it
  // stood when the read began, whole, while others write. `whileReading` runs with the picture
  // found and that view held (tests hold a read there).
  [[nodiscard]] QByteArray readAvatar(const QString& token, const std::function<void()>& whileReading = {});

  // --- One-time codes ---
  // SMS sign-in codes and order image codes follow one rule: a code is void once used, once its
  // lifetime has passed, or after `wrongTries` wrong tries, whichever comes first; a new code for
  // the same holder replaces the old one and its count.
  struct CodeRule {
    const char* purpose;
    // 0: the code does not expire.
    qint64 lifetimeSeconds;
    int wrongTries;
  };
  // Sign-in codes by SMS, held by the mobile number.
  static constexpr CodeRule kSmsCode{"sms", 300, 5};
  // Order image codes, held by "user:package"; one try, as a picture is cheap to ask for again.
  static constexpr CodeRule kOrderCode{"order", 0, 1};
  void issueCode(const CodeRule& rule, const QString& holder, const QString& code);
  // True (and the code used up) when `given` is the holder's live code; otherwise counts a wrong try.
  bool useCode(const CodeRule& rule, const QString& holder, const QString& given);
  // The holder's code while it is live (tests).
  [[nodiscard]] std::optional<QString> pendingCode(const CodeRule& rule, const QString& holder);

  // A random text of decimal digits, for codes and secrets.
  static QString randomDigits(int count);
  // `bytes` random bytes from OpenSSL's cryptographic generator, in hex: for tokens and secrets.
  static QString randomHex(int bytes);

private:
  void createSchema();
  void giveAvatarsTokens();
  void populateUser(qint64 userId);
  // A connection for readAvatar(): one kept from an earlier read, or a new one.
  std::unique_ptr<ServerDatabase> takeReader();
  void giveBackReader(std::unique_ptr<ServerDatabase> reader);

  // Connections kept for the next reads at most.
  static constexpr size_t kIdleReaders = 8;

  const QString databasePath_;
  ServerDatabase db_;
  bool userHistory_ = false;
  ServerClock& clock_;
  QString baseUrl_ = QStringLiteral("http://127.0.0.1:8081");
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<ServerDatabase>> idleReaders_;
};
