/*
 * Daily sign-in page: a sign-in button, a two-digit rolling counter of this month's sign-ins, the
 * day's bean award, three counters (total beans, total sign-ins, current beans), a rules card and
 * a horizontal strip of recommended packages. viewDidLoad starts request, builds the page in
 * creatMain and watches profile changes. fill writes each reply into the labels and rebuilds the
 * strip. A successful sign-in in ETBtnClick calls request again so the page redraws. Sizes scale
 * with u(), the screen width divided by 320, and layoutCounters re-centres the counters whenever
 * their texts change.
 */
#include "earn/Rregister_ViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "ui/RollingNumberLabel.h"
#include "ui/Tip.h"

namespace {

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

// Without a size, the label keeps its default font. The counters' value labels rely on this.
std::shared_ptr<kit::Label> whiteLabel(const QString& text, std::optional<double> size, kit::TextAlignment alignment) {
  auto label = std::make_shared<kit::Label>();
  label->setTextColor(kit::Color::whiteColor());
  if (size) label->setFont(kit::Font::systemFont(*size));
  label->setTextAlignment(alignment);
  label->setText(text);
  return label;
}

std::shared_ptr<kit::ImageView> picture(const char* name) {
  return std::make_shared<kit::ImageView>(kit::Image::named(QString::fromLatin1(name)));
}

// Measures the text's single-line width inside an effectively unbounded box, so the counters can
// be centred on their real width.
double fittedWidth(const kit::Label& label) { return label.sizeThatFits(kit::Size(100000, 100000)).width; }

kit::Font digitFont() {
  const QString name = QStringLiteral("HelveticaNeue-Bold");
  // Falls back to the bold system font at the same 42-point size when the named face is not
  // installed.
  return kit::Font::isKnownName(name) ? kit::Font::named(name, 42) : kit::Font::boldSystemFont(42);
}

}  // namespace

void Rregister_ViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::DailySignIn, [](const Routing::Params&) { return std::make_shared<Rregister_ViewController>(); });
}

std::weak_ptr<Rregister_ViewController> Rregister_ViewController::weakSelf() {
  return std::static_pointer_cast<Rregister_ViewController>(sharedController());
}

// Layout unit: 1 on a 320-point-wide screen, and 375 / 320 = 1.171875 on a 375-point one.
double Rregister_ViewController::u() const { return kit::Screen::main().bounds().width() / 320; }

void Rregister_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Any strip entries from an earlier load are dropped before the first request.
  _dataArray.clear();
  setTitle(kTitle);
  request();
  creatMain();
  scroollView()->setBackgroundColor(hex("#FBFBFB"));
  // The scroll height comes from the strip's background frame, so creatMain must run before this
  // line. For example, at width 320, a 400-point background, 90-point strip and 15-point margins
  // give 520.
  scroollView()->setContentSize(kit::Size(kit::Screen::main().bounds().width(), baseBG_->frame().maxY() + 15));
  // A sign-in's beans reach the score after its success has refreshed the page.
  auto weak = weakSelf();
  // The observer handle is kept in beansObserver_ so the subscription lives as long as the page.
  // The callback only re-reads the profile's score.
  beansObserver_ = kit::NotificationCenter::defaultCenter().observe(UserProfile::kUserInfoChangedNotification,
                                                                    [weak](const kit::Notification&) {
                                                                      if (auto self = weak.lock()) self->showBeans();
                                                                    });
}

const std::shared_ptr<kit::ScrollView>& Rregister_ViewController::scroollView() {
  // Created once on first use, then returned on every later call.
  if (!scroollView_) {
    scroollView_ = std::make_shared<kit::ScrollView>(view()->bounds());
    scroollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    view()->addSubview(scroollView_);
  }
  return scroollView_;
}

void Rregister_ViewController::creatMain() {
  const double width = kit::Screen::main().bounds().width();
  const double unit = u();
  const auto& page = scroollView();
  auto weak = weakSelf();

  background_ = picture("reg_bg2");
  // The background keeps an 800:640 aspect ratio, so it is 400 points tall at a width of 320.
  background_->setFrame(kit::Rect(0, 0, width, width * 800 / 640));
  page->addSubview(background_);

  ruleButton_ = kit::Button::make(kit::Button::Type::Custom);
  ruleButton_->setBackgroundImage(kit::Image::named(QStringLiteral("reg_rule")), kit::Normal);
  ruleButton_->setTitle(QStringLiteral("签到规则"));
  ruleButton_->setFont(kit::Font::systemFont(14));
  ruleButton_->setFrame(kit::Rect(0, 10, 65 * unit, 20 * unit));
  ruleButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ruleBtnClick();
  });
  page->addSubview(ruleButton_);

  ETBtn_ = kit::Button::make(kit::Button::Type::Custom);
  ETBtn_->setBackgroundImage(kit::Image::named(QStringLiteral("reg_btn_1")), kit::Normal);
  // The selected state shows the "already signed today" artwork. fill sets it from the reply, and
  // ETBtnClick reads it.
  ETBtn_->setBackgroundImage(kit::Image::named(QStringLiteral("reg_btn_2")), kit::Selected);
  ETBtn_->setFrame(kit::Rect((width - 150 * unit) / 2, 20 * unit, 150 * unit, 140 * unit));
  ETBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ETBtnClick();
  });
  page->addSubview(ETBtn_);

  // The rolling number is laid over two 40-unit tiles placed 5 points apart. Its frame is the tile
  // group's 85-unit box, and setMinLength(2) pads single digits so both tiles are filled.
  const kit::Rect digits((width - 85 * unit) / 2, ETBtn_->frame().maxY() + 30 * unit, 85 * unit, 60 * unit);
  auto tiles = std::make_shared<kit::View>(digits);
  auto tile1 = picture("reg_numBG");
  tile1->setFrame(kit::Rect(0, 0, 40 * unit, 60 * unit));
  auto tile2 = picture("reg_numBG");
  tile2->setFrame(kit::Rect(40 * unit + 5, 0, 40 * unit, 60 * unit));
  tiles->addSubview(tile1);
  tiles->addSubview(tile2);
  page->addSubview(tiles);
  numView_ = std::make_shared<RollingNumberLabel>(digits);
  numView_->setTextColor(kit::Color::blackColor());
  numView_->setFont(digitFont());
  numView_->setMinLength(2);
  page->addSubview(numView_);

  plusDou_ = whiteLabel(QStringLiteral("+0"), 38, kit::TextAlignment::Right);
  plusDou_->setFrame(kit::Rect(0, numView_->frame().maxY() + 10 * unit, width / 2, 28 * unit));
  page->addSubview(plusDou_);
  auto unitLabel = whiteLabel(QStringLiteral("智慧豆"), std::nullopt, kit::TextAlignment::Left);
  // The "智慧豆" caption is bottom-aligned with the award figure: its top is 20 units above the award
  // label's bottom.
  unitLabel->setFrame(kit::Rect(plusDou_->frame().maxX(), plusDou_->frame().maxY() - 20 * unit, width / 2, 20 * unit));
  page->addSubview(unitLabel);

  upperLine_ = picture("reg_line");
  upperLine_->setFrame(kit::Rect(50, plusDou_->frame().maxY() + 20 * unit, width - 100, 2 * unit));
  page->addSubview(upperLine_);
  lowerLine_ = picture("reg_line");
  lowerLine_->setFrame(kit::Rect(50, upperLine_->frame().maxY() + 50 * unit, width - 100, 2 * unit));
  page->addSubview(lowerLine_);

  label2_ = whiteLabel(QStringLiteral("0"), std::nullopt, kit::TextAlignment::Left);
  beanIcon1_ = picture("doudouBG");
  totalCaption_ = whiteLabel(QStringLiteral("共得豆"), 14, kit::TextAlignment::Left);
  rightSeparator_ = picture("reg_line-2");
  leftSeparator_ = picture("reg_line-2");
  timesCaption_ = whiteLabel(QStringLiteral("共签到"), 14, kit::TextAlignment::Center);
  label4_ = whiteLabel(QStringLiteral("0次"), std::nullopt, kit::TextAlignment::Center);
  beansCaption_ = whiteLabel(QStringLiteral("我的智慧豆"), 14, kit::TextAlignment::Center);
  label6_ = whiteLabel(QStringLiteral("0"), std::nullopt, kit::TextAlignment::Left);
  beanIcon2_ = picture("doudouBG");
  label8_ = whiteLabel(QStringLiteral("强势推荐订购"), 14, kit::TextAlignment::Center);
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{
           label2_, beanIcon1_, totalCaption_, rightSeparator_, leftSeparator_, timesCaption_, label4_, beansCaption_,
           label6_, beanIcon2_, label8_}) {
    page->addSubview(part);
  }
  // The first layout uses the placeholder texts. layoutCounters runs again after every data
  // change, because the widths depend on the numbers shown.
  layoutCounters();

  baseBG_ = picture("flowbagBG");
  baseBG_->setFrame(kit::Rect(15, background_->frame().maxY() + 15, width - 30, 90 * unit));
  page->addSubview(baseBG_);
  // The strip scrolls on top of its background image and shares its frame, so the icons appear
  // inside the card.
  ad_scroollView_ = std::make_shared<kit::ScrollView>(baseBG_->frame());
  ad_scroollView_->setShowsHorizontalScrollIndicator(false);
  ad_scroollView_->setShowsVerticalScrollIndicator(false);
  page->addSubview(ad_scroollView_);
}

void Rregister_ViewController::layoutCounters() {
  const double width = kit::Screen::main().bounds().width();
  const double unit = u();
  // Counters run in two rows between the lines: values at top, captions one line below.
  const double top = upperLine_->frame().maxY() + 10 * unit;
  const double line = 15 * unit;

  const double total = fittedWidth(*label2_);
  label2_->setFrame(kit::Rect((width - total) / 2, top, total, line));
  beanIcon1_->setFrame(
      kit::Rect(label2_->frame().maxX() + 2, label2_->frame().midY() - 4.5 * unit, 7 * unit, 9 * unit));
  const double caption = fittedWidth(*totalCaption_);
  // Total beans and its caption are centred on the page. Both separators are placed 20 points
  // outside the caption's edges, so they move when its width changes.
  totalCaption_->setFrame(kit::Rect((width - caption) / 2, label2_->frame().maxY(), caption, line));

  const double separatorTop = top;
  // The separators run from the value row down to 10 units above the lower line.
  const double separatorHeight = lowerLine_->frame().y() - 10 * unit - separatorTop;
  rightSeparator_->setFrame(kit::Rect(totalCaption_->frame().maxX() + 20, separatorTop, 2 * unit, separatorHeight));
  leftSeparator_->setFrame(
      kit::Rect(totalCaption_->frame().x() - 20 - 2 * unit, separatorTop, 2 * unit, separatorHeight));

  // The left column spans x = 20 to 20 points before the left separator. Its caption and value sit
  // on the same rows as the centre column.
  const double leftWidth = leftSeparator_->frame().x() - 20 - 20;
  timesCaption_->setFrame(kit::Rect(20, totalCaption_->frame().maxY() - line, leftWidth, line));
  label4_->setFrame(kit::Rect(20, label2_->frame().maxY() - line, leftWidth, line));
  const double rightX = rightSeparator_->frame().maxX() + 20;
  // The right column spans from 20 points after the right separator to 20 points from the screen
  // edge.
  beansCaption_->setFrame(kit::Rect(rightX, timesCaption_->frame().maxY() - line, width - 20 - rightX, line));
  const double beans = fittedWidth(*label6_);
  // The current-beans figure is centred over its caption. Its icon is vertically aligned with the
  // centre figure's row.
  label6_->setFrame(kit::Rect(beansCaption_->frame().midX() - beans / 2, top, beans, line));
  beanIcon2_->setFrame(
      kit::Rect(label6_->frame().maxX() + 2, label2_->frame().midY() - 4.5 * unit, 7 * unit, 9 * unit));
  label8_->setFrame(kit::Rect(0, leftSeparator_->frame().maxY() + 20, width, 25 * unit));
}

// --- The information ---

void Rregister_ViewController::request() {
  // The progress overlay is removed in both reply paths, by fill or by the failure handler.
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  WebService::sharedInstance().asyncDailySignInfosuccess(
      MainThread::bind(weak, [](Rregister_ViewController& self, const DailySignInfo& info) { self.fill(info); }),
      // Nothing is said: the page keeps what it showed.
      MainThread::bind(weak,
                       [](Rregister_ViewController& self, const kit::Error&) { Tip::tipHideOnView(self.view()); }));
}

void Rregister_ViewController::fill(const DailySignInfo& info) {
  Tip::tipHideOnView(view());
  // Bean award shown as "+N", for example "+5".
  plusDou_->setText(QStringLiteral("+%1").arg(info.score));
  label2_->setText(QString::number(info.totalScore));
  label4_->setText(QString::number(info.times));
  numView_->setValue(info.timesPerMonth);
  numView_->startAnimation();
  // signIndex other than 0 marks today as signed, and ETBtnClick then refuses.
  ETBtn_->setSelected(info.signIndex != 0);
  ruleStr_ = rulesText(info.signInRule);
  _dataArray.clear();
  for (const recommendListModel& entry : info.otherInfo.recommendList) {
    // Only recommendations of type 2 go into the strip. Others in the reply are skipped.
    if (entry.type == 2) _dataArray.push_back(entry);
  }
  showBeans();
  creatADscroollView();
}

void Rregister_ViewController::showBeans() {
  const auto user = UserProfile::sharedInstance().userInfo();
  // With no profile loaded, current beans show 0.
  label6_->setText(QString::number(user ? user->score : 0));
  layoutCounters();
}

QString Rregister_ViewController::rulesText(const QString& signInRule) {
  const QStringList parts = signInRule.split(QStringLiteral("##"));
  QStringList lines;
  // One pass each: the server's text is never read again for placeholders.
  for (qsizetype i = 0; i < parts.size(); ++i) lines << QString::number(i + 1) + QLatin1Char('.') + parts[i];
  return lines.join(u'\n') + QLatin1Char('\n') + QString::number(parts.size() + 1) + QLatin1Char('.') + kDisclaimer;
}

void Rregister_ViewController::creatADscroollView() {
  // Icons and buttons from the previous reply are removed first, so repeated loads do not stack
  // strips.
  for (const auto& icon : stripIcons_) icon->removeFromSuperview();
  for (const auto& button : stripButtons_) button->removeFromSuperview();
  stripIcons_.clear();
  stripButtons_.clear();
  const double unit = u();
  // Each entry takes a 50-unit square plus 10 points of gap. At width 320 (unit 1), three entries
  // give a content width of 3 × 60 + 10 = 190.
  const double pitch = 50 * unit + 10;
  ad_scroollView_->setContentSize(kit::Size(double(_dataArray.size()) * pitch + 10, 90 * unit));
  ad_scroollView_->setShowsHorizontalScrollIndicator(false);
  ad_scroollView_->setShowsVerticalScrollIndicator(false);
  auto weak = weakSelf();
  for (std::size_t i = 0; i < _dataArray.size(); ++i) {
    const recommendListModel& entry = _dataArray[i];
    const kit::Rect frame(10 + double(i) * pitch, 20 * unit, 50 * unit, 50 * unit);
    auto icon = std::make_shared<kit::ImageView>(frame);
    kit::ImageLoader::shared().setImage(icon, entry.iconPath, QStringLiteral("placeHoldSqure"));
    ad_scroollView_->addSubview(icon);
    stripIcons_.push_back(icon);
    auto button = kit::Button::make(kit::Button::Type::Custom);
    button->setFrame(frame);
    // The package id travels as the button's tag, and the tap handler reads it back.
    button->setTag(long(entry.objId));
    button->addTarget(kit::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->recommendBtnClcik(sender.tag());
    });
    ad_scroollView_->addSubview(button);
    stripButtons_.push_back(button);
  }
}

void Rregister_ViewController::recommendBtnClcik(long objId) {
  Routing::Params params;
  // Opens the package detail for that id, with a relation id of 0.
  params.addFlowId = objId;
  params.relationId = 0;
  Routing::sharedInstance().push(navigationController(), Routing::Target{Routing::Route::PackageDetail, params}, true);
}

// --- Signing in ---

void Rregister_ViewController::ETBtnClick() {
  if (ETBtn_->isSelected()) {
    Tip::tipError(kSignedToday, view());
    return;
  }
  // isload_ blocks a second sign-in request while one is under way. Both reply paths clear it.
  if (isload_) return;
  isload_ = true;
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  WebService::sharedInstance().asyncDailySignPostsuccess(
      MainThread::bind(weak,
                       [](Rregister_ViewController& self, const DailySignPostModel&) {
                         Tip::tipSuccess(kSigned, self.view());
                         self.isload_ = false;
                         // The page is fetched again so the award, counters, button state and
                         // strip reflect the new sign-in.
                         self.request();
                       }),
      // A failed sign-in says nothing; the user can tap again.
      MainThread::bind(weak, [](Rregister_ViewController& self, const kit::Error&) {
        self.isload_ = false;
        Tip::tipHideOnView(self.view());
      }));
}

// --- The rules card ---

void Rregister_ViewController::ruleBtnClick() { showAlertWithCustomView(); }

void Rregister_ViewController::showAlertWithCustomView() {
  const double width = kit::Screen::main().bounds().width();
  // The card is 100 points narrower than the screen. Its 10-point-inset text area is 120 points
  // narrower, which leaves 10 points each side.
  auto card = std::make_shared<kit::View>(kit::Rect(0, 0, width - 100, 200));
  card->setBackgroundColor(kit::Color::whiteColor());
  card->layer()->setCornerRadius(5);
  card->setClipsToBounds(true);
  auto close = kit::Button::make(kit::Button::Type::Custom);
  close->setFrame(kit::Rect(card->bounds().width() - 40, 0, 40, 40));
  close->setImage(kit::Image::named(QStringLiteral("close")), kit::Normal);
  auto weak = weakSelf();
  close->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->btnClick();
  });
  card->addSubview(close);
  auto title = std::make_shared<kit::Label>(kit::Rect((card->bounds().width() - 100) / 2, 10, 100, 30));
  title->setTextColor(hex("#464646"));
  title->setTextAlignment(kit::TextAlignment::Center);
  title->setText(QStringLiteral("签到规则"));
  card->addSubview(title);
  auto rules = std::make_shared<kit::TextView>(kit::Rect(10, 40, width - 120, 150));
  rules->setBackgroundColor(kit::Color::clearColor());
  // Shows an empty card when no rules have arrived yet.
  rules->setText(ruleStr_.value_or(QString()));
  rules->setTextColor(hex("#939393"));
  rules->setFont(kit::Font::systemFont(14));
  rules->setEditable(false);
  card->addSubview(rules);
  _alert = std::make_shared<kit::ModalShadeContainer>(card);
  // Background taps do not close the card, so btnClick through the close button is the way out.
  _alert->setClosesOnBackgroundTap(false);
  _alert->setContentControls(close);
  _alert->show();
}

void Rregister_ViewController::btnClick() {
  // Does nothing when no card has been shown.
  if (_alert) _alert->dismiss();
}
