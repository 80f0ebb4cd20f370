// The data coupon list: counts, groups into sections, the coupon rows' pictures, the row taps,
// the count buttons, deleting, the add page, the rules card and the two refresh notices.
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/TextView.h"
#include "products/FlowTicketTableViewCell.h"
#include "products/FlowTicket_ViewController.h"
#include "products/RulesCard.h"
#include "products/TicketDetail_ViewController.h"
#include "tests/products/products_harness.h"
#include "ui/EYTextPopupView.h"

using productstest::map;
using productstest::ProductsTest;

namespace {

// Builds one coupon of a reply. The ticket number is "1234" followed by the id, so id 3 gives
// "12343", and the remark also carries the id. ticketType defaults to 2, which the picture cases
// pair with the ticket_guonei corner image.
QVariantMap coupon(qint64 id, qint64 status, qint64 isRetry, qint64 ticketType = 2) {
  return map({{"id", id},
              {"ticket", QStringLiteral("1234%1").arg(id)},
              {"size", 50},
              {"ticketType", ticketType},
              {"effectDate", QStringLiteral("2026-01-01")},
              {"overDate", QStringLiteral("2026-12-31")},
              {"remark", QStringLiteral("券%1").arg(id)},
              {"isRetry", isRetry},
              {"status", status}});
}

// Builds one group of a reply. An invalid tickets value leaves the ticketList key out entirely,
// which is how a test sends a group that has no list.
QVariantMap group(const QString& name, const QVariant& tickets) {
  QVariantMap m = map({{"groupName", name}});
  if (tickets.isValid()) m.insert(QStringLiteral("ticketList"), tickets);
  return m;
}

// Wraps the groups in a whole TicketListNew reply. The default counts 7, 8 and 9 differ from any
// row count, so a test can tell that the buttons show the reply's numbers. The wapUrl becomes the
// screen's AddTicketUrl.
QVariantMap tickets(const QVariantList& groups, qint64 notUse = 7, qint64 used = 8, qint64 over = 9) {
  return map({{"wapUrl", QStringLiteral("http://127.0.0.1:1/ticket.html")},
              {"notUseCount", notUse},
              {"usedCount", used},
              {"overCount", over},
              {"groupList", groups}});
}

class CouponListTest : public ProductsTest {
protected:
  // Pushes a new list and waits until it has handled the given number of replies. A list with
  // needFresh set loads twice, so open(true, 2) waits for both loads. EXPECT is used rather than
  // ASSERT, so a timeout still returns the screen.
  std::shared_ptr<FlowTicket_ViewController> open(bool needFresh = false, int replies = 1) {
    auto screen = std::make_shared<FlowTicket_ViewController>();
    screen->setIsNeedFresh(needFresh);
    push(screen);
    EXPECT_TRUE(waitUntil([&] { return screen->repliesHandled() >= replies; }));
    return screen;
  }
  // Reduces a section's rows to their ids, in order, so section contents compare as one vector.
  static std::vector<qint64> ids(const std::vector<ticketListModel>& list) {
    std::vector<qint64> out;
    for (const auto& t : list) out.push_back(t.id);
    return out;
  }
};

// With no reply overridden, the list shows the server's default coupons: five, two and two rows
// under the three count buttons, and the table is visible. The header height of 44 and row height
// of 101 are fixed values that the screen returns for a section that has rows.
TEST_F(CouponListTest, TheDemoCouponsFillTheThreeGroupsWithTheirCounts) {
  auto screen = open();
  EXPECT_EQ(screen->title(), QStringLiteral("流量券"));
  EXPECT_EQ(screen->btn1()->currentTitle(), QStringLiteral("5张未使用"));
  EXPECT_EQ(screen->btn2()->currentTitle(), QStringLiteral("2张已使用"));
  EXPECT_EQ(screen->btn3()->currentTitle(), QStringLiteral("2张已过期"));
  EXPECT_EQ(screen->section(0).size(), 5u);
  EXPECT_EQ(screen->section(1).size(), 2u);
  EXPECT_EQ(screen->section(2).size(), 2u);
  EXPECT_FALSE(screen->myTableView()->isHidden());
  auto& table = *screen->myTableView();
  EXPECT_EQ(screen->titleForHeader(table, 1), QStringLiteral("已使用"));
  EXPECT_DOUBLE_EQ(*screen->heightForHeader(table, 0), 44);
  EXPECT_DOUBLE_EQ(*screen->heightForRow(table, kit::IndexPath(0, 0)), 101);
  // cellAt fills the row's cell through the table. The ticket and date labels are checked only by
  // their prefixes because the ticket number and the end date follow them.
  auto cell = cellAt<FlowTicketTableViewCell>(table, kit::IndexPath(0, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->bigNumLab()->text(), QStringLiteral("50"));
  EXPECT_TRUE(cell->secretNumLab()->text().startsWith(QStringLiteral("券密:")));
  EXPECT_TRUE(cell->dataLab()->text().startsWith(QStringLiteral("有效期至")));
  EXPECT_EQ(cell->titleLab()->text(), QStringLiteral("全国通用流量券"));
}

// Sections are chosen only by a group's exact name. The first two names pick sections 0 and 1, and
// every other name fills section 2. The counts on the buttons come from the reply and not from
// counting rows.
TEST_F(CouponListTest, GroupsGoToSectionsByTheirExactNamesAndCountsShowAsSent) {
  answer(QStringLiteral("TicketListNew"), 0,
         tickets({group(QStringLiteral("未使用"), QVariantList{coupon(1, 0, 0), coupon(2, 0, 0)}),
                  group(QStringLiteral("已使用"), QVariantList{coupon(3, 2, 0)}),
                  group(QStringLiteral("过期的"), QVariantList{coupon(4, 3, 0)})}));
  auto screen = open();
  EXPECT_EQ(ids(screen->section(0)), (std::vector<qint64>{1, 2}));
  // The third group's name differs from every header title, yet its coupon 4 lands in section 2.
  // Section 2's header, checked next, keeps the screen's own title.
  EXPECT_EQ(ids(screen->section(2)), (std::vector<qint64>{4})) << "any other name fills the third section";
  EXPECT_EQ(screen->btn1()->currentTitle(), QStringLiteral("7张未使用")) << "the counts are the reply's own";
  EXPECT_EQ(screen->titleForHeader(*screen->myTableView(), 2), QStringLiteral("已过期"));

  // A reply that names only some sections: the others keep their rows; of two groups for one
  // section the later wins; a group without a list empties its section.
  answer(QStringLiteral("TicketListNew"), 0,
         tickets({group(QStringLiteral("已使用"), QVariantList{coupon(5, 2, 0)}),
                  group(QStringLiteral("已使用"), QVariantList{coupon(6, 2, 1), coupon(7, 2, 0)}),
                  group(QStringLiteral("其他"), QVariant())},
                 0, 0, 0));
  // This second reply is laid over the rows already held. Section 0 is not named, so it keeps ids
  // 1 and 2. The two groups for section 1 are applied in order, so ids 6 and 7 replace id 5. The
  // group with no ticketList and another name clears section 2.
  screen->request();
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 2; }));
  EXPECT_EQ(ids(screen->section(0)), (std::vector<qint64>{1, 2}));
  EXPECT_EQ(ids(screen->section(1)), (std::vector<qint64>{6, 7}));
  EXPECT_TRUE(screen->section(2).empty());
  // An empty section reports a header height of 0, so its title takes no space.
  EXPECT_DOUBLE_EQ(*screen->heightForHeader(*screen->myTableView(), 2), 0) << "an empty section has no header";
  // The reply's counts of 0, 0 and 0 replace 7, 8 and 9, even though section 1 still holds two
  // rows.
  EXPECT_EQ(screen->btn3()->currentTitle(), QStringLiteral("0张已过期"));
}

// A reply whose only group is empty leaves every section empty. The table hides and the empty
// message shows in its place.
TEST_F(CouponListTest, TheTableHidesWithoutCouponsAndOnFailure) {
  answer(QStringLiteral("TicketListNew"), 0, tickets({group(QStringLiteral("未使用"), QVariantList{})}, 0, 0, 0));
  auto screen = open();
  EXPECT_TRUE(screen->myTableView()->isHidden());
  EXPECT_TRUE(driver->isShowing(QStringLiteral("你现在还没有流量券\n感觉不会再爱了")));

  answer(QStringLiteral("TicketListNew"), 0, tickets({group(QStringLiteral("未使用"), QVariantList{coupon(1, 0, 0)})}));
  screen->request();
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 2; }));
  EXPECT_FALSE(screen->myTableView()->isHidden()) << "coupons after an empty load show the table again";

  // A failure code with a message hides the table and toasts the message once. The rows, counts
  // and add address from the previous successful load all remain.
  answer(QStringLiteral("TicketListNew"), 9999, QVariant(), QStringLiteral("服务繁忙"));
  screen->request();
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 3; }));
  EXPECT_TRUE(screen->myTableView()->isHidden());
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("服务繁忙")), 1);
  EXPECT_EQ(screen->section(0).size(), 1u) << "a failure keeps the rows";
  EXPECT_EQ(screen->btn1()->currentTitle(), QStringLiteral("7张未使用"));
  EXPECT_EQ(screen->AddTicketUrl(), QStringLiteral("http://127.0.0.1:1/ticket.html"));
}

// A cell's three pictures depend only on ticketType and status, never on the section the row sits
// in.
TEST_F(CouponListTest, ACouponsPicturesFollowItsRegionAndStatusWhateverItsSection) {
  struct Case {
    qint64 ticketType;
    qint64 status;
    const char* head;
    const char* angle;
    const char* stamp;
  };
  // Status 0 or 1 gives the first background and no stamp. Status 2 gives the second background
  // with the yishiyong stamp, and any other status (3, 9) gives the second background with the
  // weishiyong stamp. ticketType 2 picks the guonei corner; 0, 1 and 7 pick the shengnei corner.
  const Case cases[] = {
      {2, 0, "ticket_bg_1", "ticket_guonei_1", ""},
      {2, 1, "ticket_bg_1", "ticket_guonei_1", ""},
      {2, 2, "ticket_bg_2", "ticket_guonei_2", "ticket_yishiyong"},
      {2, 3, "ticket_bg_2", "ticket_guonei_2", "ticket_weishiyong"},
      {1, 0, "ticket_bg_1", "ticket_shengnei_1", ""},
      {0, 1, "ticket_bg_1", "ticket_shengnei_1", ""},
      {0, 2, "ticket_bg_2", "ticket_shengnei_2", "ticket_yishiyong"},
      {7, 9, "ticket_bg_2", "ticket_shengnei_2", "ticket_weishiyong"},
  };
  // One cell is reused across all the cases. An empty stamp name after a stamped case therefore
  // shows that loadCell clears the old stamp.
  FlowTicketTableViewCell cell;
  for (const Case& c : cases) {
    ticketListModel model;
    model.ticketType = c.ticketType;
    model.status = c.status;
    model.size = 20;
    cell.loadCell(model);
    EXPECT_EQ(cell.HeadImage()->image().name(), QString::fromLatin1(c.head)) << c.ticketType << "/" << c.status;
    EXPECT_EQ(cell.angleImage()->image().name(), QString::fromLatin1(c.angle)) << c.ticketType << "/" << c.status;
    EXPECT_EQ(cell.usedImage()->image().name(), QString::fromLatin1(c.stamp))
        << c.ticketType << "/" << c.status << ": a reused row clears its stamp";
  }
}

TEST_F(CouponListTest, RowTapsOpenTheDetailExceptAnExchangeInProcess) {
  answer(QStringLiteral("TicketListNew"), 0,
         tickets({group(QStringLiteral("未使用"), QVariantList{coupon(1, 1, 0), coupon(2, 1, 1), coupon(3, 0, 0)}),
                  group(QStringLiteral("已使用"), QVariantList{coupon(4, 1, 0)}),
                  group(QStringLiteral("已过期"), QVariantList{coupon(5, 3, 0)})}));
  auto screen = open();
  struct Case {
    kit::IndexPath row;
    std::optional<qint64> detail;  // none: the popup
  };
  // Only row (0, 0), coupon 1, shows the popup; it has status 1 and isRetry 0 and sits in the
  // first section. Coupon 2 has the same status but isRetry 1, and coupon 4 has status 1 and
  // isRetry 0 but is in the second section. Both of those open their detail, as does any other
  // row.
  const Case cases[] = {
      {{0, 0}, std::nullopt}, {{0, 1}, 2}, {{0, 2}, 3}, {{1, 0}, 4}, {{2, 0}, 5},
  };
  for (const Case& c : cases) {
    screen->didSelectRow(*screen->myTableView(), c.row);
    driver->settle();
    auto detail = topAs<TicketDetail_ViewController>();
    if (c.detail) {
      ASSERT_TRUE(detail) << c.row.section << "/" << c.row.row;
      EXPECT_EQ(detail->ticketListMod()->id, *c.detail);
      // Pops back without animation so that the next case taps from the list.
      navigation->popViewController(false);
      driver->settle();
    } else {
      EXPECT_FALSE(detail);
      auto popup = driver->findView<EYTextPopupView>();
      ASSERT_TRUE(popup);
      EXPECT_EQ(popup->lbTitle()->text(), QStringLiteral("温馨提示"));
      EXPECT_EQ(popup->tvContent()->text(), QStringLiteral("流量券兑换正在处理中，请耐心等候"));
      EXPECT_EQ(popup->leftBtn()->currentTitle(), QStringLiteral("取消"));
      EXPECT_EQ(popup->rightBtn()->currentTitle(), QStringLiteral("确定"));
      // The popup's close button is hidden, so only its two buttons dismiss it. The right one
      // returns to the list without pushing anything.
      EXPECT_TRUE(popup->closeButtonForTesting()->isHidden());
      ASSERT_TRUE(driver->tap(*popup->rightBtn()));
      driver->settle();
      EXPECT_FALSE(driver->findView<EYTextPopupView>());
      EXPECT_EQ(top(), screen);
    }
  }
}

TEST_F(CouponListTest, CountButtonsBringTheirGroupIntoViewAndOpenNothing) {
  answer(QStringLiteral("TicketListNew"), 0,
         tickets({group(QStringLiteral("未使用"), QVariantList{coupon(1, 0, 0), coupon(2, 0, 0), coupon(3, 0, 0),
                                                               coupon(4, 0, 0), coupon(5, 0, 0)}),
                  group(QStringLiteral("已使用"), QVariantList{}),
                  group(QStringLiteral("已过期"), QVariantList{coupon(6, 3, 0)})}));
  auto screen = open();
  auto& table = *screen->myTableView();
  // The third count button selects the first row of the third section, coupon 6, but does not open
  // its detail.
  ASSERT_TRUE(driver->tap(*screen->btn3()));
  driver->settle();
  EXPECT_EQ(table.indexPathForSelectedRow(), kit::IndexPath(2, 0));
  EXPECT_EQ(top(), screen);
  ASSERT_TRUE(driver->tap(*screen->btn2()));
  driver->settle();
  // The second group is empty, so its button changes nothing and the previous selection stays.
  EXPECT_EQ(table.indexPathForSelectedRow(), kit::IndexPath(2, 0)) << "an empty group: nothing happens";
  ASSERT_TRUE(driver->tap(*screen->btn1()));
  driver->settle();
  EXPECT_EQ(table.indexPathForSelectedRow(), kit::IndexPath(0, 0));
  EXPECT_EQ(top(), screen);
}

// Only rows of the second and third sections can be deleted. A delete changes the screen alone,
// and the next load restores the row.
TEST_F(CouponListTest, UsedAndExpiredRowsDeleteLocallyOnly) {
  auto screen = open();
  auto& table = *screen->myTableView();
  EXPECT_FALSE(screen->canEditRow(table, kit::IndexPath(0, 0)));
  EXPECT_TRUE(screen->canEditRow(table, kit::IndexPath(1, 0)));
  EXPECT_TRUE(screen->canEditRow(table, kit::IndexPath(2, 1)));
  // Sums both request kinds before the delete, to prove afterwards that the delete sends neither.
  const auto before = requests(QStringLiteral("TicketUse")).size() + requests(QStringLiteral("TicketListNew")).size();
  // Deleting removes the row from both the section and the table, leaving one of two. The button
  // titles keep the last reply's counts.
  screen->commitEditingStyle(table, kit::TableViewDataSource::EditingStyle::Delete, kit::IndexPath(1, 0));
  EXPECT_EQ(screen->section(1).size(), 1u);
  EXPECT_EQ(table.numberOfRows(1), 1);
  EXPECT_EQ(screen->btn2()->currentTitle(), QStringLiteral("2张已使用")) << "the counts stay";
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("TicketUse")).size() + requests(QStringLiteral("TicketListNew")).size(), before)
      << "nothing goes to the server";
  screen->request();
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 2; }));
  EXPECT_EQ(screen->section(1).size(), 2u) << "the next load brings it back";
}

TEST_F(CouponListTest, TheAddButtonOpensTheAddressOfTheLastLoad) {
  // Holding the TicketListNew replies keeps the first load back until list.open(), so the add
  // action runs before any wapUrl is known.
  auto& list = holdAnswers(QStringLiteral("TicketListNew"));
  auto screen = std::make_shared<FlowTicket_ViewController>();
  push(screen);
  screen->addTicketBtn();
  driver->settle();
  ASSERT_EQ(webPagesOpened().size(), 1u);
  EXPECT_EQ(webPagesOpened()[0], QStringLiteral("<none>")) << "before the first load: no address";
  // Closes the opened page and returns to the list before the load is let through.
  navigation->popToViewController(screen.get(), false);
  list.open();
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 1; }));
  ASSERT_TRUE(driver->tap(*screen->addButton()));
  driver->settle();
  ASSERT_EQ(webPagesOpened().size(), 2u);
  // After the load, the address is the default reply's wapUrl: the ticket page under the server's
  // base URL.
  EXPECT_EQ(webPagesOpened()[1], server->baseUrl() + QStringLiteral("/pages/activity/ticket.html"));
}

TEST_F(CouponListTest, TheAddButtonUsesThePlatformsTitleFont) {
  auto screen = push(std::make_shared<FlowTicket_ViewController>());
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 1; }));
  // A new custom button gives the platform's standard title font. The add button must match it
  // both in point size and as a whole font.
  const kit::Font standard = kit::Button(kit::Rect(), kit::Button::Type::Custom).font();
  EXPECT_EQ(screen->addButton()->font().pointSize(), standard.pointSize());
  EXPECT_TRUE(screen->addButton()->font() == standard);
}

TEST_F(CouponListTest, TheRulesCardClosesOnlyByItsButton) {
  auto screen = open();
  ASSERT_TRUE(driver->tap(*screen->rulesButton()));
  driver->settle();
  auto card = screen->alert();
  ASSERT_TRUE(card && card->container()->isShowing());
  const QStringList lines = card->textView()->text().split(u'\n');
  // The card text has seven lines: a heading and six numbered rules. Only the first line and the
  // last line are compared.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines.first(), QStringLiteral("流量券的使用规则："));
  EXPECT_EQ(lines.last(), QStringLiteral("6.所有活动与苹果公司无关"));
  // A tap at (10, 650), away from the card, leaves it showing. Only its close button hides it.
  driver->tapAt(kit::Point(10, 650));
  driver->settle();
  EXPECT_TRUE(card->container()->isShowing());
  ASSERT_TRUE(driver->tap(*card->closeButton()));
  driver->settle();
  EXPECT_FALSE(card->container()->isShowing());
}

TEST_F(CouponListTest, TheNoticesReloadAtOnceOrAfterTwoSecondsWithTheirNote) {
  auto screen = open();
  // Another screen covers the list: the notices still reach it.
  push(std::make_shared<BaseViewController>());
  // The covered list still receives the first notice and reloads at once, which brings its handled
  // replies to 2.
  kit::NotificationCenter::defaultCenter().post(QStringLiteral("RefreshQuanNotification"));
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 2; }));

  // The second notice shows the success tip at once, then waits 2 seconds before reloading.
  kit::NotificationCenter::defaultCenter().post(QStringLiteral("RefreshQuan2Notification"));
  // runUntilIdle lets the toast appear without moving the clock.
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(toasts.contains(QStringLiteral("tip success :流量券兑换请求已收到，正在处理中")));
  advance(1.9);
  settleReplies();
  // At 1.9 s only the two earlier TicketListNew requests have been sent; after 0.2 s more, at 2.1
  // s, the third one goes.
  EXPECT_EQ(sent(QStringLiteral("TicketListNew")), 2) << "not before 2.0 s";
  advance(0.2);
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 3; }));
  EXPECT_EQ(sent(QStringLiteral("TicketListNew")), 3);
}

TEST_F(CouponListTest, AListThatNeedsFreshLoadsAgainAtItsFirstAppearanceThenNotAgain) {
  // A list with needFresh set loads once more at its first appearance and then clears the flag.
  // Showing it again after a covering screen is popped sends no third request.
  auto screen = open(true, 2);
  EXPECT_EQ(sent(QStringLiteral("TicketListNew")), 2);
  EXPECT_FALSE(screen->isNeedFresh());
  push(std::make_shared<BaseViewController>());
  navigation->popViewController(false);
  driver->settle();
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("TicketListNew")), 2);
}

}  // namespace
