// The debug log screen over a real log database: rows, the record's page, returning to the list.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "base/Routing.h"
#include "core/log/CustomSQKVDDLogger.h"
#include "core/log/Logwright.h"
#include "core/storage/SQKVHelper.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/ShowDebugViewController.h"
#include "shell/WebViewController.h"
#include "tests/support/TestHome.h"

namespace {

// Each test gets a fresh home directory holding its own log database. The screen's item source is
// pointed at this test's logger, so rows come only from what the test records or injects.
class DebugLogScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().setVirtualClockForTesting(true);
    Routing::sharedInstance().resetForTesting();
    logger_ = CustomSQKVDDLogger::initWithLogDirectory(home_.path() + QStringLiteral("/SQLiteLogger"));
    // The lambda holds its own reference to the logger, so the source stays usable for as long as
    // the screen calls it.
    ShowDebugViewController::setItemSourceForTesting([logger = logger_] { return logger->getItemsFromSQKV(); });
  }
  void TearDown() override {
    // Loggers are removed first so that nothing logged during teardown reaches the database.
    // Pending main-loop work then runs while the screen still exists. Last, the screen, navigation
    // and driver are released, the hooks are reset and leftover tasks are discarded, so none leak
    // into the next test.
    Logwright::removeAllLoggers();
    kit::RunLoop::main().runUntilIdle();
    screen_.reset();
    navigation_.reset();
    driver_.reset();
    ShowDebugViewController::setItemSourceForTesting({});
    Routing::sharedInstance().resetForTesting();
    kit::RunLoop::main().discardPending();
  }

  // Records logged through the front into the test's log database, then saved.
  void record(const std::vector<std::pair<QString, const char*>>& messages) {
    // The logger is attached only while recording, so logs written later by the screens add no
    // rows.
    Logwright::addLogger(logger_, Logwright::kLevelAll);
    for (const auto& [text, function] : messages)
      Logwright::log(Logwright::FlagWarning, text, "shell/X.cpp", function, 12);
    // Saving and flushing before the screen reads makes the rows visible to getItemsFromSQKV.
    logger_->saveOnSuspend();
    logger_->flush();
    Logwright::removeAllLoggers();
  }

  void show() {
    driver_ = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
    screen_ = std::make_shared<ShowDebugViewController>();
    // The screen is the root of a navigation controller, so a tapped row can push its page and the
    // test can pop back.
    navigation_ = kit::NavigationController::make(screen_);
    driver_->setRootViewController(navigation_);
    driver_->settle();
  }

  // Declared first, so it is destroyed last, after the logger that writes inside it.
  flowtest::TestHome home_;
  std::shared_ptr<CustomSQKVDDLogger> logger_;
  std::unique_ptr<kit::testing::Driver> driver_;
  std::shared_ptr<ShowDebugViewController> screen_;
  std::shared_ptr<kit::NavigationController> navigation_;
};

TEST_F(DebugLogScreenTest, DebugBuildsReachTheScreenByItsRoute) {
  ShowDebugViewController::registerWithRouting();
#ifdef NDEBUG
  EXPECT_FALSE(Routing::sharedInstance().hasScreen(Routing::Route::DebugLog));
#else
  record({{QStringLiteral("routed"), "r"}});
  driver_ = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
  navigation_ = kit::NavigationController::make(std::make_shared<kit::ViewController>());
  driver_->setRootViewController(navigation_);
  driver_->settle();
  ASSERT_TRUE(Routing::sharedInstance().hasScreen(Routing::Route::DebugLog));
  const auto pushed = Routing::sharedInstance().push(navigation_, Routing::Target{Routing::Route::DebugLog, {}});
  driver_->settle();
  ASSERT_NE(std::dynamic_pointer_cast<ShowDebugViewController>(pushed), nullptr);
  EXPECT_EQ(navigation_->topViewController(), pushed);
  EXPECT_TRUE(driver_->isShowing(QStringLiteral("routed-r")));
#endif
}

TEST_F(DebugLogScreenTest, AnEmptyDatabaseShowsAnEmptyTable) {
  show();
  EXPECT_TRUE(driver_->isShowing(QStringLiteral("debug 日志")));
  EXPECT_EQ(screen_->tableView()->numberOfRows(0), 0);
}

TEST_F(DebugLogScreenTest, RowsReadMessageDashFunctionAndOpenTheRecordsPage) {
  record({{QStringLiteral("abc"), "f"}, {QStringLiteral("<b>x</b>"), "g"}});
  show();
  ASSERT_EQ(screen_->tableView()->numberOfRows(0), 2);
  EXPECT_TRUE(driver_->isShowing(QStringLiteral("abc-f")));
  EXPECT_TRUE(driver_->isShowing(QStringLiteral("<b>x</b>-g")));
  // Each row is 44 points high.
  EXPECT_EQ(screen_->tableView()->rectForRow(kit::IndexPath(0, 0)).height(), 44);

  ASSERT_TRUE(driver_->tapText(QStringLiteral("abc-f")));
  driver_->settle();
  auto page = std::dynamic_pointer_cast<WebViewController>(navigation_->topViewController());
  ASSERT_NE(page, nullptr);
  const QString html = page->htmlString();
  // Each field appears as this unit of label and value followed by a dashed line. 14 dashed lines
  // mean 14 fields, beginning with the record's id.
  const QString unit = QStringLiteral("<br>%1  :  %2 </br><br>--------------------------</br>");
  const SQKVLogEntry& entry = screen_->dataArray().front();
  EXPECT_TRUE(html.startsWith(unit.arg(QStringLiteral("id"), entry.keyId)));
  for (const auto& [label, value] :
       std::vector<std::pair<QString, QString>>{{QStringLiteral("message"), QStringLiteral("abc")},
                                                {QStringLiteral("flag"), QStringLiteral("2")},
                                                {QStringLiteral("func"), QStringLiteral("f")},
                                                {QStringLiteral("line"), QStringLiteral("12")},
                                                {QStringLiteral("fileName"), QStringLiteral("X")},
                                                {QStringLiteral("queueLB"), QStringLiteral("main")}}) {
    EXPECT_TRUE(html.contains(unit.arg(label, value))) << label.toStdString();
  }
  EXPECT_EQ(html.count(QStringLiteral("--------------------------")), 14);
  // The timestamp is written as a date and time down to the second.
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(<br>timestamp  :  \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} </br>)"))
                  .match(html)
                  .hasMatch())
      << html.toStdString();

  // Back on the list, the row that opened the page is no longer selected.
  navigation_->popViewController(true);
  driver_->settle();
  EXPECT_EQ(navigation_->topViewController(), screen_);
  EXPECT_FALSE(screen_->tableView()->indexPathForSelectedRow().has_value());
}

// Values that are not a JSON object still give a row with their key as id and an empty message. A
// map value is still read field by field.
TEST_F(DebugLogScreenTest, ARowThatIsNoRecordStillShowsWithItsIdAlone) {
  // Rows the log database could not parse come back as their raw text, or as other JSON.
  const QList<SQKVItem> items = {
      {QStringLiteral("7"), QVariant(QStringLiteral("{not json")), QString()},
      {QStringLiteral("8"), QVariant(QVariantList{1, 2}), QString()},
      {QStringLiteral("9"),
       QVariant(QVariantMap{{QStringLiteral("message"), QStringLiteral("ok")},
                            {QStringLiteral("function"), QStringLiteral("run")}}),
       QString()},
  };
  ShowDebugViewController::setItemSourceForTesting([items] { return items; });
  show();
  ASSERT_EQ(screen_->tableView()->numberOfRows(0), 3);
  ASSERT_EQ(screen_->dataArray().size(), 3u);
  EXPECT_EQ(screen_->dataArray()[0].keyId, QStringLiteral("7"));
  EXPECT_EQ(screen_->dataArray()[1].keyId, QStringLiteral("8"));
  EXPECT_TRUE(screen_->dataArray()[0].message.isEmpty());
  EXPECT_TRUE(driver_->isShowing(QStringLiteral("ok-run")));
  // Selecting the row directly opens a page that starts with the id alone.
  screen_->didSelectRow(*screen_->tableView(), kit::IndexPath(0, 0));
  driver_->settle();
  auto page = std::dynamic_pointer_cast<WebViewController>(navigation_->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->htmlString().startsWith(QStringLiteral("<br>id  :  7 </br>")));
}

TEST_F(DebugLogScreenTest, MissingFieldsShowTheStoredEmptyTextAndMarkupIsEscaped) {
  // Writes straight into the log.sqlite file that the logger uses, bypassing the logger. The
  // stored empty function and the missing threadName can then be told apart on the page, where
  // both show as empty.
  auto store = SQKVHelper::makeWithPath(home_.path() + QStringLiteral("/SQLiteLogger/log.sqlite"));
  ASSERT_TRUE(store->putObject(QVariantMap{{QStringLiteral("message"), QStringLiteral("<script>x()</script>")},
                                           {QStringLiteral("function"), QStringLiteral("")}},
                               QStringLiteral("7"), QStringLiteral("2016-05-02 00:00:00"), QStringLiteral("logs")));
  show();
  ASSERT_EQ(screen_->dataArray().size(), 1u);
  const QString html = ShowDebugViewController::pageForEntry(screen_->dataArray().front());
  EXPECT_TRUE(html.contains(QStringLiteral("<br>id  :  7 </br>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<br>func  :   </br>"))) << "the stored empty text";
  EXPECT_TRUE(html.contains(QStringLiteral("<br>threadName  :   </br>"))) << "a missing key shows empty";
  // pageForEntry escapes markup in values: "<" and ">" become &lt; and &gt;, so a stored tag is
  // shown as text.
  EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;x()&lt;/script&gt;")));
}

}  // namespace
