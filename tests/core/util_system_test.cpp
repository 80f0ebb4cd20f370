// Utilities over the platform: label sizing, keyboard notifications, store addresses, interface
// addresses, notification settings, pickers, the message sound, image alpha and interface files.
#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <cstdlib>
#include <gtest/gtest.h>

#include "core/config/Settings.h"
#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "core/util/ImageCategories.h"
#include "core/util/MySoundUtil.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemInfo.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/services/SystemSound.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"

namespace {

// The shared date formatters serve request workers, which may still format while the process
// exits: each must outlive every static object that is torn down before the workers stop.
template <kit::DateFormatter& (*Shared)()>
[[noreturn]] void formatAfterTheStaticsAreGone() {
  // Qt's own statics first, so they outlive the check below.
  (void)kit::DateFormatter(QStringLiteral("yyyy")).stringFromDate(QDateTime::currentDateTime());
  // Registered before the formatter is made: it runs after the formatter's teardown would have.
  std::atexit([] {
    // The handler formats a fixed date through the shared formatter after exit has begun tearing
    // objects down. The expected text is that formatter's full timestamp pattern.
    const QString text = Shared().stringFromDate(QDateTime(QDate(2016, 5, 31), QTime(9, 8, 7)));
    // _Exit ends the child at once with no further teardown. The exit code reports the result: 0
    // for the right text and 3 for a wrong one, while a crash fails ExitedWithCode(0).
    std::_Exit(text == QStringLiteral("2016-05-31 09:08:07") ? 0 : 3);
  });
  (void)Shared();
  // exit runs atexit handlers and static destructors in reverse order of registration and
  // construction. The handler registered before the formatter was first made therefore runs after
  // any teardown of that formatter.
  std::exit(0);
}

TEST(SharedDateFormatters, StillFormatWhileTheProcessExits) {
  // The threadsafe style runs the death test in a freshly started copy of the binary. The
  // formatter is then first made inside the child, after the handler is registered, and not
  // inherited from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(formatAfterTheStaticsAreGone<&CommonHelper::sharedDateFormmater>(), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(formatAfterTheStaticsAreGone<&CommonUtil::sharedDateFormmater>(), testing::ExitedWithCode(0), "");
}

// reSizeLabelWithTextRowHeight sets the text and makes the frame height a whole number of rows,
// keeping x, y and width. An empty text still gets one row of 18.
TEST(LabelSizing, HeightsAreWholeRows) {
  kit::Label label(kit::Rect(10, 20, 100, 5));
  label.setNumberOfLines(0);
  label.setFont(kit::Font::systemFont(14));
  CommonUtil::reSizeLabelWithTextRowHeight(label, QString(), 18);
  EXPECT_EQ(label.frame(), kit::Rect(10, 20, 100, 18)) << "an empty text takes exactly one row";

  const QString longText = QStringLiteral("流量包订购成功后立即生效，有效期至当月月底，未用完的流量不结转到下月使用。");
  CommonUtil::reSizeLabelWithTextRowHeight(label, longText, 18);
  EXPECT_EQ(label.text(), longText);
  EXPECT_EQ(label.frame().x(), 10);
  EXPECT_EQ(label.frame().width(), 100);
  EXPECT_GE(label.frame().height(), 36) << "several lines";
  // A zero remainder proves the height is whole rows of 18.
  EXPECT_EQ(std::fmod(label.frame().height(), 18.0), 0.0);
  // heightForText computes the same height without a label.
  EXPECT_EQ(CommonUtil::heightForText(longText, label.font(), 100, 18), int(label.frame().height()));
  EXPECT_EQ(CommonUtil::heightForText(QString(), label.font(), 100, 18), 18);

  // The width variant keeps the height at 30 and makes the width a whole number of 20-point steps.
  kit::Label row(kit::Rect(0, 0, 5, 30));
  CommonUtil::reSizeLabelWithTextRowWidth(row, QStringLiteral("一二三四五六"), 20);
  EXPECT_EQ(row.frame().height(), 30);
  EXPECT_GT(row.frame().width(), 20);
  EXPECT_EQ(std::fmod(row.frame().width(), 20.0), 0.0);

  // A null attributed string measures 0.
  EXPECT_EQ(CommonUtil::findHeightForAttributedString(nullptr, 100), 0);
  const kit::AttributedString one(QStringLiteral("a"));
  const kit::AttributedString many(longText);
  EXPECT_GT(CommonHelper::findHeightForAttributedString(&one, 100), 1.0);
  EXPECT_GT(CommonHelper::findHeightForAttributedString(&many, 100),
            CommonHelper::findHeightForAttributedString(&one, 100));
}

// An exact "will" picks a Will notification, and any other first word picks Did. An exact "show"
// picks Show, and any other second word picks Hide. So "Will"/"show" gives DidShow and
// "will"/"Show" gives WillHide.
TEST(KeyboardNotifications, TheTwoWordsChooseTheNotification) {
  struct Case {
    const char* willOrDid;
    const char* showOrHide;
    QString posted;
  };
  const Case cases[] = {
      {"will", "show", kit::keyboard::WillShowNotification}, {"will", "hide", kit::keyboard::WillHideNotification},
      {"will", "Show", kit::keyboard::WillHideNotification},  // exact comparisons
      {"did", "show", kit::keyboard::DidShowNotification},   {"Will", "show", kit::keyboard::DidShowNotification},
      {"did", "hide", kit::keyboard::DidHideNotification},
  };
  const QStringList all = {kit::keyboard::WillShowNotification, kit::keyboard::WillHideNotification,
                           kit::keyboard::DidShowNotification, kit::keyboard::DidHideNotification};
  for (const Case& c : cases) {
    QStringList heard;
    const auto token =
        CommonUtil::observeKeyboardEventWithTarget([&](const kit::Notification& n) { heard << n.name; },
                                                   QString::fromUtf8(c.willOrDid), QString::fromUtf8(c.showOrHide));
    // All four names are posted, so hearing exactly one proves only the chosen notification is
    // observed.
    for (const QString& name : all) kit::NotificationCenter::defaultCenter().post(name);
    // Removed before `heard` goes out of scope, so later posts cannot reach a closure over a dead
    // list.
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(heard, QStringList{c.posted}) << c.willOrDid << "/" << c.showOrHide;
  }

  // The three helpers read the end frame, duration and curve straight from userInfo under the
  // keyboard keys.
  kit::Notification note;
  note.userInfo = {{kit::keyboard::FrameEndKey, QRectF(0, 451, 375, 216)},
                   {kit::keyboard::AnimationDurationKey, 0.25},
                   {kit::keyboard::AnimationCurveKey, 7}};
  EXPECT_EQ(CommonUtil::endFrameFromKeyboardNotification(note), kit::Rect(0, 451, 375, 216));
  EXPECT_EQ(CommonUtil::animationDurationFromKeyboardNotification(note), 0.25);
  EXPECT_EQ(CommonHelper::animationCurveFromKeyboardNotification(note), 7);
}

// The product address is https, the configured host, /cn/app/id plus the id, then ?mt=8.
// appStoreIdFromUrl takes the digits right after the first "/id". With none there it gives an
// empty text: "id?mt=8" and "/idabc/id99" both give "". With no "/id" at all it gives nullopt.
TEST(StoreAddresses, IdentifiersAndProductPages) {
  const QString host = Settings::shared().appStoreProductPageHost();
  ASSERT_FALSE(host.isEmpty());
  EXPECT_EQ(CommonUtil::appStoreUrlFromAppStoreId(QStringLiteral("12345")),
            QStringLiteral("https://%1/cn/app/id12345?mt=8").arg(host));
  struct Case {
    const char* text;
    std::optional<QString> id;
  };
  const Case ids[] = {
      {"https://h/cn/app/flow/id12345?mt=8", QStringLiteral("12345")},
      {"https://h/cn/app/id?mt=8", QStringLiteral("")},
      {"https://h/cn/app/idabc/id99", QStringLiteral("")},  // the first "/id" counts
      {"https://h/cn/app/flow", std::nullopt},
  };
  for (const Case& c : ids) EXPECT_EQ(CommonUtil::appStoreIdFromUrl(QString::fromUtf8(c.text)), c.id) << c.text;

  std::optional<QString> id;
  std::optional<QString> url;
  // A non-zero integer text is treated as an id, and its product address is built from it.
  CommonUtil::getAppStoreId(&id, &url, QStringLiteral("12345"));
  EXPECT_EQ(id, QStringLiteral("12345"));
  EXPECT_EQ(url, CommonUtil::appStoreUrlFromAppStoreId(QStringLiteral("12345")));
  // Any other text is treated as an address: the id is parsed out and the address is kept as
  // given.
  CommonUtil::getAppStoreId(&id, &url, QStringLiteral("https://h/app/id777?mt=8"));
  EXPECT_EQ(id, QStringLiteral("777"));
  EXPECT_EQ(url, QStringLiteral("https://h/app/id777?mt=8"));
  // "0" is read as an address with no "/id", so the id becomes nullopt. The address pointer may be
  // null.
  CommonUtil::getAppStoreId(&id, nullptr, QStringLiteral("0"));  // not a non-zero integer: an address
  EXPECT_EQ(id, std::nullopt);
}

// Keys are "interface/family" and values are address texts, with loopback excluded. On a machine
// with no result the loop checks nothing.
TEST(InterfaceAddresses, KeysNameTheInterfaceAndFamily) {
  const auto addresses = CommonUtil::getIPAddresses();
  if (addresses) {
    for (auto it = addresses->cbegin(); it != addresses->cend(); ++it) {
      const QString family = it.key().section(QLatin1Char('/'), 1);
      EXPECT_TRUE(family == QLatin1String("ipv4") || family == QLatin1String("ipv6")) << it.key().toStdString();
      EXPECT_NE(it.key().section(QLatin1Char('/'), 0, 0), QStringLiteral("lo")) << "loopback is left out";
      const QHostAddress parsed(it.value().toString());
      EXPECT_FALSE(parsed.isNull()) << it.value().toString().toStdString();
      EXPECT_FALSE(parsed.isLoopback());
    }
  }
}

TEST(InterfaceAddresses, TheWiFiAddressComesFirstThenTheCellularOneInTheFamilyAsked) {
  const QString wifi4 = QStringLiteral("192.168.1.20");
  const QString wifi6 = QStringLiteral("fe80::1c2b:3a4d");
  const QString cell4 = QStringLiteral("10.64.3.7");
  const QString cell6 = QStringLiteral("2408:8456::7");
  struct Case {
    const char* what;
    QVariantMap addresses;
    QString preferringIPv4, preferringIPv6;
  };
  const QString none = QStringLiteral("0.0.0.0");
  const Case cases[] = {
      {"no interface", {}, none, none},
      {"only other interfaces",
       {{QStringLiteral("eth0/ipv4"), cell4}, {QStringLiteral("wlan0/ipv6"), cell6}},
       none,
       none},
      {"both families of both",
       {{QStringLiteral("en0/ipv4"), wifi4},
        {QStringLiteral("en0/ipv6"), wifi6},
        {QStringLiteral("pdp_ip0/ipv4"), cell4},
        {QStringLiteral("pdp_ip0/ipv6"), cell6}},
       wifi4,
       wifi6},
      {"Wi-Fi in the other family still comes before cellular",
       {{QStringLiteral("en0/ipv6"), wifi6}, {QStringLiteral("pdp_ip0/ipv4"), cell4}},
       wifi6,
       wifi6},
      {"only IPv4 Wi-Fi", {{QStringLiteral("en0/ipv4"), wifi4}, {QStringLiteral("pdp_ip0/ipv6"), cell6}}, wifi4, wifi4},
      {"cellular only",
       {{QStringLiteral("pdp_ip0/ipv4"), cell4}, {QStringLiteral("pdp_ip0/ipv6"), cell6}},
       cell4,
       cell6},
      {"cellular IPv6 only", {{QStringLiteral("pdp_ip0/ipv6"), cell6}}, cell6, cell6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CommonUtil::chooseIPAddress(c.addresses, true), c.preferringIPv4);
    EXPECT_EQ(CommonUtil::chooseIPAddress(c.addresses, false), c.preferringIPv6);
  }
  // The device's own interfaces go through the same choice.
  const QVariantMap own = CommonUtil::getIPAddresses().value_or(QVariantMap());
  EXPECT_EQ(CommonUtil::getIPAddress(true), CommonUtil::chooseIPAddress(own, true));
}

// Remote push counts as enabled only when the alert type is registered, so badge alone does not
// count. Notifications count as enabled after registering for remote notifications as well. Reset
// at both ends keeps the shared state from leaking.
TEST(NotificationSettings, AlertBitAndRegistration) {
  auto& notifications = kit::RemoteNotifications::shared();
  notifications.resetForTesting();
  EXPECT_FALSE(CommonUtil::isEnableRemotePush());
  EXPECT_FALSE(CommonUtil::isEnableNotification());
  notifications.registerUserNotificationSettings(kit::RemoteNotifications::TypeBadge);
  EXPECT_FALSE(CommonUtil::isEnableRemotePush()) << "only the alert bit counts";
  notifications.registerUserNotificationSettings(kit::RemoteNotifications::TypeAlert);
  EXPECT_TRUE(CommonUtil::isEnableRemotePush());
  notifications.registerForRemoteNotifications();
  EXPECT_TRUE(CommonUtil::isEnableNotification());
  notifications.resetForTesting();
}

TEST(SystemVersion, TheLeadingNumberOfTheSystemsVersion) {
  // The expected value is the text before the first dot as an integer, clamped to at least 0;
  // "10.3.1" gives 10.
  EXPECT_EQ(CommonUtil::SystemVersion(),
            unsigned(std::max(0, kit::text::intValue(kit::SystemInfo::systemVersion().section(u'.', 0, 0)))));
  EXPECT_EQ(CommonHelper::SystemVersion(), CommonUtil::SystemVersion());
}

// A screen that takes pictures: the picker's delegate.
class PickingScreen : public kit::ViewController, public kit::ImagePickerControllerDelegate {
public:
  // Left empty: the test checks only that the picker is given this screen as its delegate.
  void imagePickerControllerdidFinishPickingMediaWithInfo(kit::ImagePickerController&, const MediaInfo&) override {}
};

// The library counts as available only when FLOWAPP_PICTURES names a folder holding a picture.
// Presenting the picker is scheduled on the main run loop, whose virtual clock must be advanced
// before anything appears.
TEST(Pickers, TheLibraryOpensOnlyWhenItHoldsPictures) {
  flowtest::TestHome home;
  const QString pictures = home.path() + QStringLiteral("/pics");
  ASSERT_TRUE(QDir().mkpath(pictures));
  qputenv("FLOWAPP_PICTURES", pictures.toUtf8());
  kit::RunLoop::main().setVirtualClockForTesting(true);

  auto window = kit::Window::make();
  auto screen = std::make_shared<PickingScreen>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();

  // The folder exists but is empty, so presenting leaves the screen with nothing presented.
  EXPECT_FALSE(CommonUtil::isPhotoLibraryAvailable());
  EXPECT_FALSE(CommonUtil::canUserPickPhotosFromLibrary());
  CommonHelper::getPhotoesAndVideosFromLibrayWithController(screen);
  kit::RunLoop::main().advance(1);
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  const kit::Image picture = kit::ImageContext(kit::Size(4, 4)).image();
  QFile file(pictures + QStringLiteral("/a.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A real PNG file makes the folder count as holding pictures.
  file.write(kit::ImageContext(kit::Size(4, 4), true).image().pngData());
  file.close();
  EXPECT_TRUE(CommonUtil::isPhotoLibraryAvailable());
  EXPECT_TRUE(CommonUtil::canUserPickPhotosFromLibrary());
  EXPECT_FALSE(CommonUtil::canUserPickVideosFromLibrary()) << "this picker takes no movies";
  EXPECT_FALSE(CommonUtil::cameraSupportsMedia(QString(), 0));
  CommonHelper::getPhotoesAndVideosFromLibrayWithController(screen);
  kit::RunLoop::main().advance(1);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(screen->presentedViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerController::SourceType::PhotoLibrary);
  EXPECT_EQ(picker->delegate().get(), static_cast<kit::ImagePickerControllerDelegate*>(screen.get()));
  // Presenting the picker also sets the screen's extended-layout edges to none.
  EXPECT_EQ(screen->edgesForExtendedLayout(), unsigned(kit::RectEdgeNone));

  // Unsets the variable and drops queued run loop work so neither carries into later tests.
  qunsetenv("FLOWAPP_PICTURES");
  kit::RunLoop::main().discardPending();
}

TEST(MessageSound, RegisteredOnceAndPlayedEachTime) {
  kit::SystemSound::setAudioOutputEnabledForTesting(false);
  kit::SystemSound::resetCounters();
  MySoundUtil& sounds = MySoundUtil::sharedInstance();
  // Identifiers count up with each registration: two probes around the plays tell how many
  // registrations happened between them (the shared instance may have registered before).
  const std::uint32_t before = sounds.soundIdWithName(QStringLiteral("youhavemessage"), QStringLiteral("wav"));
  ASSERT_NE(before, 0u) << "the bundle holds youhavemessage.wav";
  // The first play registers the sound if it was not registered yet and stores its id.
  sounds.playNewMessageSound();
  const std::uint32_t id = sounds.newMessageSoundId();
  EXPECT_NE(id, 0u);
  sounds.playNewMessageSound();
  // The second play reuses the stored id rather than registering again.
  EXPECT_EQ(sounds.newMessageSoundId(), id);
  const std::uint32_t after = sounds.soundIdWithName(QStringLiteral("youhavemessage"), QStringLiteral("wav"));
  // If the shared instance had already registered before the first probe, the id is below `before`
  // and only the second probe registers, giving a difference of 1. Otherwise the first play and
  // the second probe each register, giving 2.
  EXPECT_EQ(after - before, id > before ? 2u : 1u) << "two plays register the sound at most once";
  kit::RunLoop::main().runUntilIdle();  // sounds play on the main thread
  EXPECT_EQ(kit::SystemSound::alertsPlayed(), 2);
  // A sound file that is not in the bundle gives id 0.
  EXPECT_EQ(sounds.soundIdWithName(QStringLiteral("no_such_sound"), QStringLiteral("wav")), 0u);
  MySoundUtil::vibrate();
  EXPECT_EQ(kit::SystemSound::vibrations(), 1);
}

TEST(ImageCategories, AlphaCopiesAndResizableViews) {
  // A 4×2 drawing at scale 2, with the top row opaque red and the bottom row left clear.
  kit::ImageContext drawing(kit::Size(4, 2), false, 2);
  drawing.context().setFillColor(kit::Color::fromRGBA(1, 0, 0));
  drawing.context().fillRect(kit::Rect(0, 0, 4, 1));  // red top half, clear bottom half
  const kit::Image source = drawing.image();

  struct Case {
    double alpha;
    int topAlpha;
  };
  // imageByApplyingAlpha scales every pixel's alpha: 0.5 takes the opaque top to about 128, within
  // 2 for rounding. A clear pixel stays at 0, and the image must not come out flipped.
  for (const Case c : {Case{1.0, 255}, Case{0.0, 0}, Case{0.5, 128}}) {
    const kit::Image faded = Alpha::imageByApplyingAlpha(source, c.alpha);
    ASSERT_EQ(faded.size(), source.size()) << c.alpha;
    const QRgb top = faded.pixelAt(1, 0);
    const QRgb bottom = faded.pixelAt(1, faded.pixelHeight() - 1);
    EXPECT_NEAR(qAlpha(top), c.topAlpha, 2) << "the top stays on top: " << c.alpha;
    // Red stays at full value whenever any alpha remains, so the colour is not dimmed along with
    // the alpha.
    if (c.alpha > 0) EXPECT_EQ(qRed(top), 255) << c.alpha;
    EXPECT_EQ(qAlpha(bottom), 0) << c.alpha;
  }

  kit::ImageView view;
  // resizaleImg gives the view a resizable image with exactly the given cap insets.
  Resizable::resizaleImg(view, source, kit::EdgeInsets(0, 1, 0, 1));
  EXPECT_TRUE(view.image().isResizable());
  EXPECT_EQ(view.image().capInsets(), kit::EdgeInsets(0, 1, 0, 1));
}

TEST(InterfaceFiles, TheFirstTopLevelViewOfTheKindAsked) {
  // The registered factory yields a plain View, then two Labels.
  kit::Nib::registerNib(QStringLiteral("TestCellNib"), [] {
    return std::vector<std::shared_ptr<kit::View>>{std::make_shared<kit::View>(), std::make_shared<kit::Label>(),
                                                   std::make_shared<kit::Label>()};
  });
  // loadNibNamed returns the first top-level view of the asked type. A View request matches the
  // plain first view, and ImageView or an unknown nib gives null.
  auto label = CommonHelper::loadNibNamed<kit::Label>(QStringLiteral("TestCellNib"));
  EXPECT_NE(label, nullptr);
  EXPECT_NE(CommonHelper::loadNibNamed<kit::View>(QStringLiteral("TestCellNib")), nullptr);
  EXPECT_EQ(CommonHelper::loadNibNamed<kit::ImageView>(QStringLiteral("TestCellNib")), nullptr);
  EXPECT_EQ(CommonHelper::loadNibNamed<kit::Label>(QStringLiteral("NoSuchNib")), nullptr);
  // Registers the name again with an empty factory so later tests do not find these views.
  kit::Nib::registerNib(QStringLiteral("TestCellNib"), {});
}

// The placeholder colour must cover the whole text, so the attribute run found at index 0 spans
// the full length.
TEST(Placeholders, ColouredOverTheWholeText) {
  const kit::AttributedString placeholder =
      CommonHelper::getTFPlaceHolder(QStringLiteral("请输入手机号"), kit::Color::fromWhite(0.5));
  EXPECT_EQ(placeholder.string(), QStringLiteral("请输入手机号"));
  kit::AttributedString::Range range;
  const auto attributes = placeholder.attributesAt(0, &range);
  ASSERT_TRUE(attributes.foregroundColor.has_value());
  EXPECT_EQ(*attributes.foregroundColor, kit::Color::fromWhite(0.5));
  EXPECT_EQ(range.length, placeholder.length());
}

// openURLInSafari hands web addresses to the opener and returns its result. Text that is no
// address and file URLs return false without reaching the opener, so only one URL is recorded. The
// opener is cleared afterwards.
TEST(ExternalAddresses, OpenedOnlyWhenSomethingOpensThem) {
  QStringList opened;
  kit::Application::setURLOpenerForTesting([&](const QUrl& url) {
    opened << url.toString();
    return true;
  });
  EXPECT_TRUE(CommonHelper::openURLInSafari(QStringLiteral("https://example.org/a")));
  EXPECT_FALSE(CommonHelper::openURLInSafari(QStringLiteral("not an address")));
  EXPECT_FALSE(CommonHelper::openURLInSafari(QStringLiteral("file:///etc/passwd")));
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/a")});
  kit::Application::setURLOpenerForTesting({});
}

}  // namespace
