#pragma once

// What the earning screens' tests share: a signed-in subscriber with a real session on the
// in-process stand-in server (optionally with the demo month of use), shares recorded instead of
// sent, the SMS program stood in for, and helpers to push a screen and wait for replies.

#include <QString>
#include <QUrlQuery>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "base/BaseViewController.h"
#include "core/profile/UserProfile.h"
#include "earn/QxShare.h"
#include "earn/SocialShare.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/services/RecordingShareConnector.h"
#include "platform/services/RecordingSmsHandoff.h"
#include "platform/services/SmsHandoff.h"
#include "platform/services/SocialShareService.h"
#include "platform/ui/NavigationController.h"
#include "server/ServerStore.h"
#include "tests/support/ScreenTest.h"

namespace earntest {

inline const QString kMobile = QStringLiteral("13800135555");

// A screen that counts the shares that ended with a saved record.
class SharingScreen : public BaseViewController {
public:
  void onShareSuccess() override { ++successes; }
  int successes = 0;
};

class EarnScreenTest : public flowtest::ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    QxShare::sharedInstance().resetForTesting();
    kit::SocialShareService::shared().resetForTesting();
    sms = std::make_shared<kit::RecordingSmsHandoff>();
    kit::SmsHandoff::setCurrent(sms);
  }

  void TearDown() override {
    if (navigation) navigation->setViewControllers({root});
    // The disclaimer banner's timer holds its screen until its sixth tick.
    if (driver) driver->advance(7);
    kit::RunLoop::main().runUntilIdle();
    QxShare::sharedInstance().resetForTesting();
    kit::SocialShareService::shared().resetForTesting();
    kit::SmsHandoff::setCurrent(nullptr);
    ScreenTest::TearDown();
  }

  // A subscriber with a session the server knows; `history` gives a new account the demo month.
  void signIn(const QString& mobile = kMobile, bool history = false, qint64 iosStatus = 1) {
    QString token;
    ServerStore::User user;
    server->withStore([&](ServerStore& store) {
      store.setUserHistory(history);
      user = store.userByMobile(mobile) ? *store.userByMobile(mobile) : store.createUser(mobile);
      token = store.openSession(user.id);
    });
    UserInfo info;
    info.mobile = user.mobile;
    info.nickName = user.nickName;
    info.secret = user.secret;
    info.score = user.score;
    UserProfile& profile = UserProfile::sharedInstance();
    profile.setUserInfo(std::make_shared<const UserInfo>(info));
    profile.setAccessToken(token);
    profile.setMobile(user.mobile);
    profile.setInviteCode(user.inviteCode);
    profile.setIos_status(iosStatus);
  }

  // The share coordinator behind the base screen's share entry and the platforms registered,
  // with shares recorded and answered with `state`.
  void installSharing(int state = kit::SocialShareService::Success) {
    QxShare::registerWithRouting();
    SocialShare::registerWithRouting();
    SocialShare::shareInit();
    SocialShare::useSharingSettings({{QStringLiteral("connector"), QStringLiteral("recording")},
                                     {QStringLiteral("recordingState"), QString::number(state)}});
    // The recording settings stand in for the SMS program too; the test keeps its own.
    kit::SmsHandoff::setCurrent(sms);
  }
  [[nodiscard]] static std::shared_ptr<kit::RecordingShareConnector> shares() {
    return SocialShare::recordingConnector();
  }

  template <typename Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    navigation->pushViewController(screen, false);
    driver->settle();
    return screen;
  }

  // Waits until the server has received `count` requests of the command, then lets the replies
  // reach the screen.
  bool waitForRequests(const QString& cmd, std::size_t count,
                       std::source_location where = std::source_location::current()) {
    const bool arrived = flowtest::waitUntil([&] { return requests(cmd).size() >= count; }, flowtest::WaitState([&] {
                                               return std::to_string(count) + " requests of " + cmd.toStdString() +
                                                      " at the server (so far " + std::to_string(requests(cmd).size()) +
                                                      ")";
                                             }),
                                             where);
    settleReplies();
    return arrived;
  }
  [[nodiscard]] QVariantMap lastParams(const QString& cmd) const {
    const auto all = requests(cmd);
    return all.empty() ? QVariantMap() : all.back().params;
  }

  flowtest::ToastLog log;
  std::shared_ptr<kit::RecordingSmsHandoff> sms;
};

}  // namespace earntest
