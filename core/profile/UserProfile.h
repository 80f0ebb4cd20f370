#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/model/UserInfo.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/StoredDictionary.h"

class BackgroundImageLoader;

// The one store of the signed-in user and of a few device-wide values, kept whole in
// "userProfile.plist" (format version 4) in the documents folder so that a session survives a
// restart.
//
// Every write-through setter that changes its value rewrites the whole file at once (atomically,
// owner-only: it holds the access token and the user's secret). A damaged file is moved aside and
// the store starts empty; a file that cannot be read now is neither moved nor written over: the
// store starts empty in memory, and the first change after the file reads again is laid over it. Texts are "none" when
// absent; an empty text is a value (an empty token still counts as signed in). `ios_status`, in-place edits of the user
// record (editUserInfo) and the bean score added from replies stay in memory.
//
// Thread safety: the request workers and the main thread both read and write the store. One lock
// guards every field, the in-memory dictionary and the file write, so each setter is seen whole and
// the file always matches some state the store was in. Use performAtomically for a sequence of
// setters that other threads must not see half done (signing in, clearing the session).
//
// Answers of ended sessions: on a thread whose SessionScope names a session the store no longer
// holds (the answer to a request of a session signed out or replaced since), every setter and edit
// does nothing; the check is made under the store's lock, so it holds however late the answer's
// callback runs.
class UserProfile {
public:
  static constexpr int kVersion = 4;
  static inline const QString kFileName = QStringLiteral("userProfile.plist");

  // The shared store, made on first use from the current home's file; never released.
  static UserProfile& sharedInstance();

  // Tests: puts the shared store back to what a fresh process would load from the current home's
  // file (defaults, then the file), dropping running background downloads and the installed image
  // loader. Call it after pointing FLOWAPP_HOME at the test's own home, while no other thread
  // uses the store.
  static void resetForTesting();

  // Runs `steps` (setters and getters of this store) under the store's lock, so that no other
  // thread sees the store between two of them. Keep it short: nothing in it may wait for another
  // thread that uses the store.
  void performAtomically(const std::function<void(UserProfile&)>& steps);

  // The file this store writes.
  [[nodiscard]] QString filePath() const;

  // ---- Which session ----
  // Which session the store holds, as a number that moves on whenever a sign-in stores a new
  // session or the session is cleared (never with a renewal of the one held); in memory only. A
  // request takes this when it goes out, and its answer writes only while it is still held (through
  // performForSession, or under a SessionScope naming it), so that it never lands on a session that
  // came after.
  [[nodiscard]] quint64 sessionSerial() const;
  // A new session, or none: only through UseLoginManagerd::replaceSession, in the same step as the
  // setters that store or clear it.
  void beginSession();
  // Runs `steps` as performAtomically does, but only while the store still holds the session
  // `serial`; false, with nothing run, once another session (or none) took its place.
  bool performForSession(quint64 serial, const std::function<void(UserProfile&)>& steps);

  // ---- The user record ----
  // Posted on the main queue, with no object, after the held record changed (set, edited, or beans
  // added): a screen that shows any of it reads it again. A reply's beans are added on the
  // request's thread once its success has returned, so a screen that read the record in that
  // success may have read it before them.
  static inline const QString kUserInfoChangedNotification = QStringLiteral("UserProfileUserInfoChangedNotification");
  // Held as a shared, unchanging record; setUserInfo compares by identity (the same pointer is no
  // change, an equal copy is). Null means none.
  [[nodiscard]] std::shared_ptr<const UserInfo> userInfo() const;
  void setUserInfo(std::shared_ptr<const UserInfo> value);
  // Changes the held record in memory only (nick name, avatar, score...): the file keeps the
  // record as last set until another record is set. Does nothing without a record.
  void editUserInfo(const std::function<void(UserInfo&)>& change);
  // Adds `delta` beans to the held record's score, in memory only.
  void addToScore(qint64 delta);

  // ---- Session and account texts ----
  [[nodiscard]] std::optional<QString> accessToken() const;
  void setAccessToken(const std::optional<QString>& value);
  [[nodiscard]] std::optional<QString> mobile() const;
  void setMobile(const std::optional<QString>& value);
  [[nodiscard]] std::optional<QString> inviteCode() const;
  void setInviteCode(const std::optional<QString>& value);
  [[nodiscard]] std::optional<QString> mobiPrefix() const;
  void setMobiPrefix(const std::optional<QString>& value);
  [[nodiscard]] std::optional<QString> unicPrefix() const;
  void setUnicPrefix(const std::optional<QString>& value);
  [[nodiscard]] std::optional<QString> cdmaPrefix() const;
  void setCdmaPrefix(const std::optional<QString>& value);
  [[nodiscard]] std::optional<QString> ipPrefix() const;
  void setIpPrefix(const std::optional<QString>& value);
  [[nodiscard]] std::optional<QString> giftUrl() const;
  void setGiftUrl(const std::optional<QString>& value);
  [[nodiscard]] std::optional<QString> installDate() const;
  void setInstallDate(const std::optional<QString>& value);

  // ---- Counts and flags ----
  [[nodiscard]] qint64 isNewUser() const;
  void setIsNewUser(qint64 value);
  [[nodiscard]] qint64 msgCount_dan() const;
  void setMsgCount_dan(qint64 value);
  [[nodiscard]] qint64 msgCount_qun() const;
  void setMsgCount_qun(qint64 value);
  // Stored as a flag (count != 0), so it reads back as 0 or 1.
  [[nodiscard]] qint64 unReadMessageCount() const;
  void setUnReadMessageCount(qint64 value);
  [[nodiscard]] qint64 expValue() const;
  void setExpValue(qint64 value);
  [[nodiscard]] qint64 flowValue() const;
  void setFlowValue(qint64 value);
  [[nodiscard]] bool isFirstLaunch() const;
  void setIsFirstLaunch(bool value);
  [[nodiscard]] bool isFirstResponse() const;
  void setIsFirstResponse(bool value);
  [[nodiscard]] bool isBindInstallCalled() const;
  void setIsBindInstallCalled(bool value);
  [[nodiscard]] bool isFlashMessage() const;
  void setIsFlashMessage(bool value);

  // The configuration's status flag from the sign-in reply. setIos_status keeps it in memory only;
  // setios_status also writes it under "ios_status", which loading never reads back.
  [[nodiscard]] qint64 ios_status() const;
  void setIos_status(qint64 value);
  void setios_status(qint64 value);

  // ---- System configuration ----
  // Stored under "sysConfigList". Values are not objects here: setting any value is a change;
  // setting none over none is not.
  [[nodiscard]] std::optional<QVariantMap> sysConfigDic() const;
  void setSysConfigDic(const std::optional<QVariantMap>& value);

  // ---- Background images ----
  // A list of dictionaries, each with a "url" text. Setting a different list cancels the running
  // downloads, fetches the images the object cache lacks and drops those no longer listed; the
  // list reaches the file only when one of its downloads succeeds. Without an installed loader
  // only the field changes.
  [[nodiscard]] std::optional<QVariantList> loadBg() const;
  void setLoadBg(const std::optional<QVariantList>& value);
  void setBackgroundImageLoader(std::shared_ptr<BackgroundImageLoader> loader);
  // True when some element of `array`, taken as a dictionary, has a "url" equal to `url`.
  [[nodiscard]] static bool bgArray(const std::optional<QVariantList>& array, const std::optional<QString>& url);

  UserProfile(const UserProfile&) = delete;
  UserProfile& operator=(const UserProfile&) = delete;

private:
  friend class kit::NoDestructor<UserProfile>;
  struct LoadSlot;

  UserProfile();
  void loadLocked();       // defaults, then the file
  void afterReadLocked();  // the fields from what the file held, and the version
  void applyFileLocked();
  void setLocked(const QString& key, const QVariant& value);  // in the file too (an invalid value: removed)
  void setTextLocked(std::optional<QString>& field, const std::optional<QString>& value, const QString& key);
  void setIntegerLocked(qint64& field, qint64 value, const QString& key);
  void setFlagLocked(bool& field, bool value, const QString& key);
  // False (and logged) while this thread answers for a session the store no longer holds.
  [[nodiscard]] bool writableLocked() const;
  static void postUserInfoChanged();
  void finishLoad(const std::shared_ptr<LoadSlot>& slot, bool imageStored, const QVariantList& list);

  mutable std::recursive_mutex mutex_;
  kit::StoredDictionary store_{QStringLiteral("user profile")};  // mirrors the file, written whole

  quint64 sessionSerial_ = 0;
  std::shared_ptr<const UserInfo> userInfo_;
  std::optional<QString> accessToken_;
  std::optional<QString> mobile_;
  std::optional<QString> inviteCode_;
  std::optional<QString> mobiPrefix_;
  std::optional<QString> unicPrefix_;
  std::optional<QString> cdmaPrefix_;
  std::optional<QString> ipPrefix_;
  std::optional<QString> giftUrl_;
  std::optional<QString> installDate_;
  qint64 isNewUser_ = 0;
  qint64 msgCount_dan_ = 0;
  qint64 msgCount_qun_ = 0;
  qint64 unReadMessageCount_ = 0;
  qint64 expValue_ = 0;
  qint64 flowValue_ = 0;
  qint64 ios_status_ = 0;
  bool isFirstLaunch_ = true;
  bool isFirstResponse_ = true;
  bool isBindInstallCalled_ = false;
  bool isFlashMessage_ = true;
  std::optional<QVariantMap> sysConfigDic_;
  std::optional<QVariantList> loadBg_;

  std::shared_ptr<BackgroundImageLoader> loader_;
  std::vector<std::shared_ptr<LoadSlot>> requests_;  // downloads started by setLoadBg, not finished
};
