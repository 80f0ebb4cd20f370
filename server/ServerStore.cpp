/*
 * Keeps the server's data in one SQLite file: accounts, sessions, bean balances with their
 * history, avatars, push channels and one-time codes, beside catalogue tables filled once. The
 * constructor puts the writing connection in WAL mode, creates or upgrades the schema and fills
 * the demo catalogue on the first run only. readAvatar reads through separate read-only
 * connections kept in a small pool, so reading a picture does not hold up writes on db_. Times
 * come from the shared ServerClock, so sessions and codes expire by its offset time; tokens,
 * secrets and codes come from the system's random sources.
 */
#include "server/ServerStore.h"

#include <QRandomGenerator>

#include <openssl/rand.h>
#include <stdexcept>
#include <string>
#include <string_view>

#include "server/DemoCatalogue.h"
#include "server/DemoEarnHistory.h"

namespace {

// Runs on every start, so each statement must be safe to repeat: tables and indexes use IF NOT
// EXISTS, the DELETE keeps only each user's highest avatar id, and the two DROPs remove sms_codes
// and image_codes whenever they are present. The primary key of one_time_codes allows one pending
// code per purpose and holder.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY, mobile TEXT UNIQUE NOT NULL, secret TEXT NOT NULL,
  nick_name TEXT NOT NULL DEFAULT '', real_name TEXT NOT NULL DEFAULT '', sex INTEGER NOT NULL DEFAULT 0,
  birthday TEXT NOT NULL DEFAULT '', qq TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '',
  school TEXT NOT NULL DEFAULT '', user_like TEXT NOT NULL DEFAULT '', age INTEGER NOT NULL DEFAULT 0,
  constell_id INTEGER NOT NULL DEFAULT 0, zodiac_id INTEGER NOT NULL DEFAULT 0,
  job_type_id INTEGER NOT NULL DEFAULT 0, province_id INTEGER NOT NULL DEFAULT 0,
  city_id INTEGER NOT NULL DEFAULT 0, address TEXT NOT NULL DEFAULT '', contact_number TEXT NOT NULL DEFAULT '',
  icon_path TEXT NOT NULL DEFAULT '', score INTEGER NOT NULL DEFAULT 0, invite_code TEXT NOT NULL,
  created TEXT NOT NULL, push_channel TEXT NOT NULL DEFAULT '', push_machine TEXT NOT NULL DEFAULT '',
  push_session TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS sessions(token TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS bean_history(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  created TEXT NOT NULL, reason TEXT NOT NULL, score INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS usage_types(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  type_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS usage_products(id INTEGER PRIMARY KEY, type_id INTEGER NOT NULL REFERENCES usage_types(id),
  pro_name TEXT NOT NULL, total INTEGER NOT NULL, used INTEGER NOT NULL, transfer INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS ads(id INTEGER PRIMARY KEY, place TEXT NOT NULL, title TEXT NOT NULL,
  open_type INTEGER NOT NULL, client_redirect INTEGER NOT NULL, image TEXT NOT NULL, url TEXT NOT NULL,
  obj_id INTEGER NOT NULL, present TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS packages(id INTEGER PRIMARY KEY, category_id INTEGER NOT NULL, type_name TEXT NOT NULL,
  type_desc TEXT NOT NULL, flow_type_id INTEGER NOT NULL, flow_name TEXT NOT NULL, icon TEXT NOT NULL,
  score INTEGER NOT NULL, continue_score INTEGER NOT NULL, price TEXT NOT NULL, present TEXT NOT NULL,
  size INTEGER NOT NULL, summary TEXT NOT NULL, stock INTEGER NOT NULL, only4g INTEGER NOT NULL,
  monthly_limit INTEGER NOT NULL, needs_code INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS orders(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  package_id INTEGER NOT NULL REFERENCES packages(id), kind INTEGER NOT NULL, relation_id INTEGER NOT NULL,
  created TEXT NOT NULL, created_epoch INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS order_rewards(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  kind INTEGER NOT NULL, score INTEGER NOT NULL, claimed INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS agio(id INTEGER PRIMARY KEY, agio_type INTEGER NOT NULL, title TEXT NOT NULL,
  icon TEXT NOT NULL, present TEXT NOT NULL, used_number INTEGER NOT NULL, link_url TEXT NOT NULL,
  type INTEGER NOT NULL, praise_number INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS agio_praise(user_id INTEGER NOT NULL, agio_id INTEGER NOT NULL,
  PRIMARY KEY(user_id, agio_id));
CREATE TABLE IF NOT EXISTS tickets(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  ticket TEXT NOT NULL, size INTEGER NOT NULL, ticket_type INTEGER NOT NULL, effect_date TEXT NOT NULL,
  over_date TEXT NOT NULL, remark TEXT NOT NULL, state INTEGER NOT NULL, is_retry INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY, user_id INTEGER, msg_type INTEGER NOT NULL,
  redirect_type INTEGER NOT NULL, title TEXT NOT NULL, content TEXT NOT NULL, msg TEXT NOT NULL,
  send_mobile TEXT NOT NULL, obj_id INTEGER NOT NULL, url TEXT NOT NULL, send_type INTEGER NOT NULL,
  created TEXT NOT NULL, score INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS message_state(user_id INTEGER NOT NULL, message_id INTEGER NOT NULL,
  is_read INTEGER NOT NULL DEFAULT 0, claimed INTEGER NOT NULL DEFAULT 0, deleted INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(user_id, message_id));
CREATE TABLE IF NOT EXISTS feedback(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  ask TEXT NOT NULL, answer TEXT NOT NULL, ask_time TEXT NOT NULL, answer_time TEXT NOT NULL,
  client_version TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS share_items(id INTEGER PRIMARY KEY, title TEXT NOT NULL, content TEXT NOT NULL,
  img TEXT NOT NULL, share_count INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS share_ways(id INTEGER PRIMARY KEY, share_type_id INTEGER NOT NULL, name TEXT NOT NULL,
  icon TEXT NOT NULL, content TEXT NOT NULL, url TEXT NOT NULL, title TEXT NOT NULL, icon_path TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS share_records(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  obj_id INTEGER NOT NULL, obj_name TEXT NOT NULL, source_code INTEGER NOT NULL, share_type_id INTEGER NOT NULL,
  share_config_id INTEGER NOT NULL, account TEXT NOT NULL, type INTEGER NOT NULL, day TEXT NOT NULL,
  created TEXT NOT NULL, score INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS play_tasks(id INTEGER PRIMARY KEY, do_type INTEGER NOT NULL, target_id INTEGER NOT NULL,
  target_name TEXT NOT NULL, target_icon TEXT NOT NULL, award_title TEXT NOT NULL, do_qr TEXT NOT NULL,
  remark TEXT NOT NULL, award_score INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS play_bindings(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  play_id INTEGER NOT NULL, do_type INTEGER NOT NULL, to_mobile TEXT NOT NULL, status INTEGER NOT NULL,
  created TEXT NOT NULL, created_epoch INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS play_sms(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, to_mobile TEXT NOT NULL,
  created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS avatars(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  png TEXT NOT NULL, token TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS avatars_by_user ON avatars(user_id);
-- A database kept from when every upload stayed: each user's newest picture, the one its icon shows.
DELETE FROM avatars WHERE id NOT IN (SELECT MAX(id) FROM avatars GROUP BY user_id);
CREATE TABLE IF NOT EXISTS push_channels(channel_id TEXT PRIMARY KEY, api_key TEXT NOT NULL,
  device_token TEXT NOT NULL, push_user_id TEXT NOT NULL, app_id TEXT NOT NULL, stream_token TEXT NOT NULL,
  created TEXT NOT NULL, used INTEGER NOT NULL DEFAULT 0, UNIQUE(api_key, device_token));
CREATE TABLE IF NOT EXISTS one_time_codes(purpose TEXT NOT NULL, holder TEXT NOT NULL, code TEXT NOT NULL,
  expires INTEGER NOT NULL, wrong_tries INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(purpose, holder));
DROP TABLE IF EXISTS sms_codes;
DROP TABLE IF EXISTS image_codes;
CREATE TABLE IF NOT EXISTS sign_ins(user_id INTEGER NOT NULL REFERENCES users(id), day TEXT NOT NULL,
  score INTEGER NOT NULL, PRIMARY KEY(user_id, day));
)sql";

// Where a stored avatar is served.
QString avatarPath(const QString& token) { return QStringLiteral("/avatars/%1.png").arg(token); }

}  // namespace

// db_ opens read-write, so a missing file is created owner-only before SQLite touches it.
ServerStore::ServerStore(const QString& databasePath, ServerClock& clock)
    : databasePath_(databasePath), db_(databasePath), clock_(clock) {
  // Readers (readAvatar) see the store as of their start while a writer goes on, and the writer
  // does not wait for them; the log is cut back to a few megabytes once its pages are written back.
  db_.execScript("PRAGMA journal_mode = WAL; PRAGMA journal_size_limit = 8388608;");
  createSchema();
  // The meta row is written in the same transaction as the catalogue, so a run that stops midway
  // leaves neither, and the next start fills the catalogue again.
  if (!db_.scalar("SELECT 1 FROM meta WHERE key = 'catalogue'")) {
    db_.execScript("BEGIN;");
    DemoCatalogue::populate(*this);
    db_.run("INSERT INTO meta(key, value) VALUES('catalogue', '1')");
    db_.execScript("COMMIT;");
  }
}

void ServerStore::createSchema() {
  db_.execScript(kSchema);
  // Columns a database kept from an earlier server lacks.
  static const struct {
    const char* table;
    const char* column;
    const char* add;
  } added[] = {
      {"users", "push_session", "ALTER TABLE users ADD COLUMN push_session TEXT NOT NULL DEFAULT '';"},
      {"push_channels", "used", "ALTER TABLE push_channels ADD COLUMN used INTEGER NOT NULL DEFAULT 0;"},
      {"avatars", "token", "ALTER TABLE avatars ADD COLUMN token TEXT NOT NULL DEFAULT '';"},
  };
  for (const auto& column : added) {
    if (!db_.scalar("SELECT 1 FROM pragma_table_info(?) WHERE name = ?",
                    {QString::fromLatin1(column.table), QString::fromLatin1(column.column)})) {
      db_.execScript(column.add);
    }
  }
  // Must run after the token column exists and before the unique index on token: untouched rows
  // all hold '', and the unique index could not be built over those duplicates.
  giveAvatarsTokens();
  db_.execScript(
      "CREATE INDEX IF NOT EXISTS push_channels_by_use ON push_channels(used);"
      "CREATE INDEX IF NOT EXISTS users_by_push_channel ON users(push_channel);"
      "CREATE UNIQUE INDEX IF NOT EXISTS avatars_by_token ON avatars(token);");
}

// Pictures kept from a server that served them by their row number ("/avatars/ID.png") get a token,
// and the icons that showed them the new address: the old addresses serve nothing.
void ServerStore::giveAvatarsTokens() {
  // The rows are read into memory and the query finished before any update touches the same table.
  std::vector<std::pair<qint64, qint64>> pictures;
  {
    auto rows = db_.prepare("SELECT id, user_id FROM avatars WHERE token = ''");
    while (rows->step()) pictures.emplace_back(rows->integer(0), rows->integer(1));
  }
  if (pictures.empty()) return;
  // IMMEDIATE takes the write lock at once, so the tokens and icons all change in one transaction.
  db_.execScript("BEGIN IMMEDIATE;");
  for (const auto& [id, userId] : pictures) {
    // randomHex gives two hex characters per byte.
    const QString token = randomHex(kAvatarTokenBytes);
    db_.run("UPDATE avatars SET token = ? WHERE id = ?", {token, id});
    // Only an icon still showing the row-number address moves, e.g. row 7's "/avatars/7.png"
    // becomes avatarPath of the new token; an icon set to anything else stays.
    db_.run("UPDATE users SET icon_path = ? WHERE id = ? AND icon_path = ?",
            {avatarPath(token), userId, QStringLiteral("/avatars/%1.png").arg(id)});
  }
  db_.execScript("COMMIT;");
}

namespace {

// Column order must match the SELECT lists of userByMobile and userById.
ServerStore::User readUser(ServerDatabase::Statement& row) {
  ServerStore::User user;
  user.id = row.integer(0);
  user.mobile = row.text(1);
  user.secret = row.text(2);
  user.nickName = row.text(3);
  user.iconPath = row.text(4);
  user.score = row.integer(5);
  user.inviteCode = row.text(6);
  return user;
}

}  // namespace

std::optional<ServerStore::User> ServerStore::userByMobile(const QString& mobile) {
  auto row =
      db_.prepare("SELECT id, mobile, secret, nick_name, icon_path, score, invite_code FROM users WHERE mobile = ?");
  row->bind(1, mobile);
  if (!row->step()) return std::nullopt;
  return readUser(*row);
}

std::optional<ServerStore::User> ServerStore::userById(qint64 id) {
  auto row = db_.prepare("SELECT id, mobile, secret, nick_name, icon_path, score, invite_code FROM users WHERE id = ?");
  row->bind(1, id);
  if (!row->step()) return std::nullopt;
  return readUser(*row);
}

ServerStore::User ServerStore::createUser(const QString& mobile) {
  // 16 random bytes give a 32-character hex secret; the invite code is "Q" and seven digits, eight
  // characters in all.
  const QString secret = randomHex(16);
  const QString inviteCode = QStringLiteral("Q") + randomDigits(7);
  // E.g. a mobile ending in 5678 gives the nickname 用户5678; a mobile shorter than four characters
  // is used whole.
  const QString nickName = QStringLiteral("用户") + mobile.right(4);
  // mobile is UNIQUE, so an existing number makes this insert throw through Statement::step.
  db_.run("INSERT INTO users(mobile, secret, nick_name, invite_code, created) VALUES(?, ?, ?, ?, ?)",
          {mobile, secret, nickName, inviteCode, clock_.stamp()});
  const qint64 id = db_.lastInsertId();
  populateUser(id);
  // Friends who invited this number earn their reward now that it has an account.
  auto invites =
      db_.prepare("SELECT id, user_id FROM play_bindings WHERE to_mobile = ? AND do_type = 1 AND status = 0");
  invites->bind(1, mobile);
  while (invites->step()) {
    db_.run("UPDATE play_bindings SET status = 1 WHERE id = ?", {invites->integer(0)});
    changeBeans(invites->integer(1), kInvitationScore, QStringLiteral("邀请好友注册奖励"));
  }
  // The row was inserted just above on the same connection, so the lookup finds it.
  return *userById(id);
}

void ServerStore::populateUser(qint64 userId) {
  DemoCatalogue::populateUser(*this, userId);
  if (userHistory_) DemoEarnHistory::populateUser(*this, userId);
}

QString ServerStore::openSession(qint64 userId) {
  // One session per user: a new sign-in ends the one before, and a channel reported under the old
  // token stops counting as serving the user, since kServedByTheirChannel joins on that token.
  db_.run("DELETE FROM sessions WHERE user_id = ?", {userId});
  // 16 random bytes give 32 upper-case hex characters.
  const QString token = randomHex(16).toUpper();
  db_.run("INSERT INTO sessions(token, user_id, expires) VALUES(?, ?, ?)",
          {token, userId, clock_.epochSeconds() + kSessionSeconds});
  return token;
}

std::optional<qint64> ServerStore::sessionUser(const QString& token) {
  // A session stops working at the second its expiry is reached; its row stays until the user's
  // next openSession or a close.
  return db_.scalar("SELECT user_id FROM sessions WHERE token = ? AND expires > ?", {token, clock_.epochSeconds()});
}

void ServerStore::closeSession(const QString& token) { db_.run("DELETE FROM sessions WHERE token = ?", {token}); }

void ServerStore::expireAllSessions() { db_.run("DELETE FROM sessions"); }

void ServerStore::closeSessionOf(const QString& token, qint64 userId) {
  // Deletes only when the token belongs to that user; any other token is left alone.
  db_.run("DELETE FROM sessions WHERE token = ? AND user_id = ?", {token, userId});
}

namespace {

// The users with a channel that serves them now: reported in a session that has not ended (its
// expiry the one value bound).
constexpr std::string_view kServedByTheirChannel =
    "FROM users u JOIN sessions s ON s.token = u.push_session AND s.user_id = u.id "
    "WHERE u.push_channel <> '' AND s.expires > ?";

}  // namespace

QString ServerStore::pushChannelOf(qint64 userId) {
  // The shared fragment's expiry placeholder comes first, so the clock binds to 1 and the added
  // condition to 2.
  auto row = db_.prepare(("SELECT u.push_channel " + std::string(kServedByTheirChannel) + " AND u.id = ?").c_str());
  row->bind(1, clock_.epochSeconds()).bind(2, userId);
  // Empty when the user has no channel or the session it was reported in has ended.
  return row->step() ? row->text(0) : QString();
}

bool ServerStore::channelServesSession(const QString& channelId) {
  auto row =
      db_.prepare(("SELECT 1 " + std::string(kServedByTheirChannel) + " AND u.push_channel = ? LIMIT 1").c_str());
  // True if any user whose session is still going has this channel.
  row->bind(1, clock_.epochSeconds()).bind(2, channelId);
  return row->step();
}

ServerStore::StoredAvatar ServerStore::replaceAvatar(qint64 userId, const QByteArray& png) {
  // The new picture goes in before the one before goes out, in one transaction. The pages the one
  // before frees take the next upload: the file does not grow with each upload.
  db_.execScript("BEGIN IMMEDIATE;");
  try {
    StoredAvatar stored;
    stored.token = randomHex(kAvatarTokenBytes);
    // The PNG is stored as base64 text in a TEXT column.
    db_.run("INSERT INTO avatars(user_id, png, token) VALUES(?, ?, ?)",
            {userId, QString::fromLatin1(png.toBase64()), stored.token});
    const qint64 id = db_.lastInsertId();
    // The tokens of the user's other pictures go back to the caller in stored.replaced; since each
    // upload leaves only the newest, this is normally one.
    auto before = db_.prepare("SELECT token FROM avatars WHERE user_id = ? AND id <> ?");
    before->bind(1, userId).bind(2, id);
    while (before->step()) stored.replaced.push_back(before->text(0));
    // The read statement is finalized before the rows it read are deleted.
    before.reset();
    db_.run("DELETE FROM avatars WHERE user_id = ? AND id <> ?", {userId, id});
    stored.path = avatarPath(stored.token);
    db_.run("UPDATE users SET icon_path = ? WHERE id = ?", {stored.path, userId});
    db_.execScript("COMMIT;");
    return stored;
  } catch (const std::exception&) {
    // If SQLite has already rolled the transaction back, this ROLLBACK fails and that failure is
    // swallowed; the original exception is rethrown either way.
    try {
      db_.execScript("ROLLBACK;");
    } catch (const std::exception&) {
      // Already rolled back by SQLite itself.
    }
    throw;
  }
}

QByteArray ServerStore::readAvatar(const QString& token, const std::function<void()>& whileReading) {
  std::unique_ptr<ServerDatabase> reader = takeReader();
  QByteArray png;
  {
    // One statement, one read transaction: the row as it stood when the first step began.
    auto row = reader->prepare("SELECT png FROM avatars WHERE token = ?");
    row->bind(1, token);
    if (row->step()) {
      // Runs after the first step, inside the read transaction, so a write made while it runs does
      // not change the row this statement returns.
      if (whileReading) whileReading();
      // Decoding copies the bytes out of SQLite's buffer before the statement is finalized at the
      // end of the block; an unknown token leaves png empty.
      png = QByteArray::fromBase64(row->bytesInPlace(0));
    }
  }
  // The statement is gone by now, so a pooled connection never holds an open read.
  giveBackReader(std::move(reader));
  return png;
}

std::unique_ptr<ServerDatabase> ServerStore::takeReader() {
  {
    std::lock_guard lock(readersMutex_);
    // The connection returned most recently is reused first.
    if (!idleReaders_.empty()) {
      std::unique_ptr<ServerDatabase> reader = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return reader;
    }
  }
  // Opened outside the lock, so several threads may open connections at once; giveBackReader drops
  // the surplus. ReadOnly needs the file to exist, which db_ has ensured.
  auto reader = std::make_unique<ServerDatabase>(databasePath_, ServerDatabase::Access::ReadOnly);
  // A picture is read once and kept by the caller: the pages it passes need not stay.
  reader->execScript("PRAGMA cache_size = -256;");
  return reader;
}

void ServerStore::giveBackReader(std::unique_ptr<ServerDatabase> reader) {
  std::lock_guard lock(readersMutex_);
  // At most kIdleReaders connections are kept; a surplus one is destroyed here, closing its
  // connection.
  if (idleReaders_.size() < kIdleReaders) idleReaders_.push_back(std::move(reader));
}

void ServerStore::changeBeans(qint64 userId, qint64 delta, const QString& reason) {
  // A zero change writes no history row; a negative delta lowers the score by that amount.
  if (delta == 0) return;
  db_.run("UPDATE users SET score = score + ? WHERE id = ?", {delta, userId});
  db_.run("INSERT INTO bean_history(user_id, created, reason, score) VALUES(?, ?, ?, ?)",
          {userId, clock_.stamp(), reason, delta});
}

qint64 ServerStore::beans(qint64 userId) {
  // An unknown user reads as 0.
  return db_.scalar("SELECT score FROM users WHERE id = ?", {userId}).value_or(0);
}

qint64 ServerStore::unreadSingleMessages(qint64 userId) {
  // The LEFT JOIN with COALESCE counts a message with no state row as unread and not deleted; only
  // the user's own messages with send_type 1 count.
  return db_
      .scalar(
          "SELECT COUNT(*) FROM messages m LEFT JOIN message_state s ON s.message_id = m.id AND s.user_id = ? "
          "WHERE m.user_id = ? AND m.send_type = 1 AND COALESCE(s.is_read, 0) = 0 AND COALESCE(s.deleted, 0) = 0",
          {userId, userId})
      .value_or(0);
}

void ServerStore::issueCode(const CodeRule& rule, const QString& holder, const QString& code) {
  // A lifetime of 0 or less stores expiry 0, which useCode treats as never expiring.
  const qint64 expires = rule.lifetimeSeconds > 0 ? clock_.epochSeconds() + rule.lifetimeSeconds : 0;
  // A new code for the same purpose and holder replaces the pending one and resets its wrong tries
  // to 0.
  db_.run("INSERT OR REPLACE INTO one_time_codes(purpose, holder, code, expires, wrong_tries) VALUES(?, ?, ?, ?, 0)",
          {QString::fromLatin1(rule.purpose), holder, code, expires});
}

bool ServerStore::useCode(const CodeRule& rule, const QString& holder, const QString& given) {
  const QString purpose = QString::fromLatin1(rule.purpose);
  auto row = db_.prepare("SELECT code, expires, wrong_tries FROM one_time_codes WHERE purpose = ? AND holder = ?");
  row->bind(1, purpose).bind(2, holder);
  // With no pending code the answer is false and nothing is counted.
  if (!row->step()) return false;
  const QString code = row->text(0);
  const qint64 expires = row->integer(1);
  const qint64 wrongTries = row->integer(2);
  // The read is finalized before the writes below.
  row.reset();
  // An expired code is deleted, and the answer is false even if the given code matches.
  if (expires > 0 && expires <= clock_.epochSeconds()) {
    db_.run("DELETE FROM one_time_codes WHERE purpose = ? AND holder = ?", {purpose, holder});
    return false;
  }
  // An empty answer never matches, even against an empty stored code.
  if (!given.isEmpty() && given == code) {
    db_.run("DELETE FROM one_time_codes WHERE purpose = ? AND holder = ?", {purpose, holder});
    return true;
  }
  // E.g. with rule.wrongTries = 3, the first two misses store counts 1 and 2, and the third (2 + 1
  // >= 3) deletes the code, so the right code given after that fails. With a rule of 1 or less,
  // the first miss deletes it.
  if (wrongTries + 1 >= rule.wrongTries) {
    db_.run("DELETE FROM one_time_codes WHERE purpose = ? AND holder = ?", {purpose, holder});
  } else {
    db_.run("UPDATE one_time_codes SET wrong_tries = wrong_tries + 1 WHERE purpose = ? AND holder = ?",
            {purpose, holder});
  }
  return false;
}

std::optional<QString> ServerStore::pendingCode(const CodeRule& rule, const QString& holder) {
  // Returns the stored code whatever its expiry; only useCode removes an expired one.
  auto row = db_.prepare("SELECT code FROM one_time_codes WHERE purpose = ? AND holder = ?");
  row->bind(1, QString::fromLatin1(rule.purpose)).bind(2, holder);
  if (!row->step()) return std::nullopt;
  return row->text(0);
}

QString ServerStore::randomDigits(int count) {
  QString digits;
  for (int i = 0; i < count; ++i) {
    // Each digit is drawn 0 to 9 from the system generator; a count of 0 or less gives an empty
    // string.
    digits += QChar(u'0' + static_cast<char16_t>(QRandomGenerator::system()->bounded(10)));
  }
  return digits;
}

QString ServerStore::randomHex(int bytes) {
  QByteArray raw(bytes, '\0');
  // Throws rather than return a value built without random bytes; the result has two lower-case
  // hex characters per byte.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) {
    throw std::runtime_error("the system gave no random bytes");
  }
  return QString::fromLatin1(raw.toHex());
}
