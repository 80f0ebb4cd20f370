#include "core/profile/UserProfile.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

#include "core/model/ModelMapper.h"
#include "core/profile/BackgroundImageLoader.h"
#include "core/profile/SessionScope.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"

namespace {

// Keys of the file; each field is stored under its own name except sysConfigDic.
const QString kVersionKey = QStringLiteral("version");
const QString kUserInfo = QStringLiteral("userInfo");
const QString kAccessToken = QStringLiteral("accessToken");
const QString kMobile = QStringLiteral("mobile");
const QString kInviteCode = QStringLiteral("inviteCode");
const QString kMobiPrefix = QStringLiteral("mobiPrefix");
const QString kUnicPrefix = QStringLiteral("unicPrefix");
const QString kCdmaPrefix = QStringLiteral("cdmaPrefix");
const QString kIpPrefix = QStringLiteral("ipPrefix");
const QString kIsNewUser = QStringLiteral("isNewUser");
const QString kGiftUrl = QStringLiteral("giftUrl");
const QString kMsgCountDan = QStringLiteral("msgCount_dan");
const QString kMsgCountQun = QStringLiteral("msgCount_qun");
const QString kUnReadMessageCount = QStringLiteral("unReadMessageCount");
const QString kInstallDate = QStringLiteral("installDate");
const QString kSysConfigList = QStringLiteral("sysConfigList");
const QString kLoadBg = QStringLiteral("loadBg");
const QString kIsFirstLaunch = QStringLiteral("isFirstLaunch");
const QString kIsFirstResponse = QStringLiteral("isFirstResponse");
const QString kIsBindInstallCalled = QStringLiteral("isBindInstallCalled");
const QString kIsFlashMessage = QStringLiteral("isFlashMessage");
const QString kExpValue = QStringLiteral("expValue");
const QString kFlowValue = QStringLiteral("flowValue");
const QString kIosStatus = QStringLiteral("ios_status");
const QString kUrl = QStringLiteral("url");

// A stored value's truth as the platform reads it: flags, numbers other than 0, and texts that
// start with Y, T or a non-zero number.
bool boolValue(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool();
  }
  if (value.typeId() == QMetaType::QString) {
    const QString text = kit::text::trimWhitespaceAndNewlines(value.toString());
    if (!text.isEmpty() && QStringLiteral("YyTt").contains(text.front())) {
      return true;
    }
    return kit::text::integerValue(text) != 0;
  }
  return kit::text::doubleValue(value) != 0.0;
}

// A stored text; other kinds (a number where a text belongs) do not load.
std::optional<QString> textValue(const QVariantMap& dict, const QString& key) {
  const QVariant value = dict.value(key);
  if (value.typeId() != QMetaType::QString) {
    return std::nullopt;
  }
  return value.toString();
}

}  // namespace

struct UserProfile::LoadSlot {
  QString url;
  std::shared_ptr<BackgroundImageLoader::Request> request;
};

UserProfile& UserProfile::sharedInstance() {
  static kit::NoDestructor<UserProfile> store;  // workers may use it while the process exits
  return *store;
}

void UserProfile::resetForTesting() {
  UserProfile& store = sharedInstance();
  std::lock_guard lock(store.mutex_);
  for (const auto& slot : store.requests_) {
    if (slot->request) {
      slot->request->cancel();
    }
  }
  store.requests_.clear();
  store.loader_.reset();
  store.loadLocked();
  // As in a new process: an answer still on its way from before belongs to no session held now.
  ++store.sessionSerial_;
}

UserProfile::UserProfile() {
  std::lock_guard lock(mutex_);
  loadLocked();
}

void UserProfile::performAtomically(const std::function<void(UserProfile&)>& steps) {
  std::lock_guard lock(mutex_);
  steps(*this);
}

quint64 UserProfile::sessionSerial() const {
  std::lock_guard lock(mutex_);
  return sessionSerial_;
}

void UserProfile::beginSession() {
  std::lock_guard lock(mutex_);
  ++sessionSerial_;
}

bool UserProfile::performForSession(quint64 serial, const std::function<void(UserProfile&)>& steps) {
  std::lock_guard lock(mutex_);
  if (serial != sessionSerial_) return false;
  steps(*this);
  return true;
}

bool UserProfile::writableLocked() const {
  const std::optional<quint64> acting = SessionScope::current();
  if (!acting || *acting == sessionSerial_) return true;
  kit::log(QStringLiteral("user profile: a write for a session that has ended is dropped"));
  return false;
}

QString UserProfile::filePath() const {
  std::lock_guard lock(mutex_);
  return store_.path();
}

// ---- loading and writing ----

void UserProfile::loadLocked() {
  userInfo_.reset();
  accessToken_.reset();
  mobile_.reset();
  inviteCode_.reset();
  mobiPrefix_.reset();
  unicPrefix_.reset();
  cdmaPrefix_.reset();
  ipPrefix_.reset();
  giftUrl_.reset();
  installDate_.reset();
  isNewUser_ = 0;
  msgCount_dan_ = 0;
  msgCount_qun_ = 0;
  unReadMessageCount_ = 0;
  expValue_ = 0;
  flowValue_ = 0;
  ios_status_ = 0;
  isFirstLaunch_ = true;
  isFirstResponse_ = true;
  isBindInstallCalled_ = false;
  isFlashMessage_ = true;
  sysConfigDic_.reset();
  loadBg_.reset();

  store_.load(QDir(kit::Paths::documents()).filePath(kFileName));
  afterReadLocked();
}

void UserProfile::afterReadLocked() {
  // Another version loads nothing; its keys stay and are written back with the next change.
  if (kit::text::intValue(store_.values().value(kVersionKey)) == kVersion) {
    applyFileLocked();
  }
  // A missing or damaged file starts an empty dictionary; the first change writes a good file.
  if (store_.values().value(kVersionKey) != QVariant(kVersion)) store_.set(kVersionKey, kVersion);
}

void UserProfile::applyFileLocked() {
  const QVariantMap& dict = store_.values();
  // A record that does not fit its model is dropped without a word, as a corrupt one would be. One
  // already in memory was set, and maybe edited, since the file was read: it stays.
  if (!userInfo_) {
    ModelResult<UserInfo> record = ModelMapper::fill<UserInfo>(dict.value(kUserInfo));
    if (record.ok()) {
      userInfo_ = std::make_shared<const UserInfo>(std::move(record).value());
    }
  }
  const QVariant sysConfig = dict.value(kSysConfigList);
  if (sysConfig.typeId() == QMetaType::QVariantMap) {
    sysConfigDic_ = sysConfig.toMap();
  }
  // A list in memory was set since (its pictures may still be loading): it stays.
  const QVariant loadBg = dict.value(kLoadBg);
  if (!loadBg_ && loadBg.typeId() == QMetaType::QVariantList) {
    loadBg_ = loadBg.toList();
  }
  auto flag = [&](const QString& key, bool fallback) {
    return dict.contains(key) ? boolValue(dict.value(key)) : fallback;
  };
  isFirstLaunch_ = flag(kIsFirstLaunch, true);
  isFirstResponse_ = flag(kIsFirstResponse, true);
  isBindInstallCalled_ = flag(kIsBindInstallCalled, false);
  isFlashMessage_ = flag(kIsFlashMessage, true);
  unReadMessageCount_ = flag(kUnReadMessageCount, false) ? 1 : 0;
  expValue_ = kit::text::integerValue(dict.value(kExpValue));
  flowValue_ = kit::text::integerValue(dict.value(kFlowValue));
  accessToken_ = textValue(dict, kAccessToken);
  installDate_ = textValue(dict, kInstallDate);
  inviteCode_ = textValue(dict, kInviteCode);
  mobiPrefix_ = textValue(dict, kMobiPrefix);
  unicPrefix_ = textValue(dict, kUnicPrefix);
  cdmaPrefix_ = textValue(dict, kCdmaPrefix);
  ipPrefix_ = textValue(dict, kIpPrefix);
  isNewUser_ = kit::text::integerValue(dict.value(kIsNewUser));
  mobile_ = textValue(dict, kMobile);
  giftUrl_ = textValue(dict, kGiftUrl);
  msgCount_dan_ = kit::text::integerValue(dict.value(kMsgCountDan));
  msgCount_qun_ = kit::text::integerValue(dict.value(kMsgCountQun));
}

void UserProfile::setLocked(const QString& key, const QVariant& value) {
  store_.set(key, value);
  // A file that read again first brings back what it holds, under what changed meanwhile; a write
  // that fails keeps the change in memory, and the next change tries again (both logged).
  if (store_.write() == kit::StoredDictionary::Write::ReadAgainAndWritten) afterReadLocked();
}

void UserProfile::setTextLocked(std::optional<QString>& field, const std::optional<QString>& value,
                                const QString& key) {
  if (!writableLocked()) return;
  // Equality is asked of the old value: an absent old value never equals, so none over none writes.
  if (field && value && *field == *value) {
    return;
  }
  // While the file cannot be read, none over none is no change to lay over it later (the session
  // cleared at start for want of a token must not clear the token the file still holds).
  if (store_.unreadable() && !field && !value) {
    return;
  }
  field = value;
  setLocked(key, value ? QVariant(*value) : QVariant());
}

void UserProfile::setIntegerLocked(qint64& field, qint64 value, const QString& key) {
  if (!writableLocked()) return;
  if (field == value) {
    return;
  }
  field = value;
  setLocked(key, QVariant::fromValue<qlonglong>(value));
}

void UserProfile::setFlagLocked(bool& field, bool value, const QString& key) {
  if (!writableLocked()) return;
  if (field == value) {
    return;
  }
  field = value;
  setLocked(key, value);
}

// ---- the user record ----

std::shared_ptr<const UserInfo> UserProfile::userInfo() const {
  std::lock_guard lock(mutex_);
  return userInfo_;
}

void UserProfile::setUserInfo(std::shared_ptr<const UserInfo> value) {
  {
    std::lock_guard lock(mutex_);
    if (userInfo_ == value || !writableLocked()) {
      return;
    }
    userInfo_ = std::move(value);
    setLocked(kUserInfo, userInfo_ ? QVariant(ModelMapper::toMap(*userInfo_)) : QVariant());
  }
  postUserInfoChanged();
}

void UserProfile::editUserInfo(const std::function<void(UserInfo&)>& change) {
  {
    std::lock_guard lock(mutex_);
    if (!userInfo_ || !writableLocked()) {
      return;
    }
    // Readers hold the old record; they keep a consistent copy while this one takes its place.
    auto edited = std::make_shared<UserInfo>(*userInfo_);
    change(*edited);
    userInfo_ = std::move(edited);
  }
  postUserInfoChanged();
}

void UserProfile::postUserInfoChanged() {
  kit::mainQueue().async([] { kit::NotificationCenter::defaultCenter().post(kUserInfoChangedNotification); });
}

void UserProfile::addToScore(qint64 delta) {
  editUserInfo([delta](UserInfo& info) { info.score += delta; });
}

// ---- texts ----

#define PROFILE_TEXT(getter, setter, member, key)                 \
  std::optional<QString> UserProfile::getter() const {            \
    std::lock_guard lock(mutex_);                                 \
    return member;                                                \
  }                                                               \
  void UserProfile::setter(const std::optional<QString>& value) { \
    std::lock_guard lock(mutex_);                                 \
    setTextLocked(member, value, key);                            \
  }

PROFILE_TEXT(accessToken, setAccessToken, accessToken_, kAccessToken)
PROFILE_TEXT(mobile, setMobile, mobile_, kMobile)
PROFILE_TEXT(inviteCode, setInviteCode, inviteCode_, kInviteCode)
PROFILE_TEXT(mobiPrefix, setMobiPrefix, mobiPrefix_, kMobiPrefix)
PROFILE_TEXT(unicPrefix, setUnicPrefix, unicPrefix_, kUnicPrefix)
PROFILE_TEXT(cdmaPrefix, setCdmaPrefix, cdmaPrefix_, kCdmaPrefix)
PROFILE_TEXT(ipPrefix, setIpPrefix, ipPrefix_, kIpPrefix)
PROFILE_TEXT(giftUrl, setGiftUrl, giftUrl_, kGiftUrl)
PROFILE_TEXT(installDate, setInstallDate, installDate_, kInstallDate)
#undef PROFILE_TEXT

// ---- counts and flags ----

#define PROFILE_INTEGER(getter, setter, member, key) \
  qint64 UserProfile::getter() const {               \
    std::lock_guard lock(mutex_);                    \
    return member;                                   \
  }                                                  \
  void UserProfile::setter(qint64 value) {           \
    std::lock_guard lock(mutex_);                    \
    setIntegerLocked(member, value, key);            \
  }

PROFILE_INTEGER(isNewUser, setIsNewUser, isNewUser_, kIsNewUser)
PROFILE_INTEGER(msgCount_dan, setMsgCount_dan, msgCount_dan_, kMsgCountDan)
PROFILE_INTEGER(msgCount_qun, setMsgCount_qun, msgCount_qun_, kMsgCountQun)
PROFILE_INTEGER(expValue, setExpValue, expValue_, kExpValue)
PROFILE_INTEGER(flowValue, setFlowValue, flowValue_, kFlowValue)
#undef PROFILE_INTEGER

#define PROFILE_FLAG(getter, setter, member, key) \
  bool UserProfile::getter() const {              \
    std::lock_guard lock(mutex_);                 \
    return member;                                \
  }                                               \
  void UserProfile::setter(bool value) {          \
    std::lock_guard lock(mutex_);                 \
    setFlagLocked(member, value, key);            \
  }

PROFILE_FLAG(isFirstLaunch, setIsFirstLaunch, isFirstLaunch_, kIsFirstLaunch)
PROFILE_FLAG(isFirstResponse, setIsFirstResponse, isFirstResponse_, kIsFirstResponse)
PROFILE_FLAG(isBindInstallCalled, setIsBindInstallCalled, isBindInstallCalled_, kIsBindInstallCalled)
PROFILE_FLAG(isFlashMessage, setIsFlashMessage, isFlashMessage_, kIsFlashMessage)
#undef PROFILE_FLAG

qint64 UserProfile::unReadMessageCount() const {
  std::lock_guard lock(mutex_);
  return unReadMessageCount_;
}

void UserProfile::setUnReadMessageCount(qint64 value) {
  std::lock_guard lock(mutex_);
  if (unReadMessageCount_ == value || !writableLocked()) {
    return;
  }
  unReadMessageCount_ = value;
  setLocked(kUnReadMessageCount, value != 0);
}

qint64 UserProfile::ios_status() const {
  std::lock_guard lock(mutex_);
  return ios_status_;
}

void UserProfile::setIos_status(qint64 value) {
  std::lock_guard lock(mutex_);
  if (!writableLocked()) return;
  ios_status_ = value;
}

void UserProfile::setios_status(qint64 value) {
  std::lock_guard lock(mutex_);
  setIntegerLocked(ios_status_, value, kIosStatus);
}

// ---- system configuration ----

std::optional<QVariantMap> UserProfile::sysConfigDic() const {
  std::lock_guard lock(mutex_);
  return sysConfigDic_;
}

void UserProfile::setSysConfigDic(const std::optional<QVariantMap>& value) {
  std::lock_guard lock(mutex_);
  if ((!sysConfigDic_ && !value) || !writableLocked()) {
    return;
  }
  sysConfigDic_ = value;
  setLocked(kSysConfigList, value ? QVariant(*value) : QVariant());
}

// ---- background images ----

std::optional<QVariantList> UserProfile::loadBg() const {
  std::lock_guard lock(mutex_);
  return loadBg_;
}

void UserProfile::setBackgroundImageLoader(std::shared_ptr<BackgroundImageLoader> loader) {
  std::lock_guard lock(mutex_);
  loader_ = std::move(loader);
}

bool UserProfile::bgArray(const std::optional<QVariantList>& array, const std::optional<QString>& url) {
  if (!array || !url) {
    return false;
  }
  return std::any_of(array->cbegin(), array->cend(), [&](const QVariant& element) {
    const QVariant elementUrl = element.toMap().value(kUrl);
    return elementUrl.typeId() == QMetaType::QString && elementUrl.toString() == *url;
  });
}

void UserProfile::setLoadBg(const std::optional<QVariantList>& value) {
  std::lock_guard lock(mutex_);
  if ((loadBg_ && value && *loadBg_ == *value) || !writableLocked()) {
    return;
  }
  const std::optional<QVariantList> old = loadBg_;
  loadBg_ = value;

  std::vector<std::shared_ptr<LoadSlot>> running;
  running.swap(requests_);
  for (const auto& slot : running) {
    if (slot->request) {
      slot->request->cancel();
    }
  }

  if (!loader_) {
    kit::log("user profile: no background image loader installed; the list changes in memory only");
    return;
  }
  const QVariantList newList = value.value_or(QVariantList());
  auto urlOf = [](const QVariant& element) -> std::optional<QString> {
    const QVariant url = element.toMap().value(kUrl);
    return url.typeId() == QMetaType::QString ? std::optional<QString>(url.toString()) : std::nullopt;
  };
  QStringList toLoad;
  for (const QVariant& element : newList) {
    const std::optional<QString> url = urlOf(element);
    if (url && (!bgArray(old, url) || !loader_->cacheContains(*url))) {
      toLoad.append(*url);
    }
  }
  QStringList toDrop;
  for (const QVariant& element : old.value_or(QVariantList())) {
    const std::optional<QString> url = urlOf(element);
    if (url && !bgArray(value, url)) {
      toDrop.append(*url);
    }
  }

  const std::shared_ptr<BackgroundImageLoader> loader = loader_;
  for (const QString& url : toLoad) {
    auto slot = std::make_shared<LoadSlot>();
    slot->url = url;
    // In the list before the download starts, so that a completion arriving at once finds it.
    requests_.push_back(slot);
    // The completion holds the slot weakly: the slot holds the request, which holds the completion.
    std::weak_ptr<LoadSlot> weakSlot = slot;
    slot->request = loader->load(url, [this, weakSlot, newList](bool imageStored) {
      if (const std::shared_ptr<LoadSlot> running = weakSlot.lock()) {
        finishLoad(running, imageStored, newList);
      }
    });
  }
  for (const QString& url : toDrop) {
    loader->removeFromCache(url);
  }
}

void UserProfile::finishLoad(const std::shared_ptr<LoadSlot>& slot, bool imageStored, const QVariantList& list) {
  std::lock_guard lock(mutex_);
  auto it = std::find(requests_.begin(), requests_.end(), slot);
  if (it == requests_.end()) {
    return;  // cancelled by a newer list: its result no longer belongs in the file
  }
  requests_.erase(it);
  if (!imageStored) {
    return;
  }
  setLocked(kLoadBg, list);
}
