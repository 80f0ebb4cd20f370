#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <optional>

#include "core/util/AppStoreVersion.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NoDestructor.h"

// Asks the application store's look-up service ("<look-up address>/lookup?id=<store id>", the
// address from the settings) for an application's latest version.
class AppStoreVersionCheck {
public:
  static inline const QString kErrorDomain = QStringLiteral("bad params");
  static constexpr long kNoResultCode = 333;
  static inline const QString kNoResultText = QStringLiteral("返回数据错误");

  // The first result, when it is a non-empty dictionary; none otherwise.
  using Success = std::function<void(const std::optional<AppStoreVersion>& version)>;
  using Failure = std::function<void(const kit::Error& error)>;

  static AppStoreVersionCheck& sharedInstance();

  // Returns at once; the look-up runs on the global queue, where exactly one callback runs:
  // failure with the transport error, the JSON reader's error, or "bad params" 333 "返回数据错误"
  // when "results" is missing or empty; success otherwise. Both callbacks must be given.
  void getLatestVersionOfAppId(const QString& appId, Success successed, Failure failure);

  // Where the look-up goes: the settings' look-up address unless one was set here (a local
  // server in tests); an empty text returns to the settings.
  [[nodiscard]] QString lookupAddress() const;
  void setLookupAddressForTesting(const QString& address);

  // The look-up itself, on the calling thread (blocks).
  static void lookUp(const QString& lookupAddress, const QString& appId, const Success& successed,
                     const Failure& failure);

private:
  friend class kit::NoDestructor<AppStoreVersionCheck>;
  AppStoreVersionCheck() = default;
  mutable std::mutex mutex_;
  QString lookupAddress_;
};
