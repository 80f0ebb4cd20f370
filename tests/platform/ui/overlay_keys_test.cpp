// Return and Escape in the platform's overlays and sheets, as a computer's keyboard meets them:
// Escape closes what is in front as its cancel or close does; Return presses its one confirming
// button where it has exactly one, and nothing where it has several choices or none.
#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/host/Driver.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/RecordingSmsHandoff.h"
#include "platform/services/ShareQrPanel.h"
#include "platform/services/SmsHandoff.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/PopMenu.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/Wait.h"

namespace {

// The screen the overlays show over; it reports what they answered and takes the presented ones.
class Screen : public kit::ViewController,
               public kit::ImagePickerControllerDelegate,
               public kit::MessageComposeViewControllerDelegate {
public:
  // Each delegate call below adds one line; the cases compare this list joined by commas.
  QStringList reports;

  void imagePickerControllerdidFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                          const MediaInfo& info) override {
    // Reports only the picked file's name taken from the info's path, e.g. "picked a.png".
    reports << QStringLiteral("picked %1").arg(QDir(info.path).dirName());
    picker.dismissViewController(true);
  }
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override {
    reports << QStringLiteral("picker cancelled");
    picker.dismissViewController(true);
  }
  void messageComposeViewControllerdidFinishWithResult(kit::MessageComposeViewController& composer,
                                                       kit::MessageComposeResult result) override {
    reports << (result == kit::MessageComposeResult::Cancelled ? QStringLiteral("message cancelled")
                                                               : QStringLiteral("message sent"));
    composer.dismissViewController(true);
  }
};

class OverlayKeysTest : public ::testing::Test {
public:
  void SetUp() override {
    ASSERT_TRUE(album.isValid());
    // The album's path goes into FLOWAPP_PICTURES before any case shows a picker; TearDown removes
    // it again.
    qputenv("FLOWAPP_PICTURES", album.path().toUtf8());
    sms = std::make_shared<kit::RecordingSmsHandoff>();
    // A recording SMS handoff is made current for the test and reset to nullptr in TearDown.
    kit::SmsHandoff::setCurrent(sms);
    driver.window().setShowsOnScreenKeyboard(false);
    driver.setRootViewController(screen);
  }
  void TearDown() override {
    kit::SmsHandoff::setCurrent(nullptr);
    qunsetenv("FLOWAPP_PICTURES");
  }
  // Pictures in the album, by name.
  void addPictures(const QStringList& names) {
    // One 40 by 40 picture is saved under each name; a failed save stops the case.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const QString& name : names) ASSERT_TRUE(picture.save(album.filePath(name)));
  }
  // Whether anything of the overlays is still in front of the screen.
  bool overlayShowing() const {
    // Counts as showing when a controller is presented, when the window holds more than one
    // subview, or when anything was added to the screen's view.
    return driver.presentedViewController() != nullptr || driver.window().subviews().size() > 1 ||
           screen->view()->subviews().size() > 0;
  }

  kit::testing::Driver driver;
  std::shared_ptr<Screen> screen = std::make_shared<Screen>();
  QTemporaryDir album;
  std::shared_ptr<kit::RecordingSmsHandoff> sms;
  // The overlays made during a case stay alive until it ends.
  std::vector<std::shared_ptr<void>> keep;
};

// One overlay shown over the screen, the key pressed, then what the screen was told and whether
// the overlay went.
TEST_F(OverlayKeysTest, EscapeClosesAndReturnConfirmsWhereOneButtonConfirms) {
  using Show = std::function<void(OverlayKeysTest&)>;
  // The panel's end handler turns its shared flag into "shared" or "not shared".
  const Show qrPanel = [](OverlayKeysTest& t) {
    auto panel = kit::ShareQrPanel::make(QStringLiteral("http://l/share?id=9"), QStringLiteral("用手机扫一扫"));
    panel->setEnded([&t](bool shared) { t.screen->reports << (shared ? QStringLiteral("shared") : "not shared"); });
    panel->showIn(t.screen->view());
  };
  // Builds a Show for a menu of the given length; entry i carries i, so a choice reports its
  // index.
  const auto menu = [](int entries) {
    return [entries](OverlayKeysTest& t) {
      auto made = std::make_shared<kit::PopMenu>();
      std::vector<kit::PopMenu::Item> items;
      for (int i = 0; i < entries; ++i) items.push_back({QStringLiteral("项%1").arg(i), kit::Image(), i, {}});
      // The menu is anchored to a zero-height rectangle 50 points wide at x = 325, and its handler
      // reports the chosen index.
      made->showInView(t.screen->view(), kit::Rect(325, 0, 50, 0), items, [&t](long index, const kit::PopMenu::Item&) {
        t.screen->reports << QStringLiteral("chose %1").arg(index);
      });
      t.keep.push_back(made);
    };
  };
  // The card on its shade has no handler, so its cases expect no report at all.
  const Show shadeCard = [](OverlayKeysTest& t) {
    auto card = std::make_shared<kit::View>(kit::Rect(0, 0, 275, 300));
    card->setBackgroundColor(kit::Color::whiteColor());
    auto container = std::make_shared<kit::ModalShadeContainer>(card);
    container->show();
  };
  const Show sheetWithoutCancel = [](OverlayKeysTest& t) {
    // Two choices and no cancel or destructive title, so Return has no single confirming button,
    // while Escape reports index -1.
    auto sheet = kit::ActionSheet::make(QString(), std::nullopt, std::nullopt, {QStringLiteral("拍照"), "相册"});
    sheet->setClickedHandler(
        [&t](kit::ActionSheet&, long index) { t.screen->reports << QStringLiteral("chose %1").arg(index); });
    sheet->showInView(t.screen->view());
  };
  // Builds a Show that fills the album with the given pictures and presents a library picker over
  // the screen.
  const auto inAlbum = [](const QStringList& pictures) {
    return [pictures](OverlayKeysTest& t) {
      t.addPictures(pictures);
      auto picker = std::make_shared<kit::ImagePickerController>();
      picker->setSourceType(kit::ImagePickerController::SourceType::PhotoLibrary);
      picker->setDelegate(std::weak_ptr<kit::ImagePickerControllerDelegate>(t.screen));
      t.screen->presentViewController(picker, true);
      // The folder is listed on a worker; its thumbnails come with the list.
      ASSERT_TRUE(flowtest::waitUntil([&] { return picker->thumbnailButtons().size() == size_t(pictures.size()); },
                                      "the album's list"));
    };
  };
  // The composer reports through the screen whether it was cancelled or sent.
  const Show composer = [](OverlayKeysTest& t) {
    auto sheet = std::make_shared<kit::MessageComposeViewController>();
    sheet->setRecipients({QStringLiteral("13800138000")});
    sheet->setBody(QStringLiteral("来领流量"));
    sheet->setMessageComposeDelegate(std::weak_ptr<kit::MessageComposeViewControllerDelegate>(t.screen));
    t.screen->presentViewController(sheet, true);
  };

  struct Case {
    const char* overlay;
    Show show;
    const char* key;
    QStringList reports;  // what the screen was told
    bool closed;
  };
  // Return acts only where one button confirms: a menu of one chooses 0, an album of one picks its
  // picture, while three entries, two pictures or two sheet choices leave it doing nothing.
  const Case cases[] = {
      {"QR panel", qrPanel, "Escape", {"not shared"}, true},
      {"QR panel", qrPanel, "Return", {"shared"}, true},
      {"menu of three", menu(3), "Escape", {}, true},
      {"menu of three", menu(3), "Return", {}, false},
      {"menu of one", menu(1), "Return", {"chose 0"}, true},
      {"card on a shade that closes on a tap", shadeCard, "Escape", {}, true},
      {"card on a shade that closes on a tap", shadeCard, "Return", {}, false},
      {"sheet of two choices without cancel", sheetWithoutCancel, "Escape", {"chose -1"}, true},
      {"sheet of two choices without cancel", sheetWithoutCancel, "Return", {}, false},
      {"album of two", inAlbum({"a.png", "b.png"}), "Escape", {"picker cancelled"}, true},
      {"album of two", inAlbum({"a.png", "b.png"}), "Return", {}, false},
      {"album of one", inAlbum({"a.png"}), "Return", {"picked a.png"}, true},
      {"message composer", composer, "Escape", {"message cancelled"}, true},
      {"message composer", composer, "Return", {"message sent"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromUtf8(c.overlay), QString::fromLatin1(c.key)).toStdString());
    // Empties the album, so a picker case lists only the pictures it adds.
    for (const QString& name : QDir(album.path()).entryList(QDir::Files)) QDir(album.path()).remove(name);
    c.show(*this);
    driver.settle();
    ASSERT_TRUE(overlayShowing());
    // pressKey is expected to return true when the key had any effect, a report or a closing; the
    // menu of three with Return has neither, so false.
    EXPECT_EQ(driver.pressKey(QString::fromLatin1(c.key)), !c.reports.isEmpty() || c.closed);
    // A pick decodes its picture on a worker before the screen hears of it.
    ASSERT_TRUE(flowtest::waitUntil([] { return kit::globalQueueIsIdleForTesting(); }, "the workers"));
    driver.settle();
    // Compared as std::string, so a mismatch prints both lists.
    EXPECT_EQ(screen->reports.join(u',').toStdString(), c.reports.join(u',').toStdString());
    EXPECT_EQ(!overlayShowing(), c.closed);

    // Whatever stayed goes before the next case.
    if (auto presented = driver.presentedViewController()) presented->dismissViewController(false);
    for (const auto& view : screen->view()->subviews()) view->removeFromSuperview();
    while (driver.window().subviews().size() > 1) driver.window().subviews().back()->removeFromSuperview();
    driver.settle();
    screen->reports.clear();
    keep.clear();
  }
}

}  // namespace
