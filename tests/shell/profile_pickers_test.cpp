// The profile's two pickers against the stand-in server: the avatar from the pictures folder,
// drawn to 480 x 320 and uploaded, and the province and city wheels over the real list.

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <memory>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/MediaLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "shell/MyInfo_ViewController.h"
#include "shell/headImage_TableViewCell.h"
#include "tests/shell/account_harness.h"
#include "tests/support/ServerOverrides.h"
#include "ui/MHDatePicker.h"
#include "ui/MHSelectPickerView.h"
#include "ui/text_TableViewCell.h"

namespace {

using accounttest::AccountScreenTest;

// Builds the CustomerDetail reply body the profile screen reads on opening. Only the province and
// city ids vary; every other profile field is fixed.
QVariantMap detailPayload(qint64 provinceId, qint64 cityId) {
  return QVariantMap{{QStringLiteral("userInfo"), QVariantMap{{QStringLiteral("userId"), 1},
                                                              {QStringLiteral("nickName"), QStringLiteral("阿雾")},
                                                              {QStringLiteral("sex"), 1},
                                                              {QStringLiteral("age"), 0},
                                                              {QStringLiteral("constellId"), 0},
                                                              {QStringLiteral("zodiacId"), 0},
                                                              {QStringLiteral("jobTypeId"), 0},
                                                              {QStringLiteral("provinceId"), provinceId},
                                                              {QStringLiteral("cityId"), cityId}}}};
}

// Each test gets a Pictures folder under its home folder, passed through FLOWAPP_PICTURES, so the
// album lists only pictures the test writes there.
class ProfilePickers : public AccountScreenTest {
protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    pictures_ = home_.path() + QStringLiteral("/Pictures");
    qputenv("FLOWAPP_PICTURES", pictures_.toUtf8());
  }
  // The environment variable is cleared and the screen released before the base fixture tears down
  // its own state.
  void TearDown() override {
    qunsetenv("FLOWAPP_PICTURES");
    screen.reset();
    AccountScreenTest::TearDown();
  }

  // Pushes the profile screen and waits until the detail reply has filled tempUserMsgInfoModel, so
  // every field the tests read is already loaded.
  void open() {
    screen = push(std::make_shared<MyInfo_ViewController>());
    ASSERT_TRUE(waitFor([&] { return screen->tempUserMsgInfoModel().has_value(); }));
    driver->settle();
  }
  // Returns false when the row has no cell on screen or the tap is not delivered; the driver
  // settles either way.
  bool tapRow(long section, long row) {
    const auto cell = screen->mytableView()->cellForRow(kit::IndexPath(section, row));
    const bool tapped = cell && driver->tap(*cell);
    driver->settle();
    return tapped;
  }
  // A square picture, red on the left half and blue on the right, in the pictures folder.
  void addSquarePicture() {
    // The 100 x 100 picture is blue with the columns 0 to 49 painted red, so its two halves can be
    // told apart after resizing.
    ASSERT_TRUE(QDir().mkpath(pictures_));
    QImage square(100, 100, QImage::Format_ARGB32);
    square.fill(Qt::blue);
    QPainter painter(&square);
    painter.fillRect(0, 0, 50, 100, Qt::red);
    painter.end();
    ASSERT_TRUE(square.save(pictures_ + QStringLiteral("/square.png")));
  }
  // Returns null unless the presented controller is an image picker, which lets tests check that
  // the picker has gone.
  [[nodiscard]] std::shared_ptr<kit::ImagePickerController> picker() const {
    return std::dynamic_pointer_cast<kit::ImagePickerController>(driver->presentedViewController());
  }
  // Opens the library picker through the source sheet.
  void openLibrary() {
    // Row (0, 0) is the avatar row; tapping it brings up the sheet titled 照相, and the album choice
    // is tapped there.
    ASSERT_TRUE(tapRow(0, 0));
    ASSERT_TRUE(driver->isShowing(QStringLiteral("照相")));
    ASSERT_TRUE(driver->tapText(QStringLiteral("从相册中选取")));
    driver->settle();
    ASSERT_NE(picker(), nullptr);
    // The album lists its folder on a worker.
    ASSERT_TRUE(waitFor([&] { return !picker()->thumbnailButtons().empty(); }));
  }
  // A pick is decoded on a worker, then handed over.
  void pick(qsizetype index) {
    // Waiting for the global queue to go idle covers the worker-side decoding before the handover
    // is settled.
    ASSERT_TRUE(picker()->pickPictureAtIndex(index));
    ASSERT_TRUE(waitFor([] { return kit::globalQueueIsIdleForTesting(); }));
    driver->settle();
  }

  // --- The address sheet ---
  [[nodiscard]] kit::PickerView& wheels() const { return *screen->picker(); }
  // A tap on the row just below the middle of a wheel, as a finger turns it one row on.
  void turnOneRow(long component) {
    // Aims at the centre of the row just below the selected one: the column's middle x, at half
    // the height plus one row height, converted into window coordinates.
    kit::PickerView& view = wheels();
    const kit::Rect column = view.rectForComponent(component);
    const kit::Point local(column.midX(), view.bounds().height() / 2 + view.rowHeightForComponent(component));
    driver->tapAt(view.convertPoint(local, nullptr));
    // The wheel turns on its own timer: time enough for it to settle.
    driver->advance(1.0);
    driver->settle();
  }
  void openAddressSheet() {
    // Row (1, 1) opens the address sheet, which must be the screen's own alert controller and must
    // be the one presented.
    ASSERT_TRUE(tapRow(1, 1));
    ASSERT_NE(screen->alertCtl(), nullptr);
    ASSERT_EQ(driver->presentedViewController(), screen->alertCtl());
  }
  [[nodiscard]] QString residence() const { return screen->residenceRow()->nameLab()->text(); }

  QString pictures_;
  std::shared_ptr<MyInfo_ViewController> screen;
  flowtest::ToastLog log;
};

// ---- Avatar ----

TEST_F(ProfilePickers, APickedSquareIsStretchedTo480By320AndUploadedAtOnce) {
  // A 100 x 100 square drawn to 480 x 320 scales by 4.8 across and 3.2 down. Pixel (120, 160) maps
  // back to x 25, in the red half, and (360, 160) maps back to x 75, in the blue half.
  addSquarePicture();
  open();
  openLibrary();
  pick(0);
  ASSERT_EQ(picker(), nullptr) << "the picker goes, then the upload starts";
  // Waits for loading to end and for exactly one AvatarUpload request together, so the toast is
  // checked only after the reply has been handled.
  ASSERT_TRUE(waitFor([&] { return !screen->isLoading() && requests(QStringLiteral("AvatarUpload")).size() == 1; }));
  driver->idle();
  EXPECT_EQ(overlayText(screen->view()), QStringLiteral("上传成功"));

  const kit::Image shown = screen->avatarRow()->HeadImage()->image();
  EXPECT_EQ(shown.pixelWidth(), 480);
  EXPECT_EQ(shown.pixelHeight(), 320);
  EXPECT_EQ(QColor::fromRgba(shown.pixelAt(120, 160)), QColor(Qt::red)) << "stretched sideways, not cropped";
  EXPECT_EQ(QColor::fromRgba(shown.pixelAt(360, 160)), QColor(Qt::blue));

  // After the upload the shared profile holds the picture's address under the server's avatars
  // path.
  const auto user = UserProfile::sharedInstance().userInfo();
  ASSERT_TRUE(user->iconPath.has_value());
  EXPECT_TRUE(user->iconPath->startsWith(server->baseUrl() + QStringLiteral("/avatars/")))
      << user->iconPath->toStdString();
  ASSERT_TRUE(user->headImage.has_value());
  // It also holds the picture as base64 PNG text, split into 64-character lines joined by CRLF,
  // where only the last line may be shorter. Decoding that text gives back a 480 x 320 image.
  const QStringList lines = user->headImage->split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 1);
  for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 64) << i;
  const QImage kept = QImage::fromData(QByteArray::fromBase64(user->headImage->toLatin1()), "PNG");
  EXPECT_EQ(kept.size(), QSize(480, 320));
  EXPECT_FALSE(screen->isChanged()) << "the upload does not touch the unsaved edits";
}

// A computer without a camera, and an album without pictures: each choice says so (and where the
// pictures go) instead of doing nothing.
TEST_F(ProfilePickers, WithoutACameraOrPicturesTheChoiceSaysWhy) {
  // Camera detection goes through MediaLibrary, so a machine that has a camera cannot show the
  // camera error.
  if (kit::MediaLibrary::hasCamera()) GTEST_SKIP() << "this machine has a camera";
  // The pictures folder is told as the user finds it: under their home folder as "~/…".
  const QByteArray savedHome = qgetenv("HOME");
  // HOME is pointed at the test home so the folder shows as ~/Pictures. RestoreHome puts the old
  // value back on every exit from the test, including a failed assertion.
  qputenv("HOME", home_.path().toUtf8());
  struct RestoreHome {
    QByteArray value;
    ~RestoreHome() { qputenv("HOME", value); }
  } restore{savedHome};
  open();
  ASSERT_TRUE(tapRow(0, 0));
  ASSERT_TRUE(driver->tapText(QStringLiteral("照相")));
  driver->settle();
  // The camera choice opens no picker and shows a single error toast.
  EXPECT_EQ(picker(), nullptr);
  EXPECT_EQ(log.errorToasts(QStringLiteral("没有摄像头，请从相册选取")), 1);
  driver->advance(2.5);  // the toast goes

  ASSERT_TRUE(tapRow(0, 0));
  ASSERT_TRUE(driver->tapText(QStringLiteral("从相册中选取")));
  driver->settle();
  // With no pictures in the folder the album choice also opens no picker. It tells the folder path
  // in a toast and shows 相册里没有图片, and no upload is ever sent.
  EXPECT_EQ(picker(), nullptr);
  EXPECT_EQ(log.errorToasts(QStringLiteral("请把图片放入这个文件夹后再选取：\n~/Pictures")), 1);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("相册里没有图片")));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("AvatarUpload")).size(), 0u);
}

TEST_F(ProfilePickers, CancellingTheSheetOrThePickerChangesNothing) {
  addSquarePicture();
  open();
  // Waits until the avatar image is no longer headBG, so later comparisons use the loaded picture.
  ASSERT_TRUE(waitFor([&] { return screen->avatarRow()->HeadImage()->image().name() != QStringLiteral("headBG"); }));
  const kit::Image before = screen->avatarRow()->HeadImage()->image();
  ASSERT_TRUE(tapRow(0, 0));
  ASSERT_TRUE(driver->tapText(QStringLiteral("取消")));
  driver->settle();
  // 取消 on the source sheet closes it, leaving nothing presented.
  EXPECT_EQ(driver->presentedViewController(), nullptr);

  openLibrary();
  // Cancelling inside the picker closes it too, starts no loading, leaves the avatar image
  // unchanged and sends no upload.
  picker()->cancel();
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_FALSE(screen->isLoading());
  EXPECT_TRUE(screen->avatarRow()->HeadImage()->image().isSameAs(before));
  flowtest::settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("AvatarUpload")).empty());
}

TEST_F(ProfilePickers, AnythingButAPictureLeavesThePickerUp) {
  addSquarePicture();
  open();
  openLibrary();
  kit::ImagePickerControllerDelegate::MediaInfo movie;
  movie.mediaType = QStringLiteral("public.movie");
  // The delegate is called directly with a movie's media type. The picker must stay up and no
  // upload may begin.
  screen->imagePickerControllerdidFinishPickingMediaWithInfo(*picker(), movie);
  driver->settle();
  EXPECT_NE(picker(), nullptr);
  EXPECT_FALSE(screen->isLoading());
}

TEST_F(ProfilePickers, ASecondPictureDuringAnUploadIsDropped) {
  open();
  // The first upload's answer waits at the server until the second picture has come.
  flowtest::AnswerGate answer;
  // The AvatarUpload reply is held until the gate opens, so the second call arrives while the
  // first is still loading.
  server->control().setOverride(QStringLiteral("AvatarUpload"), flowtest::heldBy(answer));
  const kit::Image picture = MyInfo_ViewController::avatarPicture(kit::Image::named(QStringLiteral("headBG")));
  screen->summitHeaderImg(picture);
  // This call comes during loading and is dropped, so exactly one upload request reaches the
  // server.
  screen->summitHeaderImg(picture);
  EXPECT_TRUE(screen->isLoading());
  answer.open();
  ASSERT_TRUE(waitFor([&] { return !screen->isLoading(); }));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("AvatarUpload")).size(), 1u);
}

TEST_F(ProfilePickers, AFailedUploadShowsTheErrorAndKeepsThePicture) {
  open();
  ASSERT_TRUE(waitFor([&] { return screen->avatarRow()->HeadImage()->image().name() != QStringLiteral("headBG"); }));
  const kit::Image before = screen->avatarRow()->HeadImage()->image();
  const auto userBefore = UserProfile::sharedInstance().userInfo();
  // The upload is answered with error code 1001 and a message.
  server->control().setOverride(QStringLiteral("AvatarUpload"),
                                flowtest::answering(1001, QStringLiteral("图片格式错误")));
  screen->summitHeaderImg(MyInfo_ViewController::avatarPicture(kit::Image::named(QStringLiteral("headBG"))));
  ASSERT_TRUE(waitFor([&] { return !screen->isLoading(); }));
  // The server's message is shown as an error toast, while both the avatar image and the shared
  // profile stay as they were before.
  EXPECT_EQ(log.errorToasts(QStringLiteral("图片格式错误")), 1);
  EXPECT_TRUE(screen->avatarRow()->HeadImage()->image().isSameAs(before));
  EXPECT_EQ(*UserProfile::sharedInstance().userInfo(), *userBefore);
}

// ---- Province and city ----

TEST_F(ProfilePickers, ResidenceTextFromTheIdsOverTheRealList) {
  // On loading, the names are joined with no space. Zero in either id gives empty text, an unknown
  // city leaves the province alone, and an unknown province gives nothing.
  struct Case {
    qint64 pId, cId;
    const char* shown;
  };
  const Case cases[] = {
      {440000, 440300, "广东省深圳市"},
      {110000, 110108, "北京市海淀区"},
      {650000, 659001, "新疆维吾尔自治区石河子市"},
      {0, 440300, ""},
      {440000, 0, ""},
      // Ids the list does not know: the province alone, or nothing.
      {440000, 990099, "广东省"},
      {990000, 990100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    answer(QStringLiteral("CustomerDetail"), 0, detailPayload(c.pId, c.cId));
    open();
    EXPECT_EQ(residence(), QString::fromUtf8(c.shown));
    // The screen is popped and released so that the next case opens a fresh screen, which requests
    // the detail again.
    navigation->popToRootViewController(false);
    driver->settle();
    screen.reset();
  }
}

TEST_F(ProfilePickers, TheSheetOpensOnTheCurrentPlaceOrTheFirstRows) {
  struct Case {
    qint64 pId, cId;
    long province, city;
    const char* cityName;
  };
  // 440000 is province row 18 and 440300 is city row 2. Zero ids open on the first rows, and an
  // unknown city keeps the province row with city row 0.
  const Case cases[] = {
      {440000, 440300, 18, 2, "深圳市"},
      {0, 0, 0, 0, "东城区"},
      {440000, 990099, 18, 0, "广州市"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cityName);
    answer(QStringLiteral("CustomerDetail"), 0, detailPayload(c.pId, c.cId));
    open();
    openAddressSheet();
    EXPECT_EQ(wheels().selectedRowInComponent(0), c.province);
    EXPECT_EQ(wheels().selectedRowInComponent(1), c.city);
    EXPECT_EQ(screen->titleForRow(wheels(), c.city, 1), QString::fromUtf8(c.cityName));
    screen->dismissAddress();
    driver->settle();
    navigation->popToRootViewController(false);
    driver->settle();
    screen.reset();
  }
}

// Each wheel's names sit in a row label of their own: the province right-aligned in 78 x 160,
// the city centred in 95 x 160, both in 14 points.
TEST_F(ProfilePickers, TheWheelsShowTheirNamesInRowLabelsOfTheirOwnSize) {
  answer(QStringLiteral("CustomerDetail"), 0, detailPayload(0, 0));
  open();
  openAddressSheet();
  const struct {
    long component;
    kit::Size box;
    kit::TextAlignment alignment;
  } cases[] = {{0, kit::Size(78, 160), kit::TextAlignment::Right}, {1, kit::Size(95, 160), kit::TextAlignment::Center}};
  // Each wheel's label box size, alignment and 14-point font are read through the screen's own
  // picker callbacks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(screen->titleBoxSizeForComponent(wheels(), c.component), c.box);
    const auto title = screen->attributedTitleForRow(wheels(), 0, c.component);
    ASSERT_TRUE(title);
    const kit::TextAttributes attributes = title->attributesAt(0);
    ASSERT_TRUE(attributes.paragraphStyle && attributes.font);
    EXPECT_EQ(attributes.paragraphStyle->alignment, c.alignment);
    EXPECT_EQ(attributes.font->pointSize(), 14);
  }
}

TEST_F(ProfilePickers, ConfirmingAChoiceShowsItSpacedAndMarksAnEdit) {
  answer(QStringLiteral("CustomerDetail"), 0, detailPayload(0, 0));
  open();
  openAddressSheet();
  // 北京市 to 天津市: the second wheel starts again at its first city.
  turnOneRow(1);
  EXPECT_EQ(wheels().selectedRowInComponent(1), 1);
  turnOneRow(0);
  EXPECT_EQ(wheels().selectedRowInComponent(0), 1);
  EXPECT_EQ(wheels().selectedRowInComponent(1), 0) << "reset to the chosen province's first city";
  EXPECT_EQ(screen->titleForRow(wheels(), 0, 1), QStringLiteral("和平区"));
  turnOneRow(1);
  // The last city turn lands on row 1, 河东区, before confirming.
  ASSERT_TRUE(driver->tap(*screen->confirmBtn()));
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  // Once confirmed, the ids go both to the screen and to tempUserMsgInfoModel, and the profile
  // counts as edited.
  EXPECT_EQ(residence(), QStringLiteral("天津市 河东区")) << "one space between the names";
  EXPECT_EQ(screen->pId(), 120000);
  EXPECT_EQ(screen->cId(), 120102);
  EXPECT_EQ(screen->tempUserMsgInfoModel()->provinceId, 120000);
  EXPECT_EQ(screen->tempUserMsgInfoModel()->cityId, 120102);
  EXPECT_TRUE(screen->isChanged());

  screen->SaveUserInfo();
  ASSERT_TRUE(waitForRequests(QStringLiteral("CustomerInfoPost"), 1));
  const QVariantMap sent = requests(QStringLiteral("CustomerInfoPost")).back().params;
  // Saving sends the ids as text.
  EXPECT_EQ(sent.value(QStringLiteral("provinceId")).toString(), QStringLiteral("120000"));
  EXPECT_EQ(sent.value(QStringLiteral("cityId")).toString(), QStringLiteral("120102"));
}

TEST_F(ProfilePickers, CancellingAfterTurningLeavesEverythingAsItWas) {
  // No detail reply is set here, so the fixture's default shows 广东省深圳市.
  open();
  openAddressSheet();
  turnOneRow(0);
  turnOneRow(1);
  ASSERT_TRUE(driver->tap(*screen->cancelBtn()));
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_EQ(residence(), QStringLiteral("广东省深圳市"));
  EXPECT_EQ(screen->pId(), 440000);
  EXPECT_EQ(screen->cId(), 440300);
  EXPECT_FALSE(screen->isChanged());
  // The next opening starts from the saved place again.
  openAddressSheet();
  EXPECT_EQ(screen->titleForRow(wheels(), wheels().selectedRowInComponent(1), 1), QStringLiteral("深圳市"));
}

// The profile's two sheets on a computer's keyboard: Escape closes each as its "取消" does and
// changes nothing; Return takes what the wheels show, as "确定" does.
TEST_F(ProfilePickers, EscapeClosesTheSheetsAsTheirCancelAndReturnConfirmsThem) {
  // The on-screen keyboard is turned off so that key presses go to the sheets.
  driver->window().setShowsOnScreenKeyboard(false);
  struct Case {
    const char* sheet;
    const char* key;
    bool confirmed;
  };
  const Case cases[] = {
      {"residence", "Escape", false},
      {"residence", "Return", true},
      {"birthday", "Escape", false},
      {"birthday", "Return", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " " + c.key);
    open();
    const QString residenceBefore = residence();
    const QString birthdayBefore = screen->birthdayRow()->nameLab()->text();
    QString chosen;
    if (QByteArray(c.sheet) == "residence") {
      openAddressSheet();
      turnOneRow(0);
      // The residence text expected after Return is the two names shown on the wheels, joined by
      // one space.
      chosen = screen->titleForRow(wheels(), wheels().selectedRowInComponent(0), 0) + QStringLiteral(" ") +
               screen->titleForRow(wheels(), wheels().selectedRowInComponent(1), 1);
    } else {
      ASSERT_TRUE(tapRow(1, 0));
      auto sheet = driver->findView<MHDatePicker>();
      ASSERT_NE(sheet, nullptr);
      const auto wheel = sheet->pickerView()->datePicker();
      // The date is set directly and ValueChanged is sent, as a finger's turn would do. Return
      // must then show it as 1990-3-5, without zero padding.
      wheel->setDate(QDateTime(QDate(1990, 3, 5), QTime(0, 0)));
      wheel->sendActionsForControlEvents(kit::ValueChanged);
      chosen = QStringLiteral("1990-3-5");
    }
    EXPECT_TRUE(driver->pressKey(QString::fromLatin1(c.key)));
    driver->settle();
    EXPECT_EQ(driver->presentedViewController(), nullptr) << "the residence sheet closed";
    EXPECT_EQ(driver->findView<MHDatePicker>(), nullptr) << "the birthday sheet closed";
    EXPECT_EQ(navigation->topViewController(), screen) << "the profile stays";
    const QString shown = QByteArray(c.sheet) == "residence" ? residence() : screen->birthdayRow()->nameLab()->text();
    // Escape must leave the row's text as it was before the sheet opened; Return must show the
    // chosen value and mark an edit.
    EXPECT_EQ(shown, c.confirmed ? chosen : (QByteArray(c.sheet) == "residence" ? residenceBefore : birthdayBefore));
    EXPECT_EQ(screen->isChanged(), c.confirmed);
    navigation->popToRootViewController(false);
    driver->settle();
    screen.reset();
  }
}

TEST_F(ProfilePickers, TheSheetMakesRoomWithTwelveLineBreaksUprightAndNineSideways) {
  // At the default 375-wide portrait size the sheet's title is 12 newlines, which reserves room on
  // the card for the top bar and the wheels.
  EXPECT_EQ(MyInfo_ViewController::addressSheetLineBreaks(), 12);
  open();
  openAddressSheet();
  EXPECT_EQ(screen->alertCtl()->alertTitle(), QString(12, u'\n'));
  // The top bar is 375 - 30 = 345 wide at (6, 6). The confirm button sits 60 in from its right
  // end, at x 291. The wheels sit 90 tall at y 44, below the 44-tall bar.
  EXPECT_EQ(screen->topView()->frame(), kit::Rect(6, 6, 375 - 30, 44));
  EXPECT_EQ(screen->confirmBtn()->frame(), kit::Rect(6 + 345 - 60, 5, 50, 30));
  EXPECT_EQ(wheels().frame(), kit::Rect(6, 44, 345, 90));
  EXPECT_GE(screen->alertCtl()->contentView()->bounds().height(), wheels().frame().maxY())
      << "the wheels fit on the card";
  screen->dismissAddress();
  driver->settle();
  // The screen, navigation, root and driver are released before a new navigation is shown at a
  // different size.
  screen.reset();
  navigation.reset();
  root.reset();
  driver.reset();

  // At 667 x 375, sideways, the title shrinks to 9 newlines.
  showNavigation(kit::Size(667, 375));
  EXPECT_EQ(MyInfo_ViewController::addressSheetLineBreaks(), 9);
  open();
  openAddressSheet();
  EXPECT_EQ(screen->alertCtl()->alertTitle(), QString(9, u'\n'));
}

}  // namespace
