/*
 * Lets parts forget the account together: join registers a forget callback for one notification,
 * and take posts that notification, which runs every joined callback.
 */
#include "core/service/AccountEnd.h"

#include <QString>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

const QString kAccountEndedNotification = QStringLiteral("AccountEndedNotification");

}  // namespace

kit::ObserverHandle AccountEnd::join(Forget forget) {
  return kit::NotificationCenter::defaultCenter().observe(
      kAccountEndedNotification, [forget = std::move(forget)](const kit::Notification&) { forget(); });
}

void AccountEnd::take() {
  // Posted asynchronously on the main queue, so take returns before any forget callback runs.
  kit::mainQueue().async([] { kit::NotificationCenter::defaultCenter().post(kAccountEndedNotification); });
}
