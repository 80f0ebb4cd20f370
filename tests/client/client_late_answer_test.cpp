// An answer that comes after the session its request went out in has ended (a sign-out, another
// number signed in, the same number signed in again) acts in no later session: for every kind of
// command nothing of it reaches the screen that asked or the profile, and the caller hears only
// that the session changed. While the session stands, the same answer acts as it always did.
#include <QFile>

#include <functional>
#include <memory>
#include <optional>

#include "core/service/UseLoginManagerd.h"
#include "core/util/MainThread.h"
#include "server/ServerStore.h"
#include "tests/client/ClientHarness.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/ServerOverrides.h"
#include "tests/support/Settle.h"

using namespace clienttest;

namespace {

const QString kFirst = QStringLiteral("13800138000");
const QString kOther = QStringLiteral("13900139000");
const QString kLateNickname = QStringLiteral("LATEB");

// A screen, as the tests see one: what reached it on the main thread.
struct Screen {
  QStringList heard;
};

// The callbacks of one request, made as the screens make theirs: on the worker the caller hears
// the outcome (the probe); the screen's part goes through MainThread::bind.
struct Caller {
  Probe& probe;
  std::function<void(const QString&)> shown;
  std::function<void(const kit::Error&)> shownError;

  Caller(Probe& probe, const std::shared_ptr<Screen>& screen)
      : probe(probe),
        shown(MainThread::bind(screen, [](Screen& self, const QString& what) { self.heard << what; })),
        shownError(MainThread::bind(screen, [](Screen& self, const kit::Error& error) {
          self.heard << QStringLiteral("error %1").arg(error.code);
        })) {}

  void succeeded(const QString& what, const QVariant& value = QVariant()) {
    shown(what);
    probe.add(QStringLiteral("success"), value);
  }
  WebService::Failure failure() {
    return [this, recorded = probe.failure()](const kit::Error& error) {
      shownError(error);
      recorded(error);
    };
  }
};

QByteArray avatarPng() {
  QFile file(flowtest::fixturePath(QStringLiteral("client/avatar.png")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// A page of play tasks: two that fit, one without the id its model needs.
QVariantMap playPage() {
  QVariantMap good = modelFixture(QStringLiteral("FollowListModel"));
  QVariantMap bad = good;
  bad.remove(QStringLiteral("targetId"));
  return {{QStringLiteral("elements"), QVariantList{good, bad, good}},
          {QStringLiteral("pageNo"), 1},
          {QStringLiteral("totalPages"), 1},
          {QStringLiteral("totalCount"), 3}};
}

// The user's record before the answer came, and the unread messages the server counts for them.
struct Before {
  std::optional<UserInfo> user;
  qint64 unread = 0;
};

struct Command {
  const char* name;
  QString word;  // held at the server
  // A canned answer instead of the server's own (none: the command runs once let go).
  std::function<TestControl::Override()> canned;
  std::function<void(Caller&)> send;
  // What the answer leaves when it acts, against what was there before it came.
  std::function<bool(const Screen&, const Probe&, const Before&)> acted;
};

const Command kCommands[] = {
    {"the home page", QStringLiteral("Home"), nullptr,
     [](Caller& c) {
       WebService::sharedInstance().asyncHomePageWithisNew(
           0, [&c](const homeModel& model) { c.succeeded(QStringLiteral("home"), model.realFlowInfo.totalFlow); },
           c.failure());
     },
     [](const Screen& screen, const Probe&, const Before&) {
       return screen.heard == QStringList{QStringLiteral("home")};
     }},
    {"the profile save", QStringLiteral("CustomerInfoPost"), nullptr,
     [](Caller& c) {
       WebService::sharedInstance().asyncRequestCustomerInfoPostWithName(
           kLateNickname, QString(), 1, QString(), QString(), QString(), QString(), QString(), 0, 0, 0, 0, 0, QString(),
           QString(),
           [&c] {
             // As the profile screen does: the record learns the name whether or not the screen is up.
             UserProfile::sharedInstance().editUserInfo([](UserInfo& user) { user.nickName = kLateNickname; });
             c.succeeded(QStringLiteral("saved"));
           },
           c.failure());
     },
     [](const Screen& screen, const Probe&, const Before&) {
       const auto user = UserProfile::sharedInstance().userInfo();
       return screen.heard == QStringList{QStringLiteral("saved")} && user && user->nickName == kLateNickname;
     }},
    {"the avatar upload", QStringLiteral("AvatarUpload"), nullptr,
     [](Caller& c) {
       WebService::sharedInstance().submmitUserHeaderImg(
           avatarPng(),
           [&c](const QVariant& address) {
             UserProfile::sharedInstance().editUserInfo([&](UserInfo& user) { user.iconPath = address.toString(); });
             c.succeeded(QStringLiteral("uploaded"), address);
           },
           c.failure());
     },
     [](const Screen& screen, const Probe& probe, const Before&) {
       const auto user = UserProfile::sharedInstance().userInfo();
       return screen.heard == QStringList{QStringLiteral("uploaded")} && user &&
              user->iconPath == probe.at(0).value.toString() && !user->iconPath->isEmpty();
     }},
    {"beans in the reply (respScore)", QStringLiteral("DailySignPost"), nullptr,
     [](Caller& c) {
       WebService::sharedInstance().asyncDailySignPostsuccess(
           [&c](const DailySignPostModel& model) { c.succeeded(QStringLiteral("signed"), model.currScore); },
           c.failure());
     },
     [](const Screen& screen, const Probe& probe, const Before& before) {
       const auto user = UserProfile::sharedInstance().userInfo();
       const qint64 earned = probe.at(0).value.toLongLong();
       return screen.heard == QStringList{QStringLiteral("signed")} && user && before.user && earned > 0 &&
              user->score == before.user->score + earned;
     }},
    {"the unread count in the reply (msgCount)", QStringLiteral("CustomerDetail"), nullptr,
     [](Caller& c) {
       WebService::sharedInstance().asyncRequstCustomerDetailWithCDM(
           [&c](const UserMsgInfoModel&) { c.succeeded(QStringLiteral("detail")); }, c.failure());
     },
     [](const Screen& screen, const Probe&, const Before& before) {
       return screen.heard == QStringList{QStringLiteral("detail")} && before.unread > 0 &&
              UserProfile::sharedInstance().msgCount_dan() == before.unread;
     }},
    {"a paged list with a record that does not fit", QStringLiteral("PlayList"),
     [] { return flowtest::answering(0, QStringLiteral("ok"), playPage(), 1); },
     [](Caller& c) {
       WebService::sharedInstance().asyncReqeutPlayListWithDoType(
           4, 1,
           [&c](const std::vector<FollowListModel>& list, qint64, qint64, qint64) {
             c.succeeded(QStringLiteral("%1 tasks").arg(list.size()));
           },
           c.failure());
     },
     [](const Screen& screen, const Probe&, const Before&) {
       return screen.heard.size() == 2 && screen.heard.at(0).startsWith(QStringLiteral("error ")) &&
              screen.heard.at(1) == QStringLiteral("2 tasks");
     }},
};

struct Change {
  const char* name;
  // Ends the first number's session, or leaves it (none).
  void (*end)(ClientTest& test);
};

class LateAnswerTest : public ClientTest, public ::testing::WithParamInterface<std::tuple<Command, Change>> {
public:
  using ClientTest::signIn;
};

const Change kChanges[] = {
    {"session_unchanged", nullptr},
    // What the expiry's handler and a sign-out do to the local session; the server still knows
    // the first number's session, so its answer is a full success.
    {"signed_out", [](ClientTest&) { UseLoginManagerd::setToLogoutWithoutRequest(); }},
    {"another_number_signed_in", [](ClientTest& t) { static_cast<LateAnswerTest&>(t).signIn(kOther); }},
    // The server ends the first session of the number: the answer it gives is an expiry.
    {"the_same_number_signed_in_again", [](ClientTest& t) { static_cast<LateAnswerTest&>(t).signIn(kFirst); }},
};

// What the profile holds that an answer could change.
struct Held {
  std::optional<QString> token;
  std::optional<QString> mobile;
  std::optional<UserInfo> user;
  qint64 msgCount = 0;
  std::optional<QString> respDesc;
  friend bool operator==(const Held&, const Held&) = default;
};

Held held() {
  UserProfile& profile = UserProfile::sharedInstance();
  const auto user = profile.userInfo();
  return Held{profile.accessToken(), profile.mobile(), user ? std::optional<UserInfo>(*user) : std::nullopt,
              profile.msgCount_dan(), WebService::sharedInstance().respDesc()};
}

TEST_P(LateAnswerTest, AnAnswerActsOnlyInTheSessionItsRequestWentOutIn) {
  const Command& command = std::get<0>(GetParam());
  const Change& change = std::get<1>(GetParam());
  signIn(kFirst);
  // One unread message for the first number, so that its replies count one.
  InterfaceServer::NewMessage unread;
  unread.mobile = kFirst;
  unread.title = QStringLiteral("未读");
  ASSERT_TRUE(server->addMessage(unread).has_value());
  UserProfile::sharedInstance().setMsgCount_dan(7);
  UserProfile::sharedInstance().editUserInfo([](UserInfo& user) { user.nickName = QStringLiteral("A"); });

  flowtest::AnswerGate gate;
  TestControl::Override held = command.canned ? command.canned() : TestControl::Override{};
  held.hold = gate.hold();
  held.times = 1;
  server->control().setOverride(command.word, held);

  auto screen = std::make_shared<Screen>();
  // Before the probe, so that it goes after it: the probe waits for the request to let go of its
  // callbacks, which call the caller, and a check that failed may end the test while it is out.
  std::optional<Caller> caller;
  Probe probe;
  {
    caller.emplace(probe, screen);
    command.send(*caller);
    ASSERT_TRUE(flowtest::answersHeld(gate)) << "the request never reached the server";
    if (change.end) change.end(*this);
    const Held before = ::held();
    gate.open();
    // Every callback of the request has run and been let go; then the main queue has run what
    // they carried there.
    ASSERT_TRUE(probe.waitUntilReleased());
    kit::RunLoop::main().runUntilIdle();

    if (!change.end) {
      qint64 unread = 0;
      server->withStore(
          [&](ServerStore& store) { unread = store.unreadSingleMessages(store.userByMobile(kFirst)->id); });
      EXPECT_TRUE(command.acted(*screen, probe, Before{before.user, unread}))
          << "msgCount " << UserProfile::sharedInstance().msgCount_dan() << " of " << unread << "; heard "
          << screen->heard.join('|').toStdString();
      ASSERT_FALSE(probe.names().isEmpty());
      EXPECT_EQ(probe.names().last(), QStringLiteral("success"));
      return;
    }
    // The caller hears once that the session changed, and nothing else.
    ASSERT_EQ(probe.size(), 1u) << probe.names().join('|').toStdString();
    EXPECT_EQ(probe.at(0).name, QStringLiteral("failure"));
    EXPECT_EQ(probe.at(0).error.domain.toString(), WebService::kResponseErrorDomain);
    EXPECT_EQ(probe.at(0).error.code, WebService::kSessionChangedCode);
    // Nothing reached the screen (no error either), nothing of the answer is in the profile, no
    // expiry is shown.
    EXPECT_TRUE(screen->heard.isEmpty()) << screen->heard.join('|').toStdString();
    EXPECT_EQ(::held(), before);
    EXPECT_TRUE(ui->overlays.empty());
    EXPECT_TRUE(ui->presentations.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswerTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kChanges)),
                         [](const ::testing::TestParamInfo<std::tuple<Command, Change>>& info) {
                           std::string name = std::string(std::get<0>(info.param).word.toStdString()) + "_" +
                                              std::get<1>(info.param).name;
                           return name;
                         });

}  // namespace
