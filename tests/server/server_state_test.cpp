// State kept across commands: beans earned and spent, the daily sign-in, coupons, orders with the
// image code, messages, play tasks and shares.
#include <QImage>
#include <QTemporaryDir>

#include <map>

#include "core/model/ReplyModels.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/Umask.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

// The signed-in user of every test here; kFriend is a second number that only some tests sign in,
// usually to check what crosses between two accounts.
const QString kMobile = QStringLiteral("13800001111");
const QString kFriend = QStringLiteral("13900002222");

// Turns Latin-1 keys into the QVariantMap that call() sends, so call sites stay short; a key given
// twice keeps its last value, because QMap::insert replaces.
QVariantMap args(std::initializer_list<std::pair<const char*, QVariant>> pairs) {
  QVariantMap map;
  for (const auto& [key, value] : pairs) map.insert(QString::fromLatin1(key), value);
  return map;
}

// Every test starts signed in as kMobile, so token_ and mobile_ name that user until a test signs
// in another number and switches them back by hand.
class StateTest : public ServerFixture {
protected:
  void SetUp() override {
    // The base SetUp runs first because it starts the server that signIn posts to.
    ServerFixture::SetUp();
    signIn(kMobile);
  }

  // Changes the balance straight in the store, without a command, under the reason "test"; the
  // user row exists because SetUp signed kMobile in, so the dereference has a row to point at.
  void giveBeans(qint64 beans) {
    server->withStore(
        [&](ServerStore& store) { store.changeBeans(store.userByMobile(kMobile)->id, beans, QStringLiteral("test")); });
  }

  // Flattens the TicketListNew reply into group name -> list of {id, status, isRetry} maps; a
  // missing group or ticket list counts as empty, and a group name sent twice keeps its later
  // list.
  QVariantMap ticketsByGroup() {
    const auto model = ModelMapper::fill<TicketListNewModel>(call(QStringLiteral("TicketListNew")).data());
    EXPECT_TRUE(model.ok());
    QVariantMap groups;
    for (const auto& group : model->groupList.value_or(std::vector<groupListModel>{})) {
      QVariantList ids;
      for (const auto& ticket : group.ticketList.value_or(std::vector<ticketListModel>{})) {
        ids << QVariantMap{{QStringLiteral("id"), ticket.id},
                           {QStringLiteral("status"), ticket.status},
                           {QStringLiteral("isRetry"), ticket.isRetry}};
      }
      groups.insert(group.groupName, ids);
    }
    return groups;
  }

  // The id of the first coupon of a group whose status and retry flag match.
  qint64 ticket(const QString& group, qint64 status, qint64 isRetry) {
    // Scans the group in reply order and returns the first coupon that matches; with no match it
    // records a failure and returns -1, which callers then send as an id.
    for (const QVariant& entry : ticketsByGroup().value(group).toList()) {
      const QVariantMap t = entry.toMap();
      if (t.value(QStringLiteral("status")).toLongLong() == status &&
          t.value(QStringLiteral("isRetry")).toLongLong() == isRetry) {
        return t.value(QStringLiteral("id")).toLongLong();
      }
    }
    ADD_FAILURE() << "no coupon in " << group.toStdString();
    return -1;
  }
};

// The reward grows on consecutive days and resets after a gap: day 1 earns 5, day 2 earns 7, then
// day 3 is skipped and day 4 earns 5 again, so the balance is 5 + 7 + 5 = 17.
TEST_F(StateTest, DailySignInOnceADayWithAGrowingReward) {
  const auto before = ModelMapper::fill<DailySignInfo>(call(QStringLiteral("DailySignInfo")).data());
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(before->signIndex, 0);
  EXPECT_EQ(before->score, 5);

  const Reply first = call(QStringLiteral("DailySignPost"));
  ASSERT_EQ(first.code(), 0);
  EXPECT_EQ(first.score(), 5) << "the reply's bean score tells the app what was earned";
  EXPECT_EQ(first.map().value(QStringLiteral("nextScore")).toInt(), 7);
  EXPECT_EQ(beansOf(kMobile), 5);

  const Reply again = call(QStringLiteral("DailySignPost"));
  EXPECT_EQ(again.code(), 5001);
  EXPECT_EQ(again.score(), 0);
  EXPECT_EQ(beansOf(kMobile), 5);
  const auto after = ModelMapper::fill<DailySignInfo>(call(QStringLiteral("DailySignInfo")).data());
  EXPECT_EQ(after->signIndex, 1);
  EXPECT_EQ(after->times, 1);
  EXPECT_EQ(after->totalScore, 5);

  server->advanceClock(24 * 3600);
  // A fresh sign-in after each jump of the clock gives the test a new token, so the test never
  // depends on how long a session lasts.
  signIn(kMobile);  // the week-long session outlives a day, but the test keeps it simple
  EXPECT_EQ(call(QStringLiteral("DailySignPost")).score(), 7);
  // Two days on from day 2 lands on day 4, so day 3 is the missed day that breaks the streak.
  server->advanceClock(2 * 24 * 3600);
  signIn(kMobile);
  EXPECT_EQ(call(QStringLiteral("DailySignPost")).score(), 5) << "a missed day starts the streak again";
  EXPECT_EQ(beansOf(kMobile), 17);
}

// Three entries in order of entry are +5 from the daily sign-in, +200 from giveBeans and -100 from
// exchanging package 7; newest first puts -100 at index 0 and +5 at index 2, and 5 + 200 - 100 =
// 105.
TEST_F(StateTest, BeanHistoryListsEveryEarningAndSpendingNewestFirst) {
  ASSERT_EQ(call(QStringLiteral("DailySignPost")).code(), 0);
  giveBeans(200);
  ASSERT_EQ(call(QStringLiteral("FlowExchangePost"), args({{"flowId", QStringLiteral("7")}})).code(), 0);
  const auto history =
      ModelMapper::fill<CustomerScoreHistoryModel>(call(QStringLiteral("CustomerScoreHistory")).data());
  ASSERT_TRUE(history.ok());
  ASSERT_EQ(history->elements.size(), 3u);
  EXPECT_EQ(history->elements[0].score, -100);
  EXPECT_TRUE(history->elements[0].resion.contains(QStringLiteral("10M流量")));
  EXPECT_EQ(history->elements[2].score, 5);
  EXPECT_EQ(beansOf(kMobile), 105);
}

TEST_F(StateTest, ExchangeSpendsBeansWithinStockAndMonthlyLimit) {
  struct Step {
    const char* flowId;
    qint64 advanceSeconds;
    int code;
  };
  // 1000 beans: each exchange of package 7 costs 100, so two leave 800, which is below the 900
  // that package 9 needs.
  giveBeans(1000);
  // Package 7 costs 100 beans, two a month; package 9 costs 900; package 10 is for 4G users only.
  const Step steps[] = {
      {"7", 0, 0},       // exchanged
      {"7", 0, 9006},    // the first is still being processed
      {"7", 200, 0},     // processed; the second of the month
      {"7", 200, 9005},  // the monthly limit is reached
      {"9", 0, 9002},    // 800 beans left: not enough
      {"10", 0, 1001},   // 4G only
      {"1", 0, 9001},    // an order package, not an exchange one
  };
  for (const Step& step : steps) {
    // Time moves before each call; the 9006 step relies on no time passing since the first
    // exchange, and the 200 seconds that follow let that exchange finish.
    server->advanceClock(step.advanceSeconds);
    const Reply reply = call(QStringLiteral("FlowExchangePost"), args({{"flowId", QString::fromLatin1(step.flowId)}}));
    EXPECT_EQ(reply.code(), step.code) << step.flowId << " " << reply.desc().toStdString();
  }
  EXPECT_EQ(beansOf(kMobile), 800);
  const auto detail = ModelMapper::fill<FlowExchangeDetailModel>(
      call(QStringLiteral("FlowExchangeDetail"), args({{"id", QStringLiteral("7")}, {"msgId", QStringLiteral("0")}}))
          .data());
  ASSERT_TRUE(detail.ok());
  // The stock figure is read after exactly two successful exchanges of package 7, and isChange 1
  // is expected for this user.
  EXPECT_EQ(detail->num, 198);
  EXPECT_EQ(detail->isChange, 1);
  const auto fourG = ModelMapper::fill<FlowExchangeDetailModel>(
      call(QStringLiteral("FlowExchangeDetail"), args({{"id", QStringLiteral("10")}, {"msgId", QStringLiteral("0")}}))
          .data());
  // Package 10 reports result4g 0 for this user, which matches the 1001 refusal in the steps
  // above.
  EXPECT_EQ(fourG->result4g, 0);
}

// The validation returns a PNG as base64; the test reads the matching code from the store's
// one_time_codes table, the one row with purpose 'order', rather than reading the picture.
TEST_F(StateTest, OrderNeedsTheImageCodeOfTheLastValidation) {
  const Reply validation = call(QStringLiteral("FlowOrderValidate"), args({{"flowId", QStringLiteral("1")}}));
  ASSERT_EQ(validation.code(), 0);
  EXPECT_EQ(validation.map().value(QStringLiteral("isDisplay")).toInt(), 1);
  const QByteArray png =
      QByteArray::fromBase64(validation.map().value(QStringLiteral("imageData")).toString().toLatin1());
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(png, "PNG"));
  EXPECT_GT(picture.width(), 40);

  QString code;
  server->withStore([&](ServerStore& store) {
    auto row = store.db().prepare("SELECT code FROM one_time_codes WHERE purpose = 'order'");
    ASSERT_TRUE(row->step());
    code = row->text(0);
  });
  auto order = [this](const QString& authCode) {
    return call(QStringLiteral("FlowOrderPost"), args({{"flowId", QStringLiteral("1")},
                                                       {"authCode", authCode},
                                                       {"verifyType", QStringLiteral("1")},
                                                       {"relationId", QStringLiteral("0")}}));
  };
  // Picks a code that surely differs from the real one: "0000" unless the real code is "0000", in
  // which case "1111".
  const QString wrong = code == QStringLiteral("0000") ? QStringLiteral("1111") : QStringLiteral("0000");
  EXPECT_EQ(order(wrong).code(), 9003);
  // The wrong try in the line above voids the code, so the right code is refused next, and an
  // empty code is refused as well.
  EXPECT_EQ(order(code).code(), 9003) << "a failed attempt uses the code up";
  EXPECT_EQ(order(QString()).code(), 9003);

  // A new validation issues a new code, which is read again from the same table before ordering.
  ASSERT_EQ(call(QStringLiteral("FlowOrderValidate"), args({{"flowId", QStringLiteral("1")}})).code(), 0);
  server->withStore([&](ServerStore& store) {
    auto row = store.db().prepare("SELECT code FROM one_time_codes WHERE purpose = 'order'");
    ASSERT_TRUE(row->step());
    code = row->text(0);
  });
  const Reply ordered = order(code);
  ASSERT_EQ(ordered.code(), 0) << ordered.desc().toStdString();
  EXPECT_TRUE(ordered.map().value(QStringLiteral("number")).toString().startsWith(QStringLiteral("QX")));

  // The order's beans wait to be claimed; the ordered data joins the plan.
  const Reply scores = call(QStringLiteral("OrderFlowScore"));
  // Two separate rewards: orderScore 30 is claimed with OrderFlowScorePost and monthScore 20 with
  // FlowOrderStorePost under receiveId; each can be claimed once, and a repeat answers 4001. The
  // balance ends at 30 + 20 = 50.
  EXPECT_EQ(scores.map().value(QStringLiteral("orderScore")).toInt(), 30);
  EXPECT_EQ(scores.map().value(QStringLiteral("monthScore")).toInt(), 20);
  const Reply claim = call(QStringLiteral("OrderFlowScorePost"));
  EXPECT_EQ(claim.code(), 0);
  EXPECT_EQ(claim.score(), 30);
  EXPECT_EQ(call(QStringLiteral("OrderFlowScorePost")).code(), 4001);
  const QString receiveId = scores.map().value(QStringLiteral("receiveId")).toString();
  EXPECT_EQ(call(QStringLiteral("FlowOrderStorePost"), args({{"receiveId", receiveId}})).score(), 20);
  EXPECT_EQ(call(QStringLiteral("FlowOrderStorePost"), args({{"receiveId", receiveId}})).code(), 4001);
  EXPECT_EQ(beansOf(kMobile), 50);

  const auto usage = ModelMapper::fill<FlowQueryNewModel>(call(QStringLiteral("FlowQueryNew")).data());
  ASSERT_TRUE(usage.ok());
  // The plan total is compared as text, because the model holds it as a string.
  EXPECT_EQ(usage->total, QStringLiteral("1130"));
  const auto history = ModelMapper::fillEach<FlowTradingHistoryModel>(
      call(QStringLiteral("FlowTradingHistory"),
           args({{"pageNo", QStringLiteral("1")}, {"id", QStringLiteral("1")}, {"optType", QStringLiteral("1")}}))
          .map()
          .value(QStringLiteral("elements")));
  ASSERT_EQ(history.models.size(), 1u);
  // The trading history shows the number masked: the first three and last four digits are kept.
  EXPECT_EQ(history.models[0].mobile, QStringLiteral("138****1111"));
}

// Package 3 orders with an empty authCode, so it needs no image code; five orders a day succeed,
// the sixth answers 9006, and the next day a fresh sign-in orders again.
TEST_F(StateTest, OrdersPerDayAreLimited) {
  auto order = [this] {
    return call(QStringLiteral("FlowOrderPost"), args({{"flowId", QStringLiteral("3")},
                                                       {"authCode", QString()},
                                                       {"verifyType", QStringLiteral("1")},
                                                       {"relationId", QStringLiteral("0")}}));
  };
  for (int i = 0; i < 5; ++i) ASSERT_EQ(order().code(), 0);
  EXPECT_EQ(order().code(), 9006);
  server->advanceClock(24 * 3600);
  signIn(kMobile);
  EXPECT_EQ(order().code(), 0);
}

TEST_F(StateTest, CouponsMoveBetweenStates) {
  const QVariantMap start = ticketsByGroup();
  // The seeded coupons: 5 unused, 2 used and 2 expired, by group.
  EXPECT_EQ(start.value(QStringLiteral("未使用")).toList().size(), 5);
  EXPECT_EQ(start.value(QStringLiteral("已使用")).toList().size(), 2);
  EXPECT_EQ(start.value(QStringLiteral("已过期")).toList().size(), 2);

  // Inside the unused group, coupons are picked by status and isRetry: (0,0) is free to use, (1,0)
  // is being processed, (1,1) is a failed use that may be retried; (3,0) is picked in the expired
  // group.
  const qint64 unused = ticket(QStringLiteral("未使用"), 0, 0);
  const qint64 processing = ticket(QStringLiteral("未使用"), 1, 0);
  const qint64 failed = ticket(QStringLiteral("未使用"), 1, 1);
  const qint64 expired = ticket(QStringLiteral("已过期"), 3, 0);
  // useType 0 uses a coupon, 1 gives it to sendMobile, as the next test shows, and 2 retries a
  // failed use.
  auto use = [this](qint64 id, int useType, const QString& mobile = QString()) {
    return call(
        QStringLiteral("TicketUse"),
        args({{"ticketId", QString::number(id)}, {"useType", QString::number(useType)}, {"sendMobile", mobile}}));
  };
  EXPECT_EQ(use(processing, 0).code(), 2001);
  EXPECT_EQ(use(expired, 0).code(), 2002);
  EXPECT_EQ(use(unused, 2).code(), 2002) << "only a failed use is retried";
  EXPECT_EQ(use(unused, 0).code(), 0);
  EXPECT_EQ(use(unused, 0).code(), 2002) << "a used coupon is used up";
  EXPECT_EQ(use(failed, 2).code(), 0);
  EXPECT_EQ(use(999999, 0).code(), 9001);

  const QVariantMap after = ticketsByGroup();
  // Two coupons leave the unused group, the free one and the retried one: 5 - 2 = 3 unused and 2 +
  // 2 = 4 used, while the expired count stays at 2.
  EXPECT_EQ(after.value(QStringLiteral("未使用")).toList().size(), 3);
  EXPECT_EQ(after.value(QStringLiteral("已使用")).toList().size(), 4);
  const auto counts = ModelMapper::fill<TicketListNewModel>(call(QStringLiteral("TicketListNew")).data());
  EXPECT_EQ(counts->notUseCount, 3);
  EXPECT_EQ(counts->usedCount, 4);
  EXPECT_EQ(counts->overCount, 2);
}

TEST_F(StateTest, CouponsGoOnlyToRegisteredOtherNumbers) {
  // Giving needs a well-formed number (1101 otherwise), one that already has an account, and one
  // other than the giver's own (2002 for either).
  const qint64 unused = ticket(QStringLiteral("未使用"), 0, 0);
  auto give = [this, unused](const QString& mobile) {
    return call(
        QStringLiteral("TicketUse"),
        args({{"ticketId", QString::number(unused)}, {"useType", QStringLiteral("1")}, {"sendMobile", mobile}}));
  };
  EXPECT_EQ(give(QStringLiteral("123")).code(), 1101);
  EXPECT_EQ(give(kFriend).code(), 2002) << "the friend has no account yet";
  EXPECT_EQ(give(kMobile).code(), 2002);
  // signIn replaces both token_ and mobile_, so the test saves the token and restores both fields
  // before it acts as kMobile again.
  const QString myToken = *token_;
  signIn(kFriend);
  // The friend's unused count is taken before the gift, so the later check expects one more
  // whatever the friend was seeded with.
  const qint64 friendCoupons = ticketsByGroup().value(QStringLiteral("未使用")).toList().size();
  token_ = myToken;
  mobile_ = kMobile;
  EXPECT_EQ(give(kFriend).code(), 0);
  // The giver drops from 5 unused coupons to 4.
  EXPECT_EQ(ticketsByGroup().value(QStringLiteral("未使用")).toList().size(), 4);
  signIn(kFriend);
  EXPECT_EQ(ticketsByGroup().value(QStringLiteral("未使用")).toList().size(), friendCoupons + 1);
}

TEST_F(StateTest, MessagesAreReadClaimedAndDeleted) {
  auto list = [this] {
    return ModelMapper::fill<MessageListModel>(call(QStringLiteral("MessageList")).data()).value();
  };
  // Gathers every page until the page number reaches totalPages; a totalPages of 0 or 1 stops
  // after page 1.
  auto all = [this] {
    std::vector<MessageListElements> elements;
    for (qint64 page = 1;; ++page) {
      const MessageListModel model =
          ModelMapper::fill<MessageListModel>(
              call(QStringLiteral("MessageList"), args({{"pageNo", QString::number(page)}})).data())
              .value();
      elements.insert(elements.end(), model.elements.begin(), model.elements.end());
      if (page >= model.totalPages) return elements;
    }
  };
  const MessageListModel messages = list();
  EXPECT_EQ(messages.elements.size(), 10u) << "a full first page";
  EXPECT_EQ(messages.totalCount, 14) << "six to this user, eight to everyone";
  EXPECT_EQ(messages.totalPages, 2);
  EXPECT_EQ(all().size(), 14u);
  qint64 gift = 0;
  qint64 other = 0;
  for (const auto& m : all()) {
    // gift is the first unread message of sendType 1 that carries beans, and other is the first
    // unread one of sendType 1 that carries none; both are taken from the full list so that page
    // order does not matter.
    if (m.sendType == 1 && m.score > 0 && m.status == 0 && gift == 0) gift = m.id;
    if (m.sendType == 1 && m.score == 0 && m.status == 0 && other == 0) other = m.id;
  }
  ASSERT_NE(gift, 0);
  ASSERT_NE(other, 0);
  EXPECT_EQ(call(QStringLiteral("Home")).msgCount(), 3) << "the unread messages to this user alone";

  // Reading one message drops the unread count from 3 to 2; the reply carries the new count.
  EXPECT_EQ(call(QStringLiteral("MessageReadAllPost"), args({{"id", QString::number(gift)}})).msgCount(), 2);
  const Reply claim = call(QStringLiteral("MessagePushScore"), args({{"msgId", QString::number(gift)}}));
  EXPECT_EQ(claim.code(), 0);
  EXPECT_EQ(claim.score(), 10);
  // A second claim answers 4002, and a message without beans answers 4001.
  EXPECT_EQ(call(QStringLiteral("MessagePushScore"), args({{"msgId", QString::number(gift)}})).code(), 4002);
  EXPECT_EQ(call(QStringLiteral("MessagePushScore"), args({{"msgId", QString::number(other)}})).code(), 4001);
  const auto detail = ModelMapper::fill<MessageListElements>(
      call(QStringLiteral("MessageDetail"), args({{"msgId", QString::number(gift)}})).data());
  EXPECT_EQ(detail->status, 3) << "read and claimed";

  // Clearing read messages removes only the four read ones to this user; marking all read clears the count.
  EXPECT_EQ(call(QStringLiteral("MessageDelete"), args({{"msgId", QStringLiteral("0")}})).code(), 0);
  // From 14 messages, deleting with msgId 0 leaves 10, and the deleted gift then reads as not
  // found (9001).
  EXPECT_EQ(all().size(), 10u);
  EXPECT_EQ(call(QStringLiteral("MessageDetail"), args({{"msgId", QString::number(gift)}})).code(), 9001);
  EXPECT_EQ(call(QStringLiteral("MessageReadAllPost"), args({{"id", QStringLiteral("0")}})).msgCount(), 0);
  // Deleting one message by id removes only that message: 10 -> 9.
  EXPECT_EQ(call(QStringLiteral("MessageDelete"), args({{"msgId", QString::number(other)}})).code(), 0);
  EXPECT_EQ(all().size(), 9u);

  // Another user's message is out of reach.
  signIn(kFriend);
  // The friend gets 9001 for kMobile's message, and kMobile's balance is still only the 10 from
  // the gift.
  EXPECT_EQ(call(QStringLiteral("MessagePushScore"), args({{"msgId", QString::number(gift)}})).code(), 9001);
  EXPECT_EQ(beansOf(kMobile), 10);
}

TEST_F(StateTest, InvitationsAndRecommendationsReward) {
  const QString myToken = *token_;
  // PlayBind with doType 1 invites a number; the reply data holds the invitation text, and
  // inviting the same number again answers 3001 with that same text.
  const Reply invite =
      call(QStringLiteral("PlayBind"),
           args({{"playId", QStringLiteral("0")}, {"doType", QStringLiteral("1")}, {"toMobile", kFriend}}));
  ASSERT_EQ(invite.code(), 0);
  EXPECT_TRUE(invite.data().toString().contains(QStringLiteral("邀请")));
  const Reply twice =
      call(QStringLiteral("PlayBind"),
           args({{"playId", QStringLiteral("0")}, {"doType", QStringLiteral("1")}, {"toMobile", kFriend}}));
  EXPECT_EQ(twice.code(), 3001);
  EXPECT_EQ(twice.data().toString(), invite.data().toString()) << "the refusal carries the invitation text";
  EXPECT_EQ(call(QStringLiteral("PlayBind"),
                 args({{"playId", QStringLiteral("0")}, {"doType", QStringLiteral("1")}, {"toMobile", kMobile}}))
                .code(),
            3003);
  // A recommendation (doType 3) to a number with no account answers 3002 and still carries a text.
  const Reply noAccount = call(QStringLiteral("PlayBind"), args({{"playId", QStringLiteral("2")},
                                                                 {"doType", QStringLiteral("3")},
                                                                 {"toMobile", QStringLiteral("13700003333")}}));
  EXPECT_EQ(noAccount.code(), 3002);
  EXPECT_FALSE(noAccount.data().toString().isEmpty());

  // The invited friend signs up: the inviter earns the invitation reward.
  signIn(kFriend);
  // The friend's first sign-in, after the invitation, credits the inviter with kInvitationScore.
  EXPECT_EQ(beansOf(kMobile), ServerStore::kInvitationScore);
  const QString friendToken = *token_;

  token_ = myToken;
  mobile_ = kMobile;
  // The friend now has an account, so a recommendation of playId 3 succeeds and shows in the
  // inviter's PlayFromList with status 0.
  ASSERT_EQ(call(QStringLiteral("PlayBind"),
                 args({{"playId", QStringLiteral("3")}, {"doType", QStringLiteral("3")}, {"toMobile", kFriend}}))
                .code(),
            0);
  const auto records = ModelMapper::fill<PlayInfo>(
      call(QStringLiteral("PlayFromList"), args({{"pageNo", QStringLiteral("1")}, {"doType", QStringLiteral("3")}}))
          .map()
          .value(QStringLiteral("playInfo")));
  ASSERT_TRUE(records.ok());
  ASSERT_EQ(records->elements->size(), 1u);
  EXPECT_EQ(records->elements->front().status, 0);

  // The friend sees the task and orders the recommended package through it.
  token_ = friendToken;
  mobile_ = kFriend;
  const auto tasks =
      ModelMapper::fillEach<PlayToListModel>(call(QStringLiteral("PlayToList"), args({{"pageNo", QStringLiteral("1")}}))
                                                 .map()
                                                 .value(QStringLiteral("elements")));
  ASSERT_EQ(tasks.models.size(), 1u);
  EXPECT_EQ(tasks.models[0].doType, 3);
  // Ordering the task's targetId with relationId set to the task id completes the task: the
  // inviter gains 50 more, and the task's status turns to 1.
  const Reply ordered =
      call(QStringLiteral("FlowOrderPost"), args({{"flowId", QString::number(tasks.models[0].targetId)},
                                                  {"authCode", QString()},
                                                  {"verifyType", QStringLiteral("1")},
                                                  {"relationId", QString::number(tasks.models[0].id)}}));
  ASSERT_EQ(ordered.code(), 0) << ordered.desc().toStdString();
  EXPECT_EQ(beansOf(kMobile), ServerStore::kInvitationScore + 50);
  const auto done =
      ModelMapper::fillEach<PlayToListModel>(call(QStringLiteral("PlayToList"), args({{"pageNo", QStringLiteral("1")}}))
                                                 .map()
                                                 .value(QStringLiteral("elements")));
  EXPECT_EQ(done.models[0].status, 1);
}

TEST_F(StateTest, SharesEarnUpToTheDailyCap) {
  auto share = [this](const char* objId) {
    return call(QStringLiteral("ShareRecordPost"), args({{"objId", QString::fromLatin1(objId)},
                                                         {"objName", QStringLiteral("(null)")},
                                                         {"sourceCode", QStringLiteral("201")},
                                                         {"shareTypeId", QStringLiteral("22")},
                                                         {"shareConfigId", QStringLiteral("1")},
                                                         {"account", QString()},
                                                         {"type", QStringLiteral("0")}}));
  };
  // Six shares earn 50 between them; the seventh still answers 0 but earns nothing, and its desc
  // names the cap.
  qint64 earned = 0;
  for (int i = 0; i < 6; ++i) earned += share("1").score();
  EXPECT_EQ(earned, 50);
  const Reply capped = share("1");
  EXPECT_EQ(capped.code(), 0);
  EXPECT_EQ(capped.score(), 0);
  EXPECT_TRUE(capped.map().value(QStringLiteral("desc")).toString().contains(QStringLiteral("上限")));
  EXPECT_EQ(beansOf(kMobile), 50);
  const auto list = ModelMapper::fill<ShareListModel>(
      call(QStringLiteral("ShareList410"), args({{"pageNo", QStringLiteral("1")}})).data());
  // The seventh share is counted too: the seeded count of 1532 plus all seven records.
  EXPECT_EQ(list->shareInfo.elements->front().shareCount, 1532 + 7);
  EXPECT_EQ(list->shareInfo.totalPages, 3);
  // shareTypeId 1 with this sourceCode is refused with 9001, while shareTypeId 22 was taken above.
  EXPECT_EQ(call(QStringLiteral("ShareRecordPost"), args({{"objId", QStringLiteral("1")},
                                                          {"objName", QString()},
                                                          {"sourceCode", QStringLiteral("201")},
                                                          {"shareTypeId", QStringLiteral("1")},
                                                          {"shareConfigId", QStringLiteral("1")},
                                                          {"account", QString()},
                                                          {"type", QStringLiteral("0")}}))
                .code(),
            9001)
      << "the way and its platform must agree";
}

TEST_F(StateTest, ProfileAndFeedbackKeepTextsAsSent) {
  // A text shaped like SQL must come back unchanged from both the profile and the feedback list.
  const QString tricky = QStringLiteral("Robert'); DROP TABLE users;--");
  ASSERT_EQ(call(QStringLiteral("CustomerInfoPost"),
                 args({{"nickName", tricky}, {"sex", QStringLiteral("2")}, {"provinceId", QStringLiteral("11")}}))
                .code(),
            0);
  const auto detail = ModelMapper::fill<UserMsgInfoModel>(
      call(QStringLiteral("CustomerDetail")).map().value(QStringLiteral("userInfo")));
  ASSERT_TRUE(detail.ok());
  EXPECT_EQ(detail->nickName.value_or(QString()), tricky);
  EXPECT_EQ(detail->sex, 2);
  EXPECT_EQ(detail->provinceId, 11);
  // A non-numeric sex and a nickname of 201 characters are each refused with 1001.
  EXPECT_EQ(call(QStringLiteral("CustomerInfoPost"), args({{"sex", QStringLiteral("male")}})).code(), 1001);
  EXPECT_EQ(call(QStringLiteral("CustomerInfoPost"), args({{"nickName", QString(201, u'x')}})).code(), 1001);

  // Content of whitespace only is refused, so the count taken before the real post grows by
  // exactly one.
  EXPECT_EQ(call(QStringLiteral("CustomerFeedbackPost"),
                 args({{"askContent", QStringLiteral("  ")}, {"clientVersion", QStringLiteral("4.1")}}))
                .code(),
            1001);
  const auto before = ModelMapper::fill<CustomerFeedbackPost>(call(QStringLiteral("CustomerFeedbackList")).data());
  ASSERT_TRUE(before.ok());
  ASSERT_EQ(call(QStringLiteral("CustomerFeedbackPost"),
                 args({{"askContent", tricky}, {"clientVersion", QStringLiteral("4.1")}}))
                .code(),
            0);
  const auto feedback = ModelMapper::fill<CustomerFeedbackPost>(call(QStringLiteral("CustomerFeedbackList")).data());
  EXPECT_EQ(feedback->totalCount, before->totalCount + 1);
  ASSERT_FALSE(feedback->elements.empty());
  EXPECT_EQ(feedback->elements[0].askContent, tricky) << "the newest question comes first";
  EXPECT_TRUE(feedback->elements[0].answerContent.isEmpty());
}

TEST_F(StateTest, OffersArePraisedOncePerUser) {
  auto offers = [this] {
    return ModelMapper::fillEach<AgioListModel>(
               call(QStringLiteral("DiscountProductList"), args({{"agioType", QStringLiteral("1")}}))
                   .map()
                   .value(QStringLiteral("agioList")))
        .models;
  };
  // A user can praise an offer once (the repeat answers 4002); an access to offer 1 succeeds and
  // one to unknown offer 77 answers 9001. The list then shows one more praise, and usedNumber is
  // expected to go from 1280 to 1281.
  const qint64 praise = offers().front().praiseNumber;
  EXPECT_EQ(call(QStringLiteral("AgioPraise"), args({{"agioId", QStringLiteral("1")}})).code(), 0);
  EXPECT_EQ(call(QStringLiteral("AgioPraise"), args({{"agioId", QStringLiteral("1")}})).code(), 4002);
  EXPECT_EQ(call(QStringLiteral("DiscountAccessNum"), args({{"id", QStringLiteral("1")}})).code(), 0);
  EXPECT_EQ(call(QStringLiteral("DiscountAccessNum"), args({{"id", QStringLiteral("77")}})).code(), 9001);
  EXPECT_EQ(offers().front().praiseNumber, praise + 1);
  EXPECT_EQ(offers().front().usedNumber, 1280 + 1);
}

TEST_F(StateTest, StateSurvivesARestartOnTheSameFile) {
  server->stop();
  // The temporary directory lives until the test ends, so both servers open the same database
  // file.
  QTemporaryDir dir;
  InterfaceServer::Options options;
  options.databasePath = dir.filePath(QStringLiteral("state.db"));
  startServer(options);
  signIn(kMobile);
  ASSERT_EQ(call(QStringLiteral("DailySignPost")).code(), 0);
  server->stop();
  startServer(options);
  EXPECT_EQ(beansOf(kMobile), 5);
  qint64 ads = 0;
  // 14 ads after a second start on the same file shows the catalogue was not seeded twice.
  server->withStore([&](ServerStore& store) { ads = store.db().scalar("SELECT COUNT(*) FROM ads").value_or(0); });
  EXPECT_EQ(ads, 14) << "the catalogue is filled once";
  // The session token from before the restart is still accepted and today's sign-in is remembered,
  // so the repeat gets 5001 rather than 1006.
  EXPECT_EQ(call(QStringLiteral("DailySignPost")).code(), 5001) << "sessions survive too";
}

// The database holds sessions, secrets and live codes: it and its log files are the owner's only,
// whatever the umask of the shell that started the server, and a file left readable by an earlier
// run is made so too.
TEST_F(StateTest, TheDatabaseAndItsJournalAreOwnerOnly) {
  // The server is stopped so it can start again on a database path in a directory that each case
  // prepares.
  server->stop();
  // A umask of 022 leaves new files readable by group and others, so any owner-only result has to
  // come from the server itself.
  const flowtest::UmaskScope umask(022);
  struct Case {
    const char* name;
    QStringList before;  // files there before the server starts, readable by all
  };
  const Case cases[] = {
      {"a new database", {}},
      {"an earlier run's files",
       {QStringLiteral("state.db"), QStringLiteral("state.db-journal"), QStringLiteral("state.db-wal"),
        QStringLiteral("state.db-shm")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    // Empty files made readable by all stand for what an earlier run left behind; the server must
    // narrow their permissions.
    for (const QString& name : c.before) {
      QFile file(dir.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.close();
      ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    InterfaceServer::Options options;
    options.databasePath = dir.filePath(QStringLiteral("state.db"));
    startServer(options);
    signIn(kMobile);
    // The write-ahead log and its index as they stand in the middle of a write.
    std::map<QString, QFileDevice::Permissions> logs;
    // An open write transaction keeps the write-ahead log and its shared-memory index on disk, so
    // their permissions are read in the middle of a write, before COMMIT.
    server->withStore([&](ServerStore& store) {
      store.db().execScript("BEGIN IMMEDIATE;");
      store.db().run("UPDATE users SET nick_name = 'x'");
      for (const QString& name : {QStringLiteral("state.db-wal"), QStringLiteral("state.db-shm")}) {
        logs[name] = QFileInfo(dir.filePath(name)).permissions();
      }
      store.db().execScript("COMMIT;");
    });
    server->stop();
    // QFileInfo also sets the user bits for the current user, who owns these files, so owner-only
    // means both pairs.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("state.db"))).permissions(), ownerOnly);
    for (const auto& [name, permissions] : logs) EXPECT_EQ(permissions, ownerOnly) << name.toStdString();
    // After the stop every file left in the directory is checked, which includes any file
    // pre-created by the case.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
      EXPECT_EQ(QFileInfo(dir.filePath(name)).permissions(), ownerOnly) << name.toStdString();
    }
  }
  // Leaves a server running with default options, as the fixture had when the test began.
  startServer();
}

}  // namespace
