// The demo month a new user starts with when the server is asked for it: sign-ins this month
// with today still open, a bean history over several pages that adds up to the beans, records of
// both outcomes, and tasks a friend recommended to the user.
#include <QDate>

#include <set>

#include "core/model/ReplyModels.h"
#include "server/DemoEarnHistory.h"
#include "tests/server/ServerHarness.h"

using servertest::ServerFixture;

namespace {

// The one account every test here signs in with; beansOf reads the balance of this same number.
const QString kMobile = QStringLiteral("13800005555");

// Sends numbers as strings and adds doType only when given, so page(2, 3) gives {"pageNo": "2",
// "doType": "3"} while page(1) carries pageNo alone.
QVariantMap page(qint64 pageNo, std::optional<qint64> doType = std::nullopt) {
  QVariantMap map{{QStringLiteral("pageNo"), QString::number(pageNo)}};
  if (doType) map.insert(QStringLiteral("doType"), QString::number(*doType));
  return map;
}

class DemoHistoryTest : public ServerFixture {
protected:
  // Overrides the fixture's SetUp with nothing, so each test picks whether the demo history is on
  // through start before anything is called.
  void SetUp() override {}
  // The server has to be running with its options before signIn, which is why the sign-in comes
  // after startServer.
  void start(bool history) {
    InterfaceServer::Options options;
    options.userHistory = history;
    startServer(options);
    signIn(kMobile);
  }
};

TEST_F(DemoHistoryTest, ANewUserStartsWithAMonthOfUse) {
  start(true);
  const auto info = ModelMapper::fill<DailySignInfo>(call(QStringLiteral("DailySignInfo")).data());
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->signIndex, 0) << "today is left to sign";
  EXPECT_EQ(info->times, 24);
  // Of the 26 days before today, all but two; this month's count is those within the month.
  const QDate today = QDate::currentDate();
  int thisMonth = 0;
  // Suppose today is the 10th: days 1 to 9 ago fall in this month, day 9 ago is skipped, and day
  // 10 ago onward are last month, so the expected count is 8.
  for (int daysAgo = 1; daysAgo <= 26; ++daysAgo) {
    if (daysAgo != 9 && daysAgo != 17 && today.addDays(-daysAgo).month() == today.month()) ++thisMonth;
  }
  EXPECT_EQ(info->timesPerMonth, thisMonth);
  // Signing succeeds because signIndex 0 left today open.
  EXPECT_EQ(call(QStringLiteral("DailySignPost")).code(), 0);

  // The history runs over several pages, newest first, and adds up to the beans.
  qint64 sum = 0;
  qint64 pages = 0;
  // createTime values are compared as text, and this start sorts after any timestamp beginning
  // with a four-digit year, so the first element passes.
  QString previous = QStringLiteral("9999");
  for (qint64 p = 1;; ++p) {
    const auto reply = call(QStringLiteral("CustomerScoreHistory"), page(p));
    const auto history = ModelMapper::fill<CustomerScoreHistoryModel>(reply.data());
    ASSERT_TRUE(history.ok());
    // totalPages is taken from each reply; if it is zero or missing, the loop still stops after
    // page 1.
    pages = reply.map().value(QStringLiteral("totalPages")).toLongLong();
    for (const auto& e : history->elements) {
      sum += e.score;
      EXPECT_LE(e.createTime, previous);
      previous = e.createTime;
    }
    if (p >= pages) break;
  }
  // Three or more pages means the history spans several pages.
  EXPECT_GE(pages, 3);
  EXPECT_EQ(sum, beansOf(kMobile));

  // Invitations and recommendations, each with both outcomes.
  for (qint64 doType : {1, 3, 4}) {
    const auto records = ModelMapper::fill<PlayInfo>(
        call(QStringLiteral("PlayFromList"), page(1, doType)).map().value(QStringLiteral("playInfo")));
    ASSERT_TRUE(records.ok());
    std::set<qint64> statuses;
    // A reply without elements becomes an empty set, which fails the check rather than being
    // skipped.
    for (const auto& r : records->elements.value_or(std::vector<PlayInfoModel>())) statuses.insert(r.status);
    EXPECT_EQ(statuses, (std::set<qint64>{0, 1})) << doType;
  }
  const auto own = ModelMapper::fillEach<PlayToListModel>(
      call(QStringLiteral("PlayToList"), page(1)).map().value(QStringLiteral("elements")));
  std::set<std::pair<qint64, qint64>> kinds;
  // Only kinds 3 and 4 may appear, each with status 0 and 1; a kind 1 task or any other pair makes
  // the set differ.
  for (const auto& task : own.models) kinds.insert({task.doType, task.status});
  EXPECT_EQ(kinds, (std::set<std::pair<qint64, qint64>>{{3, 0}, {3, 1}, {4, 0}, {4, 1}}));
}

TEST_F(DemoHistoryTest, WithoutItNewUsersStartFresh) {
  start(false);
  // With the history off, a new user's balance, sign-ins and own task list all start empty.
  EXPECT_EQ(beansOf(kMobile), 0);
  const auto info = ModelMapper::fill<DailySignInfo>(call(QStringLiteral("DailySignInfo")).data());
  EXPECT_EQ(info->times, 0);
  EXPECT_TRUE(ModelMapper::fillEach<PlayToListModel>(
                  call(QStringLiteral("PlayToList"), page(1)).map().value(QStringLiteral("elements")))
                  .models.empty());
}

TEST_F(DemoHistoryTest, TheCatalogueHasAWayForEveryPlatformAndSeveralPagesOfEverything) {
  start(false);
  const auto ways = ModelMapper::fill<ShareTypeListResponse>(
      call(QStringLiteral("ShareWayList"),
           {{QStringLiteral("sourceCode"), QStringLiteral("201")}, {QStringLiteral("objId"), QStringLiteral("1")}})
          .data());
  ASSERT_TRUE(ways.ok());
  QStringList names;
  for (const auto& way : ways->shareTypeList) names << way.shareTypeName.value_or(QString());
  for (const char* name : {"微信好友", "微信朋友圈", "QQ好友", "QQ空间", "新浪微博", "人人网", "短信"}) {
    EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
  }
  const auto shares = ModelMapper::fill<ShareListModel>(call(QStringLiteral("ShareList410"), page(1)).data());
  EXPECT_GE(shares->shareInfo.totalPages, 3);
  // Kinds 2, 3 and 4 each need at least two tasks, and kind 3 must fill exactly two pages.
  for (qint64 doType : {2, 3, 4}) {
    const auto tasks = call(QStringLiteral("PlayList"), page(1, doType));
    EXPECT_GE(tasks.map().value(QStringLiteral("totalCount")).toLongLong(), 2) << doType;
  }
  EXPECT_EQ(call(QStringLiteral("PlayList"), page(1, 3)).map().value(QStringLiteral("totalPages")).toLongLong(), 2);
}

}  // namespace
