#pragma once

#include <QString>
#include <QStringList>

// The message screens' shared reading of a message's state: the status text of `status` (bit 0
// read on the server, bit 1 beans claimed), the id text that the phone's lists hold, and the two
// lists of group messages the phone keeps in user defaults ("MsgReadArray", "MsgDeleArray").
namespace MessageStatus {

inline const QString kReadArrayKey = QStringLiteral("MsgReadArray");
inline const QString kDeleteArrayKey = QStringLiteral("MsgDeleArray");

// The status in binary digits, zero-padded to at least four ("0000" for 0, "0101" for 5, "10000"
// for 16): each step reads the digits as a 32-bit number, so 1024 and above give "2147483647",
// and every negative status gives "0000".
[[nodiscard]] QString toBinary(qint64 n);
// A single message is read when its status text from index 3 on is "1", unread when it is "0";
// a status text of five or more digits is neither.
[[nodiscard]] bool isReadOnServer(qint64 status);
[[nodiscard]] bool isUnreadOnServer(qint64 status);
// The character at index 2 of the status text, read as a number, is 1.
[[nodiscard]] bool beansClaimed(qint64 status);
// The id as the lists hold it ("%ld").
[[nodiscard]] QString idText(qint64 id);

// A list as last saved; empty when the key is missing.
[[nodiscard]] QStringList savedList(const QString& key);
// Writes the list whole.
void saveList(const QString& key, const QStringList& list);

}  // namespace MessageStatus
