// The order confirmation and the result page: the rows by the image-code flag, the code check,
// the exact order request, the outcomes, the guards and the result page's two buttons.
#include <QBuffer>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "products/AddFlowResultViewController.h"
#include "products/SureAddFlowViewController.h"
#include "server/ServerDatabase.h"
#include "tests/products/products_harness.h"

using productstest::map;
using productstest::ProductsTest;

namespace {

// Builds the package model the confirmation screen opens with; price and score are fixed, so only
// the id, sent as flowId, and the name, shown in row 0 and as the result page's title, differ
// between tests.
FlowOrderDetailModel package(qint64 id, const QString& name) {
  FlowOrderDetailModel m;
  m.id = id;
  m.name = name;
  m.price = QStringLiteral("5元");
  m.score = 60;
  return m;
}

// Builds a FlowOrderValidate reply body with empty imageData; isDisplay decides the rows (1 gives
// five, the other values tried give four) and verifyType defaults to 1.
QVariantMap validation(qint64 isDisplay, qint64 verifyType = 1) {
  return map({{"imageData", QString()}, {"isDisplay", isDisplay}, {"verifyType", verifyType}});
}

class OrderConfirmTest : public ProductsTest {
protected:
  // Package 2 asks for the image code, package 3 does not.
  std::shared_ptr<SureAddFlowViewController> open(qint64 id = 2, qint64 relation = 0) {
    // A fresh screen each call, so a test that loops can open one per case after popping the last.
    auto screen = std::make_shared<SureAddFlowViewController>();
    screen->setFlowOrderDetailModel(
        package(id, id == 2 ? QStringLiteral("100M省内流量包") : QStringLiteral("300M全国流量包")));
    screen->setRelationId(relation);
    push(screen);
    // EXPECT rather than ASSERT because a gtest ASSERT cannot sit in a function that returns a
    // value; on a timeout the caller gets a screen whose rows may not be built yet.
    EXPECT_TRUE(waitUntil([&] { return screen->validationRepliesHandled() >= 1; }));
    return screen;
  }
  // The code the server drew for this user's last validation.
  QString serverCode() {
    // Stays empty when no row matches, which the callers' size-4 checks catch.
    QString code;
    server->withStore([&](ServerStore& store) {
      auto row = store.db().prepare("SELECT code FROM one_time_codes WHERE purpose = 'order' AND holder LIKE ?");
      // The pattern "userId:%" matches any holder that starts with this user's id and a colon;
      // only the first row found is read.
      row->bind(1, QStringLiteral("%1:%").arg(userId));
      if (row->step()) code = row->text(0);
    });
    return code;
  }
  // Taps through the handler itself rather than the driver and waits for at least `replies`
  // handled order replies; a failed ASSERT here returns only from this helper, not from the test.
  void order(SureAddFlowViewController& screen, int replies) {
    screen.ClickToDingButton();
    ASSERT_TRUE(waitUntil([&] { return screen.orderRepliesHandled() >= replies; }));
  }
};

TEST_F(OrderConfirmTest, WithTheImageCodeFiveRowsAndTheCodeIsSentAsTyped) {
  // Relation 17 comes back below as relationId "17".
  auto screen = open(2, 17);
  EXPECT_EQ(screen->title(), QStringLiteral("确认订购"));
  // Request parameters are compared as strings, so the id 2 is expected as "2".
  EXPECT_EQ(lastParams(QStringLiteral("FlowOrderValidate")).value(QStringLiteral("flowId")), QStringLiteral("2"));
  // Five rows because package 2's validation reply has isDisplay 1.
  ASSERT_EQ(screen->cells().size(), 5u);
  EXPECT_EQ(screen->isDisplayYanImg(), 1);
  // The server's picture of four digits (116 by 40 pixels); what it holds has its own test.
  EXPECT_EQ(screen->cell2YanImg()->image().qimage().size(), QSize(116, 40)) << "the code's picture shows";
  EXPECT_EQ(screen->cell0Title()->text(), QStringLiteral("100M省内流量包"));
  EXPECT_EQ(screen->cell0Price()->text(), QStringLiteral("5元"));
  EXPECT_EQ(screen->cell1Moblie()->text(), productstest::kMobile);
  // The three fixed tips, 35 from the left and 315 wide, each 5 below the last; the row ends 5 + 15
  // below the last.
  const auto tips = tipLabels(*screen->cells()[4]);
  ASSERT_EQ(tips.size(), 3u);
  EXPECT_EQ(tips[0]->text(), QStringLiteral("当日订购次数不能超过系统限制,超过限制会提示请求失败"));
  EXPECT_EQ(tips[1]->text(), QStringLiteral("成功订购后赠送智慧豆将于24小时后到账"));
  EXPECT_EQ(tips[2]->text(), QStringLiteral("禁止恶意订购,一经发现,将取消智慧豆奖励"));
  for (size_t i = 0; i < tips.size(); ++i) {
    EXPECT_DOUBLE_EQ(tips[i]->frame().x(), 35) << i;
    EXPECT_DOUBLE_EQ(tips[i]->frame().width(), 315) << i;
    if (i > 0) EXPECT_DOUBLE_EQ(tips[i]->frame().y(), tips[i - 1]->frame().maxY() + 5) << i;
  }
  // Row 4 is the tips row here; heightForRow answers with an optional, dereferenced on the
  // assumption that it answers for this row.
  EXPECT_DOUBLE_EQ(*screen->heightForRow(*screen->tableView(), kit::IndexPath(0, 4)), tips[2]->frame().maxY() + 20);

  const QString code = serverCode();
  ASSERT_EQ(code.size(), 4);
  // The code goes in exactly as the server stored it, so authCode must match character for
  // character.
  screen->cell2TxtYan()->setText(code);
  order(*screen, 1);
  const QVariantMap params = lastParams(QStringLiteral("FlowOrderPost"));
  EXPECT_EQ(params.value(QStringLiteral("flowId")), QStringLiteral("2"));
  EXPECT_EQ(params.value(QStringLiteral("authCode")), code);
  EXPECT_EQ(params.value(QStringLiteral("verifyType")), QStringLiteral("1"));
  EXPECT_EQ(params.value(QStringLiteral("relationId")), QStringLiteral("17"));
  // A successful order pushes the result page above the confirmation.
  auto result = topAs<AddFlowResultViewController>();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->isSuccessOrFail());
  EXPECT_EQ(result->title(), QStringLiteral("100M省内流量包"));
  EXPECT_EQ(result->duiSuccesTitleLabel()->text(), QStringLiteral("恭喜订购提交成功"));
  EXPECT_EQ(result->detailLable()->text(), QStringLiteral("流量到账时间，请以运营商短信为准"));
  EXPECT_EQ(result->duiButton()->currentTitle(), QStringLiteral("晒一晒"));
  // Back on the confirmation: an empty field and a fresh code.
  EXPECT_TRUE(screen->cell2TxtYan()->text().isEmpty());
  // Exactly one image reply: the refresh after the order; the first load is counted as a
  // validation reply instead.
  EXPECT_TRUE(waitUntil([&] { return screen->imageRepliesHandled() == 1; }));
  // Two validation requests: the one on opening and the refresh after the order.
  EXPECT_EQ(sent(QStringLiteral("FlowOrderValidate")), 2);
}

TEST_F(OrderConfirmTest, TheCodesPictureIsTheOneTheLatestReplyHolds) {
  // Two pictures of our own: a red square on white, then a blue stripe on black.
  auto png = [](const QColor& ground, const QColor& ink, const QRect& mark) {
    QImage image(60, 24, QImage::Format_ARGB32);
    image.fill(ground);
    for (int y = mark.top(); y <= mark.bottom(); ++y) {
      for (int x = mark.left(); x <= mark.right(); ++x) image.setPixelColor(x, y, ink);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Base64 is plain ASCII, so Latin-1 decoding keeps it intact; the image is returned too for
    // the pixel comparison.
    return std::make_pair(image, QString::fromLatin1(bytes.toBase64()));
  };
  const auto [first, firstData] = png(Qt::white, Qt::red, QRect(10, 4, 8, 8));
  const auto [second, secondData] = png(Qt::black, Qt::blue, QRect(30, 0, 4, 24));
  // The override is set before open so the first validation reply carries the first picture.
  answer(QStringLiteral("FlowOrderValidate"), 0, map({{"imageData", firstData}, {"isDisplay", 1}, {"verifyType", 1}}));
  auto screen = open(2);
  // Converted to the source's format so only the pixels are compared; PNG round trips them without
  // loss.
  EXPECT_EQ(screen->cell2YanImg()->image().qimage().convertToFormat(QImage::Format_ARGB32), first);
  answer(QStringLiteral("FlowOrderValidate"), 0, map({{"imageData", secondData}, {"isDisplay", 1}, {"verifyType", 1}}));
  screen->refreshYanZhengImage();
  // The image-reply counter counts only refreshes, so one means the second picture has been
  // handled.
  ASSERT_TRUE(waitUntil([&] { return screen->imageRepliesHandled() >= 1; }));
  EXPECT_EQ(screen->cell2YanImg()->image().qimage().convertToFormat(QImage::Format_ARGB32), second);
}

TEST_F(OrderConfirmTest, TheCodeCheckComesBeforeTheRequest) {
  struct Case {
    const char* typed;
    bool refused;
  };
  // Empty and whitespace-only text, a newline included, must be refused; " 12 " has digits and
  // must be sent unchanged, spaces and all.
  const Case cases[] = {{"", true}, {"   ", true}, {" \n", true}, {" 12 ", false}};
  auto screen = open(2);
  for (const Case& c : cases) {
    // Counts are taken per case because all cases share one screen and its history.
    const int before = sent(QStringLiteral("FlowOrderPost"));
    const int refusals = toasts.errorToasts(QStringLiteral("验证码不能为空"));
    screen->cell2TxtYan()->setText(QString::fromLatin1(c.typed));
    screen->ClickToDingButton();
    if (c.refused) {
      EXPECT_EQ(toasts.errorToasts(QStringLiteral("验证码不能为空")), refusals + 1) << '"' << c.typed << '"';
      // Lets any request that would have gone out arrive before the count is checked.
      settleReplies();
      EXPECT_EQ(sent(QStringLiteral("FlowOrderPost")), before) << '"' << c.typed << '"';
    } else {
      // Waits for the image refresh as well, since every order reply starts one.
      ASSERT_TRUE(waitUntil([&] { return screen->orderRepliesHandled() >= 1 && screen->imageRepliesHandled() >= 1; }));
      EXPECT_EQ(lastParams(QStringLiteral("FlowOrderPost")).value(QStringLiteral("authCode")),
                QString::fromLatin1(c.typed))
          << "sent with its spaces";
    }
  }
}

// When the server asks for the image code, its field takes the keys as soon as the row shows, and
// Return there orders as the order button does.
TEST_F(OrderConfirmTest, TheCodeFieldTakesTheKeysAndReturnOrders) {
  // Same window setting as the next test, applied before the screen opens and the field takes
  // focus.
  driver->window().setShowsOnScreenKeyboard(false);
  auto screen = open(2, 17);
  ASSERT_EQ(screen->isDisplayYanImg(), 1);
  // The field has focus straight after opening, with no tap.
  EXPECT_TRUE(screen->cell2TxtYan()->isFirstResponder());
  const QString code = serverCode();
  ASSERT_EQ(code.size(), 4);
  ASSERT_TRUE(screen->cell2TxtYan()->becomeFirstResponder());
  ASSERT_TRUE(driver->type(code));
  EXPECT_EQ(screen->cell2TxtYan()->text(), code);
  // Return in the field starts the order; one request must follow.
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Return")));
  ASSERT_TRUE(waitUntil([&] { return screen->orderRepliesHandled() >= 1; }));
  EXPECT_EQ(sent(QStringLiteral("FlowOrderPost")), 1);
  EXPECT_EQ(lastParams(QStringLiteral("FlowOrderPost")).value(QStringLiteral("authCode")), code);
}

// Return in an empty code field is the order button's tap too: the same check, nothing sent, and
// the field still takes the keys.
TEST_F(OrderConfirmTest, ReturnInAnEmptyCodeFieldSaysTheCodeIsMissing) {
  driver->window().setShowsOnScreenKeyboard(false);
  auto screen = open(2);
  ASSERT_TRUE(screen->cell2TxtYan()->becomeFirstResponder());
  EXPECT_TRUE(driver->pressKey(QStringLiteral("Return")));
  // Counted by the screen's own constant, so the check follows that text wherever it is defined.
  EXPECT_EQ(toasts.errorToasts(SureAddFlowViewController::kCodeMissing), 1);
  // Settling first means a request sent late would still be counted.
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("FlowOrderPost")), 0);
  // The field keeps the keys for the code, as after a tap on the order button.
  EXPECT_TRUE(screen->cell2TxtYan()->isFirstResponder());
  EXPECT_TRUE(driver->type(QStringLiteral("12")));
  EXPECT_EQ(screen->cell2TxtYan()->text(), QStringLiteral("12"));
}

TEST_F(OrderConfirmTest, TheImageCodeFlagDecidesTheRowsAndOnlyOneAsksForTheCode) {
  struct Case {
    qint64 isDisplay;
    size_t rows;
  };
  // Only isDisplay 1 gives the code row; 0, 2 and -1 all give four rows, so the flag is compared
  // with 1, not tested for being non-zero.
  for (const Case c : {Case{1, 5}, Case{0, 4}, Case{2, 4}, Case{-1, 4}}) {
    // verifyType 3 here, yet the order below must still send "1".
    answer(QStringLiteral("FlowOrderValidate"), 0, validation(c.isDisplay, 3));
    auto screen = open(3);
    ASSERT_EQ(screen->cells().size(), c.rows) << c.isDisplay;
    // The tips row is always last: index 4 with the code row, 3 without.
    const long tipsRow = long(c.rows) - 1;
    const auto tips = tipLabels(*screen->cells()[size_t(tipsRow)]);
    ASSERT_EQ(tips.size(), 3u) << c.isDisplay << ": the tips row is the last";
    EXPECT_DOUBLE_EQ(*screen->heightForRow(*screen->tableView(), kit::IndexPath(0, tipsRow)),
                     tips[2]->frame().maxY() + 20)
        << c.isDisplay;
    // Only the rows without a code field order; their authCode must be an empty string.
    if (c.rows == 4) {
      answer(QStringLiteral("FlowOrderPost"), 0, map({{"number", QStringLiteral("QX1")}}));
      order(*screen, 1);
      ASSERT_TRUE(waitUntil([&] { return screen->imageRepliesHandled() >= 1; }));
      const QVariantMap params = lastParams(QStringLiteral("FlowOrderPost"));
      EXPECT_EQ(params.value(QStringLiteral("authCode")), QString()) << c.isDisplay;
      EXPECT_EQ(params.value(QStringLiteral("verifyType")), QStringLiteral("1")) << "whatever the validation said";
    }
    // Pop, settle and clear the overrides so the next case opens a fresh screen under its own
    // validation reply.
    navigation->popToRootViewController(false);
    driver->settle();
    server->control().clearOverrides();
  }
}

TEST_F(OrderConfirmTest, OrderOutcomes) {
  struct Case {
    const char* what;
    int code;  // 0: the server's own answer; -1: an HTTP failure
    const char* desc;
    bool resultPage;
    bool success;
    QString headline;
    QString detail;
  };
  // 9003 and 9006 keep the user on the confirmation with a toast; any other code, or a transport
  // failure, opens the failure page with the reply's text or a fixed connection message.
  const Case cases[] = {
      {"success", 0, "", true, true, QStringLiteral("恭喜订购提交成功"),
       QStringLiteral("流量到账时间，请以运营商短信为准")},
      {"9003: the user stays",
       9003,
       "验证码错误,请重新输入",
       false,
       false,
       {},
       QStringLiteral("验证码错误,请重新输入")},
      {"9006: the user stays", 9006, "当日订购次数已达上限", false, false, {}, QStringLiteral("当日订购次数已达上限")},
      {"another code: the failure page", 9005, "系统繁忙", true, false, QStringLiteral("订购失败"),
       QStringLiteral("系统繁忙")},
      {"a transport failure: the failure page", -1, "", true, false, QStringLiteral("订购失败"),
       QStringLiteral("无法连接到服务器,请检查网络或稍后再试")},
  };
  for (const Case& c : cases) {
    auto screen = open(3);
    // Code 0 sets no override, so the server answers the order itself.
    if (c.code > 0) answer(QStringLiteral("FlowOrderPost"), c.code, QVariant(), QString::fromUtf8(c.desc));
    if (c.code < 0) httpFailure(QStringLiteral("FlowOrderPost"));
    // Counted before the order, so one more means exactly one toast for this case.
    const int toastsBefore = toasts.errorToasts(c.detail);
    order(*screen, 1);
    auto result = topAs<AddFlowResultViewController>();
    ASSERT_EQ(result != nullptr, c.resultPage) << c.what;
    if (result) {
      EXPECT_EQ(result->isSuccessOrFail(), c.success) << c.what;
      EXPECT_EQ(result->duiSuccesTitleLabel()->text(), c.headline) << c.what;
      EXPECT_EQ(result->detailLable()->text(), c.detail) << c.what;
      EXPECT_EQ(result->title(), QStringLiteral("300M全国流量包")) << c.what;
      // A success offers sharing; a failure offers going back.
      EXPECT_EQ(result->duiButton()->currentTitle(), c.success ? QStringLiteral("晒一晒") : QStringLiteral("返回"));
    } else {
      EXPECT_EQ(top(), screen) << c.what;
      EXPECT_EQ(toasts.errorToasts(c.detail), toastsBefore + 1) << c.what;
    }
    // After every order reply the code's picture is fetched again.
    EXPECT_TRUE(waitUntil([&] { return screen->imageRepliesHandled() >= 1; })) << c.what;
    // Two because the requests are cleared after each case: the opening validation and the
    // refresh.
    EXPECT_EQ(sent(QStringLiteral("FlowOrderValidate")), 2) << c.what;
    navigation->popToRootViewController(false);
    driver->settle();
    server->control().clearOverrides();
    // Needed here because this loop compares exact request counts.
    server->control().clearRequests();
  }
}

TEST_F(OrderConfirmTest, ARefusedOrdersTextStaysReadableWhileTheNewCodeComes) {
  answer(QStringLiteral("FlowOrderPost"), 9003, QVariant(), QStringLiteral("验证码错误,请重新输入"));
  auto screen = open(2);
  // Held replies stay until open(); the reference keeps the gate for later.
  auto& newCode = holdAnswers(QStringLiteral("FlowOrderValidate"));
  const QString before = screen->DisplayYanImageData();
  screen->cell2TxtYan()->setText(QStringLiteral("0000"));
  order(*screen, 1);
  // The refresh is on its way: the overlay still shows the error, not a spinner.
  auto overlay = overlayOn(screen->view());
  ASSERT_TRUE(overlay);
  // Not the spinner: the refused order's text still occupies the overlay.
  EXPECT_NE(overlay->mode(), ProgressOverlay::Mode::Indeterminate);
  EXPECT_EQ(screen->DisplayYanImageData(), before);
  newCode.open();
  ASSERT_TRUE(waitUntil([&] { return screen->DisplayYanImageData() != before; }));
  overlay = overlayOn(screen->view());
  ASSERT_TRUE(overlay) << "the new code does not take the error away";
  EXPECT_NE(overlay->mode(), ProgressOverlay::Mode::Indeterminate);
  // Just past the two seconds the error stays on screen.
  advance(2.1);
  EXPECT_FALSE(overlayOn(screen->view())) << "the error goes after its two seconds";
}

// Under a result page the new code comes behind the confirmation's own spinner, as every image
// refresh does; only a refused order's text keeps its place.
TEST_F(OrderConfirmTest, UnderAResultPageTheNewCodeComesWithItsOverlay) {
  // Code 0 gives a success page and 9005 a failure page; both leave the confirmation beneath.
  for (const int code : {0, 9005}) {
    SCOPED_TRACE(code);
    auto screen = open(3);
    if (code != 0) answer(QStringLiteral("FlowOrderPost"), code, QVariant(), QStringLiteral("系统繁忙"));
    auto& newCode = holdAnswers(QStringLiteral("FlowOrderValidate"));
    order(*screen, 1);
    ASSERT_TRUE(topAs<AddFlowResultViewController>());
    auto overlay = overlayOn(screen->view());
    ASSERT_TRUE(overlay) << "the refresh shows its overlay beneath the result page";
    // Indeterminate is the spinner the refresh shows.
    EXPECT_EQ(overlay->mode(), ProgressOverlay::Mode::Indeterminate);
    newCode.open();
    ASSERT_TRUE(waitUntil([&] { return screen->imageRepliesHandled() >= 1; }));
    // The spinner goes with the new code's arrival.
    EXPECT_FALSE(overlayOn(screen->view()));
    navigation->popToRootViewController(false);
    driver->settle();
    server->control().clearOverrides();
  }
}

TEST_F(OrderConfirmTest, ASecondTapWhileTheOrderRunsSendsNothing) {
  auto screen = open(3);
  auto& reply = holdAnswers(QStringLiteral("FlowOrderPost"));
  // The second tap comes while the first order's reply is held, so the guard must drop it.
  screen->ClickToDingButton();
  screen->ClickToDingButton();
  reply.open();
  ASSERT_TRUE(waitUntil([&] { return screen->orderRepliesHandled() >= 1 && screen->imageRepliesHandled() >= 1; }));
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("FlowOrderPost")), 1);
  // One reply handled, matching the single request.
  EXPECT_EQ(screen->orderRepliesHandled(), 1);
}

TEST_F(OrderConfirmTest, TheImageRefreshIsGuardedAndAFailedOneKeepsTheOldPicture) {
  auto screen = open(2);
  const QString first = screen->DisplayYanImageData();
  auto& reply = holdAnswers(QStringLiteral("FlowOrderValidate"));
  // Two refreshes while the reply is held: the second must send nothing, giving two requests with
  // the opening one.
  screen->refreshYanZhengImage();
  screen->refreshYanZhengImage();
  reply.open();
  ASSERT_TRUE(waitUntil([&] { return screen->DisplayYanImageData() != first; }));
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("FlowOrderValidate")), 2);
  // A refresh reply changes only the picture, not the row count.
  EXPECT_EQ(screen->cells().size(), 5u) << "the rows stay as the first reply set them";

  const QString second = screen->DisplayYanImageData();
  // From here every validation reply fails with code 9999 and this text.
  answer(QStringLiteral("FlowOrderValidate"), 9999, QVariant(), QStringLiteral("图片获取失败"));
  ASSERT_TRUE(driver->tap(*screen->refreshImageButton()));
  ASSERT_TRUE(waitUntil([&] { return toasts.errorToasts(QStringLiteral("图片获取失败")) >= 1; }));
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("图片获取失败")), 1);
  // A failed refresh leaves the last good picture in place.
  EXPECT_EQ(screen->DisplayYanImageData(), second);
}

TEST_F(OrderConfirmTest, AFailedValidationLeavesNoRows) {
  // A failed validation leaves the table empty and shows the reply's text once.
  answer(QStringLiteral("FlowOrderValidate"), 9001, QVariant(), QStringLiteral("流量包不存在"));
  auto screen = open(3);
  EXPECT_TRUE(screen->cells().empty());
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("流量包不存在")), 1);
}

class ResultPageTest : public ProductsTest {};

TEST_F(ResultPageTest, ASuccessSharesWithSource205AndAFailureGoesBackOneScreen) {
  std::vector<Routing::ShareRequest> shared;
  // Replaces the share step so a tap records the request instead; the completion callback is
  // ignored.
  Routing::sharedInstance().setShareHandler([&](const std::shared_ptr<BaseViewController>&,
                                                const Routing::ShareRequest& request,
                                                std::function<void()>) { shared.push_back(request); });
  Routing::Params params;
  params.pageTitle = QStringLiteral("10M流量");
  params.isSuccessOrFail = true;
  params.mainTitleString = QStringLiteral("恭喜提交成功");
  params.detailString = QString();
  // The result page must be registered before Routing can push the OrderResult route.
  AddFlowResultViewController::registerWithRouting();
  auto success =
      Routing::sharedInstance().push(navigation, Routing::Target{Routing::Route::OrderResult, params}, false);
  driver->settle();
  auto page = std::dynamic_pointer_cast<AddFlowResultViewController>(success);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), QStringLiteral("10M流量"));
  ASSERT_TRUE(driver->tap(*page->duiButton()));
  ASSERT_EQ(shared.size(), 1u);
  // A success shares with source 205 and object id 0, named by the main title.
  EXPECT_EQ(shared[0].sourceId, 205);
  EXPECT_EQ(shared[0].objId, 0);
  EXPECT_EQ(shared[0].objName, QStringLiteral("恭喜提交成功"));
  // Title, url and content are null, not merely empty.
  EXPECT_TRUE(shared[0].title.isNull() && shared[0].url.isNull() && shared[0].content.isNull());

  // A plain screen in between, so the failure page's back button has a known screen to return to.
  auto middle = push(std::make_shared<BaseViewController>());
  auto failure = std::make_shared<AddFlowResultViewController>();
  failure->setIsSuccessOrFail(false);
  failure->setMainTitleString(QStringLiteral("兑换失败"));
  failure->setDetailString(QStringLiteral("余额不足"));
  push(failure);
  EXPECT_EQ(failure->duiButton()->currentTitle(), QStringLiteral("返回"));
  ASSERT_TRUE(driver->tap(*failure->duiButton()));
  driver->settle();
  EXPECT_EQ(top(), middle);
  // The failure page's button shares nothing.
  EXPECT_EQ(shared.size(), 1u);
}

}  // namespace
