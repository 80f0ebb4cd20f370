#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kit {

// The keychain stand-in: small secret items (generic passwords) by service and account, kept in
// one property-list file in the app home that only its owner can read (mode 0600, folder 0700).
//
// Operations mirror the platform keychain's add / find / delete: add refuses an item that exists,
// find answers the stored bytes. Calls are serialised within the process. A damaged store file is
// moved aside (kept, never overwritten) and a fresh store begins; one that cannot be read now is
// left as it is, and every call answers IOError until it reads.
class Keychain {
public:
  enum class Status { Success, DuplicateItem, ItemNotFound, IOError };

  // What names an item: a class (only generic passwords exist here), service, account, and the
  // accessibility the item was saved with (kept as given; every item is readable once the process
  // runs).
  struct Query {
    QString itemClass = QStringLiteral("genp");
    QString service;
    QString account;
    QString accessible;
  };

  static Status add(const Query& query, const QByteArray& data);
  // The item's bytes, or none (`status` says why: not found, or the store is unreadable).
  [[nodiscard]] static std::optional<QByteArray> find(const Query& query, Status* status = nullptr);
  // Deletes every item of the query's class, service and account.
  static Status remove(const Query& query);

  // The store file of the current app home.
  [[nodiscard]] static QString filePath();
};

}  // namespace kit
