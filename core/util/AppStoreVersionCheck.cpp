/*
 * A process-wide checker. getLatestVersionOfAppId reads the address on the caller's thread and
 * then hands lookUp() to the global queue. lookUp() fetches the URL, parses the JSON and passes
 * the first entry of "results" to success, or reports the first failure it meets.
 */
#include "core/util/AppStoreVersionCheck.h"

#include <QUrl>

#include "core/config/Settings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"

AppStoreVersionCheck& AppStoreVersionCheck::sharedInstance() {
  // The instance is never destroyed, so workers still looking up at exit find it alive.
  static kit::NoDestructor<AppStoreVersionCheck> check;  // its look-ups run on workers
  return *check;
}

QString AppStoreVersionCheck::lookupAddress() const {
  std::lock_guard lock(mutex_);
  // An empty override falls back to the settings, which are read again on every call.
  return lookupAddress_.isEmpty() ? Settings::shared().appStoreLookupAddress() : lookupAddress_;
}

void AppStoreVersionCheck::setLookupAddressForTesting(const QString& address) {
  std::lock_guard lock(mutex_);
  lookupAddress_ = address;
}

void AppStoreVersionCheck::getLatestVersionOfAppId(const QString& appId, Success successed, Failure failure) {
  // The address is read before dispatch, so changing it afterwards does not affect a look-up
  // already requested.
  const QString lookupAddress = this->lookupAddress();
  kit::globalQueue().async([lookupAddress, appId, successed = std::move(successed), failure = std::move(failure)] {
    lookUp(lookupAddress, appId, successed, failure);
  });
}

void AppStoreVersionCheck::lookUp(const QString& lookupAddress, const QString& appId, const Success& successed,
                                  const Failure& failure) {
  // The identifier is a query value: escaped, it cannot add parameters or change the path.
  const QString url =
      lookupAddress + QStringLiteral("/lookup?id=") + QString::fromLatin1(QUrl::toPercentEncoding(appId));
  kit::Error error;
  const auto response = kit::HttpClient::get(url, &error);
  if (!response) {
    failure(error);
    return;
  }
  kit::Error jsonError;
  const QVariant body = kit::json::parse(response->body, &jsonError);
  if (!body.isValid()) {
    failure(jsonError);
    return;
  }
  // A body that is not a dictionary maps to an empty map. "results" is then missing, and the
  // failure is code 333.
  const QVariant results = body.toMap().value(QStringLiteral("results"));
  if (results.typeId() == QMetaType::QVariantList && !results.toList().isEmpty()) {
    // When the first entry is not a non-empty dictionary, success is still called, with none.
    successed(AppStoreVersion::initWithDictionary(results.toList().first()));
    return;
  }
  failure(kit::Error(kErrorDomain, kNoResultCode, kNoResultText));
}
