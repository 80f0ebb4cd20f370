// An activity page's own pop-ups in a real window: a list and a date chooser show inside the app's
// window at their field, never as a window of their own on the desktop, and what the user picks
// there lands in the field; a page's field moves nothing in the window, there or after the user went
// back.
#include "tests/support/PopupLook.h"
#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

// The discount offers' list (淘流量 on the home screen) and its first offer, whose page has a form.
const QPoint kOffersBlock(270, 465);
const QPoint kFirstOffer(187, 150);
// The form's list of platforms where the page first shows it, the columns of its left and right
// edges, the calendar mark of its date field there, and that mark below the list's top (the bottom
// of its field; the page may scroll its field into view), where the open list covers it.
const QPoint kPlatformField(183, 443);
const int kPlatformLeft = 30;
const int kPlatformRight = 337;
const QPoint kDateMark(318, 508);
const QPoint kDateMarkBelowList(318, 46);
// The form's account field, a text field below the date's, the colour of a field's focus ring, and
// the back button.
const QPoint kAccountField(183, 572);
const QColor kFocusRing(229, 151, 0);
const QPoint kBack(20, 42);
// The window's parts that a shift of the screen would move: the bar with its title, and the home
// screen's bottom bar.
const QRect kBar(0, 0, 375, 64);
const QRect kHomeBottomBar(0, 612, 375, 55);
// The date chooser's size, and the arrow to its next month from its top left corner.
const QSize kChooser(218, 281);
const QPoint kNextMonth(192, 22);
// The Wednesday of its second week.
const QPoint kSecondWednesday(80, 116);

class RealWindowWebPopupTest : public RealWindowTest {
protected:
  // The offer's page shows its form: the platform list's first name and the date field's calendar
  // mark are drawn. The offers' list has a name of its own where the platform's is and nothing at the
  // mark, so a shot of the list taken before the page came in does not pass for the page.
  static bool showsOfferForm(const QImage& shot) {
    return textPixels(shot, QRect(40, kPlatformField.y() - 10, 80, 20)) > 40 &&
           textPixels(shot, QRect(kDateMark - QPoint(8, 8), QSize(16, 16))) > 20;
  }
  // The offers' list: its first two offers' pictures, and the first one's name under its picture.
  static bool showsOffers(const QImage& shot) {
    return near(QColor(shot.pixel(198, 75)), QColor(0xFF, 0xC5, 0xC3), 4) &&
           near(QColor(shot.pixel(204, 342)), QColor(0xC3, 0xFF, 0xDC), 4) &&
           textPixels(shot, QRect(20, 232, 120, 16)) > 40;
  }
  // The offer's page, shown with its form and standing still.
  void openOfferPage() {
    signIn();
    if (HasFatalFailure()) return;
    startApp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForHome()) << "the home screen did not come";
    click(kOffersBlock);
    ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("DiscountProductList")).empty(); }))
        << "the offers did not open";
    ASSERT_TRUE(pollUntil([&] { return standingStill(showsOffers); })) << "the offers did not show";
    ASSERT_TRUE(tapWhenStill(kFirstOffer, showsOfferForm)) << "the offer's page did not show its form";
  }
  // The open list of platforms as the screen shows it: its border, its lit row (the row under the
  // pointer, the chosen one as it opens) and the text of each of the four platforms; none while
  // the window does not show it whole.
  static std::optional<flowtest::ShownList> listIn(const QImage& shot) {
    const auto list = flowtest::findList(shot, QRect(0, 64, 375, 603));
    if (!list || !list->whole() || list->rows != 4) return std::nullopt;
    return list;
  }
  // Clicks the list's field once the page stands still, and waits until its list shows whole. One
  // click: a second one on the field of a list that shows late would close it.
  std::optional<flowtest::ShownList> openList() {
    std::optional<flowtest::ShownList> list;
    if (!waitUntilStill()) return list;
    click(kPlatformField);
    pollUntil([&] { return (list = listIn(screen())).has_value(); });
    return list;
  }
  // The page shows again where the list whose top was at `listTop` showed, and stands still: the
  // date field's calendar mark is drawn there, and no list.
  bool pageAgainUnderList(int listTop) {
    const QRect mark(QPoint(kDateMarkBelowList.x(), listTop + kDateMarkBelowList.y()) - QPoint(8, 8), QSize(16, 16));
    return pollUntil([&] {
      return standingStill([&](const QImage& shot) { return !listIn(shot) && textPixels(shot, mark) > 20; });
    });
  }
  // The row of the top edge of a field's focus ring that shows round the text field whose middle row
  // is y, or near it; -1 while none shows.
  static int focusRingTop(const QImage& shot, int y) {
    for (int row = y - 40; row <= y; ++row) {
      if (pixelsNear(shot, QRect(40, row, 280, 1), kFocusRing) > 200) return row;
    }
    return -1;
  }
  // How many rows lower than in `home` the shot shows the home screen's four entry blocks (negative:
  // higher); none while it does not show them.
  static std::optional<int> homeShift(const QImage& shot, const QImage& home) {
    const QRect blocks(0, 430, 375, 160);
    for (int rows = -20; rows <= 20; ++rows) {
      if (shot.copy(blocks.translated(0, rows)) == home.copy(blocks)) return rows;
    }
    return std::nullopt;
  }
  // The only window of the app on the desktop is its own 375-point window.
  void expectOneWindow() {
    const QStringList windows = appWindows();
    EXPECT_EQ(windows.size(), 1) << windows.join(u' ').toStdString();
  }
};

TEST_F(RealWindowWebPopupTest, AListAndADateChooserShowInsideTheWindowAndTheirChoicesLand) {
  openOfferPage();
  if (HasFatalFailure()) return;
  expectOneWindow();

  // The list opens under its field and as wide, inside the window, its first (chosen) row lit.
  std::optional<flowtest::ShownList> list = openList();
  ASSERT_TRUE(list.has_value()) << "the list did not show";
  expectOneWindow();
  const QRect frame = list->frame;
  const int listTop = frame.top();
  const double rowHeight = list->rowHeight();
  EXPECT_GT(listTop, kPlatformField.y()) << "the list is not below its field";
  EXPECT_NEAR(frame.left(), kPlatformLeft, 1) << "the list is not at its field";
  EXPECT_NEAR(frame.right(), kPlatformRight, 1) << "the list is not as wide as its field";
  EXPECT_EQ(list->litRow, 0) << list->describe().toStdString();
  EXPECT_GE(rowHeight, 12);
  // Its second row: the list goes, and the page shows under it again.
  click(QPoint(150, listTop + 1 + int(rowHeight * 3 / 2)));
  ASSERT_TRUE(pageAgainUnderList(listTop)) << "the list did not go";
  // Opened again, it shows the second row chosen.
  list = openList();
  ASSERT_TRUE(list.has_value()) << "the list did not show again";
  EXPECT_EQ(list->frame, frame) << list->describe().toStdString();
  EXPECT_EQ(list->litRow, 1) << "the second row was not chosen";
  key(QStringLiteral("Escape"));
  ASSERT_TRUE(pageAgainUnderList(listTop)) << "Escape did not close the list";

  // The date chooser: above its field (there is no room below), whole inside the window, so that
  // its month can be changed; the field follows the month shown.
  ASSERT_TRUE(waitUntilStill());
  const QImage before = screen();
  const QPoint mark(kDateMarkBelowList.x(), listTop + kDateMarkBelowList.y());
  const QRect field(30, mark.y() - 16, 300, 32);
  click(mark);
  const QRect chooser(QPoint(30, field.top() - kChooser.height()), kChooser);
  // Whole, with its border, its month, the week's days and its days written where they belong.
  const auto chooserIn = [&](const QImage& shot) { return flowtest::chooserShown(shot, chooser, 1); };
  QImage shown;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) {
      shown = shot;
      return chooserIn(shot);
    });
  })) << "the chooser did not show above its field";
  expectOneWindow();
  EXPECT_GE(chooser.top(), 64) << "the chooser's header is under the bar";
  click(chooser.topLeft() + kNextMonth);
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) { return chooserIn(shot) && shot.copy(field) != shown.copy(field); });
  })) << "the month did not change";
  // A day of the month shown: the chooser goes.
  click(chooser.topLeft() + kSecondWednesday);
  QImage gone;
  ASSERT_TRUE(pollUntil([&] {
    // (Its upper part: the lower one covers the list's field, whose focus ring has gone since.)
    const QRect inside(chooser.topLeft() + QPoint(4, 4), QSize(kChooser.width() - 8, 100));
    return standingStill([&](const QImage& shot) {
      gone = shot;
      return shot.copy(inside) == before.copy(inside);
    });
  })) << "the chooser did not go";
  EXPECT_NE(gone.copy(field), before.copy(field)) << "the field shows no date";
  expectOneWindow();
}

// A page's text field takes the keys without moving anything in the window; once the user goes back
// with the field still focused, the home screen is where it was, its bar and its bottom bar whole.
TEST_F(RealWindowWebPopupTest, APagesFieldMovesNothingAndHomeIsWhereItWasAfterBack) {
  signIn();
  if (HasFatalFailure()) return;
  startApp();
  ASSERT_TRUE(waitForHome()) << "the home screen did not come";
  const QImage home = screen();
  click(kOffersBlock);
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("DiscountProductList")).empty(); }))
      << "the offers did not open";
  ASSERT_TRUE(pollUntil([&] { return standingStill(showsOffers); })) << "the offers did not show";
  ASSERT_TRUE(tapWhenStill(kFirstOffer, showsOfferForm)) << "the offer's page did not show its form";
  const QImage page = screen();

  click(kAccountField);
  QImage focused;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) {
      focused = shot;
      return focusRingTop(shot, kAccountField.y()) >= 0;
    });
  })) << "the field did not take the focus";
  // (The field's box is 36 points high.)
  EXPECT_EQ(focusRingTop(focused, kAccountField.y()), kAccountField.y() - 17) << "the field moved";
  EXPECT_TRUE(focused.copy(kBar) == page.copy(kBar)) << "the bar moved";

  // Back to the offers, then home, each once the screen stands still.
  click(kBack);
  ASSERT_TRUE(pollUntil([&] { return standingStill(showsOffers); })) << "the offers did not come back";
  click(kBack);
  std::optional<int> shift;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) { return (shift = homeShift(shot, home)).has_value(); });
  })) << "the home screen did not come back";
  EXPECT_EQ(*shift, 0) << "home is not where it was";
  const QImage back = screen();
  EXPECT_TRUE(back.copy(kBar) == home.copy(kBar)) << "home's bar is not where it was";
  EXPECT_TRUE(back.copy(kHomeBottomBar) == home.copy(kHomeBottomBar)) << "home's bottom bar is not where it was";
}

}  // namespace
