// The view and label categories (HTML labels, fading to hidden, the bars' title look, the
// background picture, the loading cover, the auto-height label) and the text-field input checks
// (typed fields, mobile grouping, the validity questions).

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "Categories/UILabel_Html.h"
#include "Categories/UINavigationController_TextAttributes.h"
#include "Categories/UITextField_InputCheck.h"
#include "Categories/UIView_BackgroundImage.h"
#include "Categories/UIView_Loading.h"
#include "Categories/UIView_MyAnimation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/AutoContentLabel.h"

namespace {

namespace check = UITextField_InputCheck;

// Each row pairs a requested size with the point size that both the plain and the bold run must
// carry. Rows 0 and -3 show 11, while 15 and 9.5 show as given, so only a size above zero is kept.
TEST(HtmlLabel, DefaultSizeIsTheGivenOneAboveZeroElseEleven) {
  struct Case {
    double size;
    double shown;
  };
  const Case cases[] = {{0, 11}, {-3, 11}, {15, 15}, {9.5, 9.5}};
  for (const Case& c : cases) {
    // The loop body runs once for each of the four rows, so the trace tags any failure with the
    // size being tested.
    SCOPED_TRACE(c.size);
    kit::Label label;
    const kit::Color grey = kit::Color::fromRGBA(0.3, 0.3, 0.3);
    // The markup wraps the sample text in a paragraph with one bold run. The grey and the size
    // passed here must reach every run, and the tags must not reach the shown string.
    UILabel_Html::setHtml(label, QStringLiteral("<p>剩余流量 <b>1.2G</b></p>"), grey, c.size);
    ASSERT_TRUE(label.attributedText().has_value());
    const auto& text = *label.attributedText();
    EXPECT_EQ(text.string(), QStringLiteral("剩余流量 1.2G"));
    // Position 0 falls inside the plain run that comes before the bold part.
    const auto plain = text.attributesAt(0);
    EXPECT_DOUBLE_EQ(plain.font->pointSize(), c.shown);
    EXPECT_EQ(plain.foregroundColor, grey);
    // The bold run is found by the index of its text, so the check does not depend on how many
    // characters the plain prefix has.
    const auto bold = text.attributesAt(int(text.string().indexOf(QStringLiteral("1.2G"))));
    EXPECT_EQ(bold.font->weight(), kit::Font::Weight::Bold);
    EXPECT_DOUBLE_EQ(bold.font->pointSize(), c.shown);
  }
  // Leaving out the size argument must give the same 11 points as the rows at or below zero.
  kit::Label label;
  UILabel_Html::setHtml(label, QStringLiteral("默认"), kit::Color::blackColor());
  EXPECT_DOUBLE_EQ(label.attributedText()->attributesAt(0).font->pointSize(), 11);
}

TEST(HtmlLabel, ParagraphsBecomeLinesLinksArePurpleAndMarkedColoursStay) {
  kit::Label label;
  UILabel_Html::setHtml(label,
                        QStringLiteral("<p>第一行</p><p><a href=\"https://x.example/\">链接</a> "
                                       "<font color=\"#00ff00\">绿</font> &lt;b&gt;</p>"),
                        kit::Color::blackColor(), 14);
  const auto& text = *label.attributedText();
  // The two paragraphs join with a single newline and no trailing one. The escaped &lt;b&gt;
  // appears as literal angle brackets and is not read as a tag.
  EXPECT_EQ(text.string(), QStringLiteral("第一行\n链接 绿 <b>"));
  const auto link = text.attributesAt(int(text.string().indexOf(QStringLiteral("链接"))));
  // The link is purple (0.5, 0, 0.5) and underlined even though black was passed. The font tag's
  // #00ff00 is kept as pure green, so colours set in the markup win over the given one.
  EXPECT_EQ(link.foregroundColor, kit::Color::fromRGBA(0.5, 0, 0.5));
  EXPECT_TRUE(link.underline);
  const auto green = text.attributesAt(int(text.string().indexOf(QStringLiteral("绿"))));
  EXPECT_EQ(green.foregroundColor, kit::Color::fromRGBA(0, 1, 0));
}

// Markup that names local files: a style sheet, a background picture, pictures. The label shows
// the text alone and opens none of the files.
TEST(HtmlLabel, FetchesNothingTheMarkupNamesAndLeavesNoMarkWherePicturesStood) {
  // The temporary folder and both files in it are removed when folder goes out of scope at the end
  // of the test.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString dir = folder.path();
  {
    // The inner block closes the style sheet before watching starts, so the test's own write is
    // not reported as an open.
    QFile css(dir + QStringLiteral("/look.css"));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    // If this sheet were applied, paragraphs would turn red at 40 points, and the colour and size
    // checks below would catch it.
    css.write("p { color: #ff0000; font-size: 40pt; }");
  }
  QImage pixels(4, 4, QImage::Format_ARGB32);
  pixels.fill(Qt::blue);
  ASSERT_TRUE(pixels.save(dir + QStringLiteral("/pic.png")));
  // Opening any file of the folder is seen here.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // IN_OPEN and IN_ACCESS on the folder report any open or read of a file inside it, with the
  // file's name in the event.
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS), 0);
  const auto opened = [watch] {
    QStringList names;
    // The buffer is aligned for inotify_event so the records can be read in place through
    // reinterpret_cast.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
      // Each record is a fixed header followed by len bytes of padded name, so the next record
      // starts sizeof(inotify_event) + len bytes further on.
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        // Events with len 0 concern the watched folder itself and carry no file name, so they are
        // skipped.
        if (event->len > 0) names << QString::fromUtf8(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    // A single open and read produces both an IN_OPEN and an IN_ACCESS event for the same name, so
    // each name is listed once.
    names.removeDuplicates();
    return names;
  };
  const QString file = QStringLiteral("file://") + dir;
  struct Case {
    const char* name;
    QString html;
    QString shown;
  };
  const Case cases[] = {
      {"a linked style sheet",
       QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1/look.css\"></head>"
                      "<body><p>文字</p></body></html>")
           .arg(dir),
       QStringLiteral("文字")},
      {"an imported style sheet", QStringLiteral("<style>@import url(%1/look.css);</style><p>文字</p>").arg(file),
       QStringLiteral("文字")},
      {"a background picture", QStringLiteral("<p style=\"background-image: url(%1/pic.png)\">文字</p>").arg(file),
       QStringLiteral("文字")},
      {"a page background", QStringLiteral("<body background=\"%1/pic.png\"><p>文字</p></body>").arg(dir),
       QStringLiteral("文字")},
      {"pictures between the words",
       QStringLiteral("<p>前<img src=\"%1/pic.png\">后<img src=\"%2/pic.png\" width=20></p>").arg(file, dir),
       QStringLiteral("前后")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)opened();
    kit::Label label;
    UILabel_Html::setHtml(label, c.html, kit::Color::blackColor(), 12);
    ASSERT_TRUE(label.attributedText().has_value());
    const auto& text = *label.attributedText();
    EXPECT_EQ(text.string().toStdString(), c.shown.toStdString());
    // A picture kept in an attributed string shows as U+FFFC. Its absence means the pictures left
    // no placeholder between 前 and 后.
    EXPECT_FALSE(text.string().contains(QChar::ObjectReplacementCharacter));
    ASSERT_FALSE(text.string().isEmpty());
    // Black at 12 points at position 0 shows that neither the linked nor the imported sheet's red
    // 40pt rule took effect.
    EXPECT_EQ(text.attributesAt(0).foregroundColor, kit::Color::blackColor()) << "no style sheet applied";
    EXPECT_DOUBLE_EQ(text.attributesAt(0).font->pointSize(), 12);
    EXPECT_EQ(opened(), QStringList()) << "files named in the markup were opened";
  }
  ::close(watch);
}

// The fixture's virtual clock lets advance() move time forward, so fades and delays end without
// real waiting.
class ViewCategoriesTest : public flowtest::VirtualClockTest {};

TEST_F(ViewCategoriesTest, FadingEndsInTheRequestedStateWithTheCompletion) {
  struct Case {
    bool startHidden;
    double startAlpha;
    bool hide;
    double endAlpha;
    bool fades;
  };
  // A hidden view already at alpha 1 has nothing to fade: it shows at once.
  const Case cases[] = {{false, 1, true, 0, true}, {true, 1, false, 1, false}, {true, 0, false, 1, true}};
  for (const Case& c : cases) {
    // The message joins the three fields with no separator, for example 011 for hidden, alpha 1,
    // show.
    SCOPED_TRACE(testing::Message() << c.startHidden << c.startAlpha << c.hide);
    auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 10, 10));
    view->setHidden(c.startHidden);
    view->setAlpha(c.startAlpha);
    std::vector<bool> done;
    UIView_MyAnimation::setHidden(view, c.hide, true, 0.5, [&done](bool finished) { done.push_back(finished); });
    // The view is unhidden at once even when hiding, so the fade-out can be seen. It becomes
    // hidden only when the fade ends.
    EXPECT_FALSE(view->isHidden());  // visible at once, also when hiding
    // 0.4 seconds into a 0.5-second fade, the fading cases have not reported yet. The case with
    // nothing to fade already has.
    advance(0.4);
    EXPECT_EQ(done.empty(), c.fades);
    // At 0.6 seconds in total every case is past 0.5, so each one has exactly one completion, and
    // it says finished.
    advance(0.2);
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(view->isHidden(), c.hide);
    EXPECT_DOUBLE_EQ(view->alpha(), c.endAlpha);
  }
  // Not animated: the state changes at once.
  auto view = std::make_shared<kit::View>();
  bool finished = false;
  // With animated false the state and the completion both apply during the call, before any time
  // passes, whatever the duration says.
  UIView_MyAnimation::setHidden(view, true, false, 0.5, [&finished](bool f) { finished = f; });
  EXPECT_TRUE(view->isHidden());
  EXPECT_TRUE(finished);
}

// A fade that a newer one the other way replaced ends without hiding the view: the view stays
// visible while the newer fade runs and ends as that one leaves it.
TEST_F(ViewCategoriesTest, AFadeReplacedByANewerOneLeavesTheHiddenStateToIt) {
  struct Case {
    bool first;   // the first fade hides (else shows)
    bool second;  // the newer fade hides
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << c.first << c.second);
    auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 10, 10));
    // Each case starts in the opposite state so the first fade has work to do: a hide starts
    // visible at alpha 1, a show starts hidden at alpha 0.
    view->setHidden(!c.first);
    view->setAlpha(c.first ? 1 : 0);
    std::vector<bool> done;
    UIView_MyAnimation::setHidden(view, c.first, true, 0.5, [&done](bool finished) { done.push_back(finished); });
    // 0.2 seconds into the 0.5-second first fade, the second call reverses it while it is still
    // running.
    advance(0.2);
    // The newer fade is given no completion, so any completion counted below belongs to the first
    // fade.
    UIView_MyAnimation::setHidden(view, c.second, true, 0.5);
    advance(0.2);
    // At 0.4 seconds the first fade would not have ended anyway. This checks that the view is kept
    // visible while the newer fade runs.
    EXPECT_FALSE(view->isHidden()) << "visible while the newer fade runs";
    // By 1.4 seconds the first fade's planned end at 0.5 and the newer one's at 0.7 have both
    // passed.
    advance(1);
    EXPECT_EQ(done.size(), 1u) << "the first fade's completion still runs";
    EXPECT_EQ(view->isHidden(), c.second);
    // Alpha ends where the newer fade takes it: 0 if it hides, 1 if it shows.
    EXPECT_DOUBLE_EQ(view->alpha(), c.second ? 0 : 1);
  }
}

TEST_F(ViewCategoriesTest, ADelayedFadeStartsAfterWholeSeconds) {
  auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 10, 10));
  // The arguments are: hide, wait 2 seconds, animate, and fade over 0.3 seconds.
  UIView_MyAnimation::setHiddenAfterDuration(view, true, 2, true, 0.3);
  // At 1.9 seconds the wait is not over, so nothing has changed yet.
  advance(1.9);
  EXPECT_DOUBLE_EQ(view->alpha(), 1);
  EXPECT_FALSE(view->isHidden());
  // At 2.1 seconds the fade has begun. The model alpha already holds its end value 0, while the
  // view stays unhidden until the fade ends near 2.3.
  advance(0.2);
  EXPECT_DOUBLE_EQ(view->alpha(), 0);  // the fade runs: the model takes its end value
  EXPECT_FALSE(view->isHidden());
  // At 2.5 seconds the 0.3-second fade that began at 2 has ended, so the view is hidden.
  advance(0.4);
  EXPECT_TRUE(view->isHidden());
  // A view that went meanwhile is left alone.
  auto gone = std::make_shared<kit::View>();
  UIView_MyAnimation::setHiddenAfterDuration(gone, true, 1, true, 0.3);
  // The last strong reference is dropped before the 1-second wait ends. Advancing past the wait
  // must pass without failure even though the view no longer exists.
  gone.reset();
  advance(2);
}

TEST_F(ViewCategoriesTest, LoadingCoversStackAndEachHideTakesOne) {
  auto host = std::make_shared<kit::View>(kit::Rect(0, 0, 200, 120));
  host->setBackgroundColor(kit::Color::fromRGBA(0.9, 0.95, 1));
  // Two calls stack two covers on the host. Each hideLoading removes one of them.
  UIView_Loading::showLoading(host);
  UIView_Loading::showLoading(host);
  // Both calls do their work through the main queue, so the host gains no subviews until idle()
  // runs that work.
  EXPECT_TRUE(host->subviews().empty());  // queued on the main queue
  idle();
  ASSERT_EQ(host->subviews().size(), 2u);
  // back() is the last cover added, which sits on top.
  const auto& cover = host->subviews().back();
  EXPECT_EQ(cover->tag(), UIView_Loading::kTag);
  // The cover fills the host's bounds and copies the host's background colour, so it hides the
  // content beneath.
  EXPECT_EQ(cover->frame(), host->bounds());
  EXPECT_EQ(cover->backgroundColor(), host->backgroundColor());
  auto spinner = std::dynamic_pointer_cast<kit::ActivityIndicatorView>(cover->subviews().front());
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_EQ(spinner->style(), kit::ActivityIndicatorView::Style::Gray);
  // The gray spinner sits in the cover's middle: a 200 by 120 host gives (100, 60).
  EXPECT_EQ(spinner->center(), kit::Point(100, 60));
  UIView_Loading::hideLoading(host);
  idle();
  EXPECT_EQ(host->subviews().size(), 1u);
  UIView_Loading::hideLoading(host);
  // The host now has no cover. The extra hide must leave the host as it is and not fail.
  UIView_Loading::hideLoading(host);  // nothing left: nothing happens
  idle();
  EXPECT_TRUE(host->subviews().empty());
}

TEST_F(ViewCategoriesTest, BackgroundPictureIsMadeOnceBehindEverything) {
  auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 120, 40));
  view->addSubview(std::make_shared<kit::Label>());
  // The view already has a label. The picture view must be added below it.
  UIView_BackgroundImage::setBackgroundImage(view, kit::Image::named(QStringLiteral("cavback")));
  auto background = UIView_BackgroundImage::backgroundImageView(*view);
  ASSERT_TRUE(background);
  // The picture view is inserted at index 0, in front of the label added earlier, so it sits
  // behind everything.
  EXPECT_EQ(view->subviews().front(), background);
  EXPECT_EQ(background->frame(), kit::Rect(0, 0, 120, 40));
  // The frame is widened to 300 by 80 before the second call, to show that the picture view is
  // reused and not rebuilt.
  view->setFrame(kit::Rect(0, 0, 300, 80));
  UIView_BackgroundImage::setBackgroundImage(view, kit::Image::named(QStringLiteral("line")));
  EXPECT_EQ(UIView_BackgroundImage::backgroundImageView(*view), background);
  EXPECT_EQ(view->subviews().size(), 2u);
  // The picture view keeps the 120 by 40 frame it got when it was made. Later calls replace only
  // its image.
  EXPECT_EQ(background->frame(), kit::Rect(0, 0, 120, 40));  // keeps the frame it was made with
  EXPECT_TRUE(background->image().isSameAs(kit::Image::named(QStringLiteral("line"))));
}

TEST(NavigationTitleLook, BarsMadeAfterwardsTakeTheSharedTitleAttributes) {
  // The title look is shared by every bar made afterwards in the process. The old value is kept
  // here and put back at the end so other tests are not affected.
  const auto before = kit::NavigationBar::appearanceTitleTextAttributes();
  kit::TextAttributes look;
  look.font = kit::Font::boldSystemFont(19);
  look.foregroundColor = kit::Color::whiteColor();
  UINavigationController_TextAttributes::setMyNavBarTitleTextAttributes(look);
  // The bar is created after the setter runs, so it takes the shared attributes when it is built.
  kit::NavigationBar bar;
  EXPECT_EQ(bar.titleTextAttributes().font, look.font);
  EXPECT_EQ(bar.titleTextAttributes().foregroundColor, look.foregroundColor);
  UINavigationController_TextAttributes::setMyNavBarTitleTextAttributes(before);
}

TEST(AutoContentLabel, ReportsAtLeastThirtyPointsHigh) {
  AutoContentLabel shortLine;
  shortLine.setText(QStringLiteral("一行"));
  kit::Label plain;
  plain.setText(QStringLiteral("一行"));
  // A single line is less than 30 points high, so its height is raised to 30. The width stays the
  // plain label's.
  EXPECT_DOUBLE_EQ(shortLine.intrinsicContentSize().height, 30);
  EXPECT_DOUBLE_EQ(shortLine.intrinsicContentSize().width, plain.intrinsicContentSize().width);
  AutoContentLabel three;
  three.setNumberOfLines(0);
  three.setFont(kit::Font::systemFont(17));
  three.setText(QStringLiteral("一\n二\n三"));
  // Three lines at 17 points are taller than 30, so the plain label's height is reported
  // unchanged. The label only ever raises the height.
  EXPECT_GT(three.intrinsicContentSize().height, 30);
  kit::Label plainThree;
  plainThree.setNumberOfLines(0);
  plainThree.setFont(kit::Font::systemFont(17));
  plainThree.setText(QStringLiteral("一\n二\n三"));
  EXPECT_DOUBLE_EQ(three.intrinsicContentSize().height, plainThree.intrinsicContentSize().height);
}

class InputCheckTest : public flowtest::VirtualClockTest {
protected:
  // The stage provides the window and the driver. Taps and typed text go through the driver to
  // views added under stage.view().
  componenttest::Stage stage;
  std::shared_ptr<kit::TextField> field(const QString& type) {
    auto f = std::make_shared<kit::TextField>(kit::Rect(20, 100, 300, 40));
    stage.view()->addSubview(f);
    // settingWithType stores the type on the field and sets its keyboard and secure entry to
    // match.
    check::settingWithType(f, type);
    return f;
  }
};

TEST_F(InputCheckTest, TypeSetsKeyboardAndSecureEntry) {
  struct Case {
    QString type;
    bool secure;
    kit::KeyboardType keyboard;
  };
  // Only the two password types turn secure entry on, and only the mobile type asks for the phone
  // pad. An unknown type keeps the default keyboard and shows text in the clear.
  const Case cases[] = {{check::kMobile, false, kit::KeyboardType::PhonePad},
                        {check::kPwd, true, kit::KeyboardType::Default},
                        {check::kConfirmPwd, true, kit::KeyboardType::Default},
                        {QStringLiteral("other"), false, kit::KeyboardType::Default}};
  for (const Case& c : cases) {
    auto f = field(c.type);
    // textFiledType reads back the type string that settingWithType stored.
    EXPECT_EQ(check::textFiledType(*f), c.type);
    EXPECT_EQ(f->isSecureTextEntry(), c.secure);
    EXPECT_EQ(f->keyboardType(), c.keyboard);
  }
  EXPECT_EQ(field(check::kMobile)->clearButtonMode(), kit::TextField::ViewMode::WhileEditing);
}

TEST_F(InputCheckTest, AMobileFieldGroupsDigitsThreeFourFourAndTakesNoMore) {
  auto f = field(check::kMobile);
  int changes = 0;
  // The observer captures f by reference. It is removed at the end of the test, before f goes
  // away.
  const auto token = kit::NotificationCenter::defaultCenter().addObserver(
      kit::TextFieldTextDidChangeNotification, [&changes, &f](const kit::Notification& notification) {
        // Posted with the field itself as object.
        const auto* sender = std::any_cast<std::shared_ptr<kit::TextField>>(&notification.object);
        // any_cast on a pointer yields null when the object is not a shared_ptr<TextField>. Posts
        // from other senders, and posts with other object types, are therefore not counted.
        if (sender && *sender == f) ++changes;
      });
  // Typed text goes to the first responder, so the field must take that role first.
  ASSERT_TRUE(f->becomeFirstResponder());
  const QString digits = QStringLiteral("13812345678");
  // After each digit the text is grouped 3-4-4 with single spaces. A group's space appears only
  // when the next group's first digit arrives: 1381 shows as "138 1", and 13812345 shows as "138
  // 1234 5".
  const char* shown[] = {"1",        "13",         "138",         "138 1",        "138 12",       "138 123",
                         "138 1234", "138 1234 5", "138 1234 56", "138 1234 567", "138 1234 5678"};
  for (int i = 0; i < digits.size(); ++i) {
    stage.driver.type(digits.mid(i, 1));
    EXPECT_EQ(f->text(), QString::fromUtf8(shown[i])) << i;
  }
  // There must be at least one change per digit. Extra posts are allowed.
  EXPECT_GE(changes, 11);
  // The field already holds 11 digits in 13 characters, so a twelfth digit leaves the text
  // unchanged.
  stage.driver.type(QStringLiteral("9"));  // a twelfth digit is refused
  EXPECT_EQ(f->text(), QStringLiteral("138 1234 5678"));
  stage.driver.type(QStringLiteral(" "));  // a space changes nothing
  EXPECT_EQ(f->text(), QStringLiteral("138 1234 5678"));
  kit::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(InputCheckTest, MobileEditsTable) {
  struct Case {
    const char* name;
    QString before;
    // range is {location, length} in the text before the edit. The method is called directly on a
    // field that is not on screen.
    kit::TextRange range;
    QString replacement;
    QString after;
    bool answer;
  };
  // Only the last-digit case answers true, and there the text stays as it was. In every other row
  // the method sets the text itself, or leaves it unchanged, and answers false. Deleting {5, 1}
  // from "138 1234 5678" removes the 2, and the ten digits left regroup as "138 1345 678".
  // Deleting the space at {3, 1} leaves seven digits that regroup to the same "138 1234".
  const Case cases[] = {
      {"pasting a spaced number", "", {0, 0}, "138 1234 5678", "138 1234 5678", false},
      {"pasting a hyphenated number is refused whole", "", {0, 0}, "138-1234-5678", "", false},
      {"a letter is refused", "138", {3, 0}, "a", "138", false},
      {"deleting the space after the first group regroups the same", "138 1234", {3, 1}, "", "138 1234", false},
      {"deleting a digit in the middle", "138 1234 5678", {5, 1}, "", "138 1345 678", false},
      {"the backspace character is allowed", "13", {2, 0}, QString(QChar(0x0008)), "13\b", false},
      {"twelve digits reach 14 characters: left alone, answered yes",
       "138 1234 5678",
       {13, 0},
       "9",
       "138 1234 5678",
       true},
      {"an empty field from a full group", "", {0, 0}, "1381", "138 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::TextField f;
    f.setText(c.before);
    EXPECT_EQ(check::mobileTF_changeCharactersInRangeWithReplacementString(f, c.range, c.replacement), c.answer);
    EXPECT_EQ(f.text(), c.after);
  }
}

TEST_F(InputCheckTest, ValidityQuestions) {
  struct Case {
    QString type;
    QString text;
    bool empty, mobile, pwd, number, positive, letters;
  };
  // The spaced number counts as mobile only in a mobile-typed field. The same 11 digits without
  // spaces count as mobile in a plain field, but a start with 2 does not. "0" and "012" are
  // numbers but not positive. Whitespace alone counts as empty. A space makes text fail the
  // letters-and-digits check.
  const Case cases[] = {
      {check::kMobile, "138 1234 5678", false, true, true, false, false, false},
      {QStringLiteral("plain"), "138 1234 5678", false, false, true, false, false, false},
      {QStringLiteral("plain"), "13812345678", false, true, true, true, true, true},
      {QStringLiteral("plain"), "   ", true, false, false, false, false, false},
      {QStringLiteral("plain"), "", true, false, false, false, false, false},
      {QStringLiteral("plain"), "0", false, false, false, true, false, true},
      {QStringLiteral("plain"), "012", false, false, false, true, false, true},
      {QStringLiteral("plain"), "12", false, false, false, true, true, true},
      {QStringLiteral("plain"), "abc123", false, false, true, false, false, true},
      {QStringLiteral("plain"), "abc 123", false, false, true, false, false, false},
      {QStringLiteral("plain"), "23812345678", false, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.type + QLatin1Char('|') + c.text).toStdString());
    auto f = std::make_shared<kit::TextField>();
    // The type is set directly, without the keyboard set-up, since only the stored type matters to
    // these questions.
    check::setTextFiledType(*f, c.type);
    f->setText(c.text);
    EXPECT_EQ(check::isEmpty(*f), c.empty);
    EXPECT_EQ(check::isMobile(*f), c.mobile);
    EXPECT_EQ(check::isPwd(*f), c.pwd);
    EXPECT_EQ(check::is_Number(*f), c.number);
    EXPECT_EQ(check::is_Pos_Number(*f), c.positive);
    EXPECT_EQ(check::is_charactor_Number(*f), c.letters);
  }
}

TEST(InputCheck, PasswordLengthAndClearingTexts) {
  struct Pwd {
    QString text;
    bool ok;
  };
  // Lengths 6 to 20 pass, measured after trimming the ends: " \t12345 \t" trims to 5 characters
  // and fails, while " \t123456\t " trims to 6 and passes.
  const Pwd pwds[] = {{"12345", false},
                      {"123456", true},
                      {QString(20, QLatin1Char('a')), true},
                      {QString(21, QLatin1Char('a')), false},
                      {" \t12345 \t", false},
                      {" \t123456\t ", true}};
  for (const Pwd& p : pwds) EXPECT_EQ(check::checkPwd(p.text), p.ok) << p.text.toStdString();

  struct Clear {
    QString text;
    QStringList formats;
    QString result;
  };
  // The text is trimmed, then every format string is removed wherever it occurs. Matching is
  // case-sensitive, so "a" leaves "AbAb" unchanged. Text that is only whitespace comes back empty.
  const Clear clears[] = {
      {"  138-1234-5678 ", {"-"}, "13812345678"},
      {"a-b_c-d", {"-", "_"}, "abcd"},
      {"AbAb", {"a"}, "AbAb"},  // case-sensitive
      {"", {"-"}, ""},
      {"  \t ", {"-"}, ""},
  };
  for (const Clear& c : clears) {
    kit::TextField f;
    f.setText(c.text);
    EXPECT_EQ(check::clearStringWithFormats(f, c.formats), c.result) << c.text.toStdString();
  }
  kit::TextField spaced;
  spaced.setText(QStringLiteral(" 138 1234 5678\t"));
  // trimString removes only the outer whitespace. clearStringWithWhiteSpace also removes the
  // spaces inside.
  EXPECT_EQ(check::trimString(spaced), QStringLiteral("138 1234 5678"));
  EXPECT_EQ(check::clearStringWithWhiteSpace(spaced), QStringLiteral("13812345678"));
}

}  // namespace
