// The web view screen's panels that answer the page: the confirm popup (0, 1, 2), the date
// panel ("yyyy-MM-dd"), and the photo source sheet with the picture picker (nothing reaches the
// page).
#include <QDate>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/services/ImagePickerController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "tests/shell/webview_harness.h"
#include "ui/MyPopupView.h"

using webviewtest::WebViewScreenTest;

namespace {

const QString kToolbox = QStringLiteral("活动工具箱");

}  // namespace

TEST_F(WebViewScreenTest, ConfirmAnswersWithTheButtonTapped) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  struct Case {
    const char* what;
    std::function<std::shared_ptr<kit::Button>(MyPopupView&)> button;
    QString answer;
  };
  const Case cases[] = {
      {"the right button", [](MyPopupView& p) { return p.rightButton(); }, QStringLiteral("2")},
      {"the left button", [](MyPopupView& p) { return p.leftButton(); }, QStringLiteral("1")},
      {"the close control", [](MyPopupView& p) { return p.closeButton(); }, QStringLiteral("0")},
  };
  QStringList answersSoFar;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(
        run(QStringLiteral("vqz.confirm('兑换确认', '确定兑换吗?<br>将扣除50智慧豆', '再想想', '兑换', 'record')")));
    driver->settle();
    auto popup = screen->confirmPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("兑换确认"));
    EXPECT_EQ(popup->contentLabel()->text(), QStringLiteral("确定兑换吗?\n将扣除50智慧豆"));
    EXPECT_TRUE(driver->isShowing(QStringLiteral("再想想")));
    EXPECT_TRUE(driver->isShowing(QStringLiteral("兑换")));
    const qsizetype mark = screen->scripts.size();
    ASSERT_TRUE(driver->tap(*c.button(*popup)));
    EXPECT_EQ(screen->scriptsSince(mark), QStringList{QStringLiteral("(record)('%1')").arg(c.answer)});
    answersSoFar << c.answer;
    EXPECT_TRUE(waitForAnswers(answersSoFar.join(QLatin1Char('|'))));
    // The popup closes once it has answered.
    driver->settle();
    EXPECT_FALSE(popup->superview());
    EXPECT_FALSE(driver->isShowing(QStringLiteral("再想想")));
  }
  // A callback that is not a function shows no popup.
  ASSERT_TRUE(
      run(QStringLiteral("location.href = 'jscall://confirm#p#t#p#c#p#l#p#r#p#' + encodeURIComponent('alert(1)')")));
  driver->settle();
  EXPECT_FALSE(driver->isShowing(QStringLiteral("t")));
  EXPECT_EQ(log.errorToasts(QStringLiteral("confirm")), 1);
}

TEST_F(WebViewScreenTest, DatePickerAnswersTheChosenDay) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  const auto& panel = screen->datePickerContainer();
  ASSERT_FALSE(panel->superview());

  ASSERT_TRUE(run(QStringLiteral("vqz.datepicker(\"it's\", 'onDate')")));
  EXPECT_EQ(screen->userParam(), QStringLiteral("it's"));
  EXPECT_EQ(screen->callbackName(), QStringLiteral("onDate"));
  ASSERT_EQ(panel->superview(), screen->view());
  const double height = screen->view()->bounds().height();
  driver->advance(WebViewController::kDatePanelDuration + 0.05);
  EXPECT_DOUBLE_EQ(panel->frame().y(), height - panel->frame().height());
  EXPECT_DOUBLE_EQ(panel->frame().width(), screen->view()->bounds().width());

  auto picker = screen->datePicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->datePickerMode(), kit::DatePicker::Mode::Date);
  picker->setDate(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
  qsizetype mark = screen->scripts.size();
  ASSERT_TRUE(driver->tap(*screen->datePickerConfirmButton()));
  EXPECT_EQ(screen->scriptsSince(mark), QStringList{QStringLiteral("onDate('it\\'s', '2024-02-29')")});
  EXPECT_TRUE(waitForAnswers(QStringLiteral("it's=2024-02-29")));
  driver->advance(WebViewController::kDatePanelDuration + 0.05);
  EXPECT_FALSE(panel->superview());

  // The request stays: shown again and cancelled, nothing is answered.
  screen->showDatePicker();
  driver->settle();
  mark = screen->scripts.size();
  ASSERT_TRUE(driver->tap(*screen->datePickerCancelButton()));
  driver->settle();
  EXPECT_TRUE(screen->scriptsSince(mark).isEmpty());
  EXPECT_FALSE(panel->superview());

  // Shown again while it slides away: it stays up.
  screen->showDatePicker();
  driver->settle();
  screen->hideDatePicker();
  driver->advance(0.1);
  screen->showDatePicker();
  driver->settle();
  EXPECT_EQ(panel->superview(), screen->view());

  // Only a function name is pasted before "(...)": an expression is refused.
  ASSERT_TRUE(
      run(QStringLiteral("location.href = 'jscall://datepicker#p#x#p#' + encodeURIComponent('function(a,b){}')")));
  EXPECT_EQ(screen->callbackName(), QStringLiteral("onDate"));
  EXPECT_EQ(log.errorToasts(QStringLiteral("datepicker")), 1);
}

// The page's two panels on a computer's keyboard: Escape closes each as its close control or
// "取消" does (the confirm answers 0, the date panel nothing); Return presses the one confirming
// button (the confirm answers 2, the date panel the day).
TEST_F(WebViewScreenTest, EscapeClosesThePanelsAndReturnConfirmsThem) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  driver->window().setShowsOnScreenKeyboard(false);
  struct Case {
    const char* panel;
    const char* key;
    QStringList scripts;
  };
  const Case cases[] = {
      {"confirm", "Escape", {"(record)('0')"}},
      {"confirm", "Return", {"(record)('2')"}},
      {"date", "Escape", {}},
      {"date", "Return", {"onDate('p', '2024-02-29')"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.panel) + " " + c.key);
    const bool confirm = QByteArray(c.panel) == "confirm";
    if (confirm) {
      ASSERT_TRUE(run(QStringLiteral("vqz.confirm('兑换确认', '确定兑换吗?', '再想想', '兑换', 'record')")));
    } else {
      ASSERT_TRUE(run(QStringLiteral("vqz.datepicker('p', 'onDate')")));
    }
    driver->settle();
    if (!confirm) screen->datePicker()->setDate(QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    const qsizetype mark = screen->scripts.size();
    EXPECT_TRUE(driver->pressKey(QString::fromLatin1(c.key)));
    driver->settle();
    EXPECT_EQ(screen->scriptsSince(mark), c.scripts);
    EXPECT_FALSE(driver->isShowing(QStringLiteral("再想想")));
    EXPECT_EQ(screen->datePickerContainer()->superview(), nullptr);
    EXPECT_EQ(navigation->topViewController(), screen) << "the page stays";
  }
}

TEST_F(WebViewScreenTest, PhotoSheetOpensThePickerAndNothingReachesThePage) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  const QString pictures = home_.path() + QStringLiteral("/Pictures");
  qputenv("FLOWAPP_PICTURES", pictures.toUtf8());
  struct Unset {
    ~Unset() { qunsetenv("FLOWAPP_PICTURES"); }
  } unset;

  // No camera on this machine, and an empty library: the source is reported missing.
  for (const char* source : {"拍照", "相册"}) {
    SCOPED_TRACE(source);
    ASSERT_TRUE(run(QStringLiteral("vqz.camera('')")));
    driver->settle();
    ASSERT_TRUE(driver->tapText(QString::fromUtf8(source)));
    driver->settle();
    if (kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera) &&
        QString::fromUtf8(source) == QStringLiteral("拍照")) {
      screen->dismissViewController(false);
      driver->settle();
      continue;
    }
    auto alert = driver->findView<kit::AlertView>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("照片获取失败"));
    EXPECT_EQ(alert->message(), QStringLiteral("没有可用的照片来源"));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    ASSERT_TRUE(driver->tapText(QStringLiteral("确定")));
    driver->settle();
    EXPECT_FALSE(driver->findView<kit::AlertView>());
  }

  // With a picture in the library: the picker comes up, a pick shows the short notice, and both go.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(QColor(0x12, 0xB7, 0xF5));
  ASSERT_TRUE(QDir().mkpath(pictures));
  ASSERT_TRUE(picture.save(pictures + QStringLiteral("/beach.png")));
  ASSERT_TRUE(run(QStringLiteral("vqz.album('')")));
  driver->settle();
  ASSERT_TRUE(driver->tapText(QStringLiteral("相册")));
  driver->settle();
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(screen->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerController::SourceType::PhotoLibrary);
  // The album lists its folder on a worker.
  ASSERT_TRUE(waitFor([&] { return !picker->thumbnailButtons().empty(); }));
  ASSERT_EQ(picker->thumbnailButtons().size(), 1u);
  const qsizetype mark = screen->scripts.size();
  ASSERT_TRUE(driver->tap(*picker->thumbnailButtons()[0]));
  // The picture is decoded on a worker. Then the notice came up with its spinner, and the queued
  // work is already closing it.
  std::shared_ptr<kit::AlertView> notice;
  ASSERT_TRUE(waitFor([&] {
    for (const auto& view : driver->window().subviews()) {
      if (auto alert = std::dynamic_pointer_cast<kit::AlertView>(view)) notice = alert;
    }
    return notice != nullptr;
  }));
  EXPECT_EQ(notice->title(), QStringLiteral("正在处理图片..."));
  EXPECT_EQ(notice->numberOfButtons(), 0);
  EXPECT_FALSE(notice->isVisible());
  auto spinner = notice->card()->subviews().empty()
                     ? nullptr
                     : std::dynamic_pointer_cast<kit::ActivityIndicatorView>(notice->card()->subviews().back());
  ASSERT_TRUE(spinner);
  EXPECT_EQ(spinner->center(), kit::Point(139.5, 75.5));
  EXPECT_TRUE(spinner->isAnimating());
  driver->settle();
  EXPECT_FALSE(driver->findView<kit::AlertView>());
  EXPECT_FALSE(screen->presentedViewController());
  EXPECT_TRUE(screen->scriptsSince(mark).isEmpty());
  EXPECT_EQ(answers(), QString());
}
