/*
 * Shows the feedback screen. Pages of past questions arrive from WebService into dataArray_ and
 * are drawn by FeedBackTableViewCell rows, and a pull past the end asks for the next page. A new
 * question goes out from the box and is put at the top of the list with the automatic answer.
 * page_ and loadedPage_ track which page to ask for and which one last arrived, and isloaded_
 * allows only one send at a time. The keyboard observers live only between viewWillAppear and
 * viewWillDisappear, and while it is up the table, box and bar are moved up by the keyboard's
 * height.
 */
#include "shell/FeedBack_ViewController.h"

#include <algorithm>

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/service/WebService.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/FeedBackTableViewCell.h"
#include "ui/ErrorTipsView.h"
#include "ui/Tip.h"

namespace {

// The same identifier is used to register the cell factory and to dequeue cells, so both must use
// this one constant.
const QString kCellIdentifier = QStringLiteral("test");

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

kit::Size screenSize() { return kit::Screen::main().size(); }

// Works on single UTF-16 units, and no range covers surrogates. A character outside the BMP
// therefore loses both halves: "a😀b" is the units a, D83D, DE00 and b, and it becomes "ab".
bool allowedUnit(char16_t u) {
  return (u >= 0x0020 && u <= 0x007E) || (u >= 0x00A0 && u <= 0x00BE) || (u >= 0x2E80 && u <= 0xA4CF) ||
         (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF) ||
         (u >= 0x0080 && u <= 0x009F) || (u >= 0x2000 && u <= 0x201F) || u == u'\r' || u == u'\n';
}

}  // namespace

FeedBack_ViewController::FeedBack_ViewController() = default;
FeedBack_ViewController::~FeedBack_ViewController() = default;

void FeedBack_ViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::Feedback, [](const Routing::Params&) { return std::make_shared<FeedBack_ViewController>(); });
}

// The cast is valid only while the controller is owned by the shared_ptr that sharedController
// hands out, as the routing factory makes it. Every delegate and weak capture below comes from it.
std::shared_ptr<FeedBack_ViewController> FeedBack_ViewController::sharedSelf() {
  return std::static_pointer_cast<FeedBack_ViewController>(sharedController());
}

// ---- Set-up ----

void FeedBack_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  // Each load starts over from the first page with an empty list.
  page_ = 1;
  dataArray_.clear();

  const kit::Size screen = screenSize();
  const auto self = sharedSelf();
  // The height H - 64 - 125 = H - 189 is the same as placeForKeyboard with no keyboard. On a
  // 667-point screen this is 478, so the table ends where the box begins.
  tableView_ = std::make_shared<kit::TableView>(kit::Rect(0, 0, screen.width, screen.height - 64 - 125));
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView_->setBackgroundColor(hex("#FBFBFB"));
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<FeedBackTableViewCell>(kit::TableViewCell::Style::Default, kCellIdentifier);
  });
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  view()->addSubview(tableView_);

  // Must run after the table exists, because the tap recognizer is added to tableView_.
  addAGesutreRecognizerForYourView();
  requset();

  std::weak_ptr<FeedBack_ViewController> weak = self;
  // Each pull moves on by one page from page_. On the main thread the pull asks for page_ + 1, and
  // handlePage or handlePageFailure then resets page_ from the outcome.
  footer_ = std::make_shared<kit::RefreshFooter>([weak] {
    MainThread::post(weak, [](FeedBack_ViewController& screen) {
      screen.page_ += 1;
      screen.requset();
    });
  });
  tableView_->setRefreshFooter(footer_);

  // Built after the table so that the box and the bar are added later and lie above it.
  creatBase();
}

void FeedBack_ViewController::addAGesutreRecognizerForYourView() {
  std::weak_ptr<FeedBack_ViewController> weak = sharedSelf();
  auto tap = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
    if (auto self = weak.lock()) self->tapGesturedDetected(recognizer);
  });
  tableView_->addGestureRecognizer(tap);
}

void FeedBack_ViewController::tapGesturedDetected(kit::GestureRecognizer&) {
  if (testView_) testView_->resignFirstResponder();
}

void FeedBack_ViewController::creatBase() {
  const kit::Size screen = screenSize();
  const double W = screen.width;
  const double H = screen.height;
  const auto self = sharedSelf();

  // y = H - 64 - 60 - 60 - 5 = H - 189, right under the table. The bar sits at H - 124, which
  // leaves a 5-point gap between the box and the bar.
  testView_ = std::make_shared<kit::TextView>(kit::Rect(15, H - 64 - 60 - 60 - 5, W - 30, 60));
  testView_->setBackgroundColor(hex("#FFFFFF").withAlpha(0.7));
  testView_->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(self));
  testView_->setFont(kit::Font::systemFont(16));
  testView_->layer()->setCornerRadius(5);
  testView_->setClipsToBounds(true);
  view()->addSubview(testView_);
  std::weak_ptr<FeedBack_ViewController> weak = self;
  textObserver_ = kit::NotificationCenter::defaultCenter().observe(kit::TextViewTextDidChangeNotification,
                                                                   [weak](const kit::Notification& notification) {
                                                                     if (auto screen = weak.lock())
                                                                       screen->textChanged(notification);
                                                                   });

  placeHolderLabel_ = std::make_shared<kit::Label>(kit::Rect(8, 10, W - 20, 15));
  placeHolderLabel_->setLineBreakMode(kit::LineBreakMode::WordWrap);
  placeHolderLabel_->setFont(kit::Font::systemFont(16));
  placeHolderLabel_->setTextColor(hex("#BEBEBE"));
  placeHolderLabel_->setBackgroundColor(kit::Color::clearColor());
  // Starts hidden and is shown just below if the box is empty. After that, textChanged keeps its
  // alpha in step with the text.
  placeHolderLabel_->setAlpha(0);
  placeHolderLabel_->setTag(kHintTag);
  placeHolderLabel_->setText(kHint);
  placeHolderLabel_->setUserInteractionEnabled(false);
  testView_->addSubview(placeHolderLabel_);
  if (testView_->text().isEmpty()) {
    if (auto hint = testView_->viewWithTag(kHintTag)) hint->setAlpha(1);
  }

  BaseBG_ = std::make_shared<kit::View>(kit::Rect(0, H - 64 - 60, W, 60));
  BaseBG_->setBackgroundColor(kit::Color::whiteColor());
  view()->addSubview(BaseBG_);

  sendButton_ = std::make_shared<kit::Button>(kit::Rect(15, 10, W - 20, 40));
  sendButton_->setBackgroundColor(hex("#12B7F5"));
  sendButton_->layer()->setCornerRadius(5);
  sendButton_->setClipsToBounds(true);
  sendButton_->setTitle(kSendTitle, kit::Normal);
  sendButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->sendBtnClick();
  });
  BaseBG_->addSubview(sendButton_);
}

void FeedBack_ViewController::textChanged(const kit::Notification&) {
  if (!testView_ || !placeHolderLabel_) return;
  placeHolderLabel_->setAlpha(testView_->text().isEmpty() ? 1 : 0);
}

// ---- Table ----

long FeedBack_ViewController::numberOfRows(kit::TableView&, long) { return long(dataArray_.size()); }

std::shared_ptr<kit::TableViewCell> FeedBack_ViewController::cellForRow(kit::TableView& tableView,
                                                                        const kit::IndexPath& indexPath) {
  // Reuses a registered cell when one is free. If the dequeue gives nothing, or a cell of another
  // type, a fresh cell with the same identifier is made.
  auto cell = std::dynamic_pointer_cast<FeedBackTableViewCell>(tableView.dequeueReusableCell(kCellIdentifier));
  if (!cell) cell = std::make_shared<FeedBackTableViewCell>(kit::TableViewCell::Style::Default, kCellIdentifier);
  cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  // Rows count from 1 for the cell, so row 0 passes 1, and that number picks the circle's colour.
  cell->setIndex(indexPath.row + 1);
  cell->setThreeModel(dataArray_[size_t(indexPath.row)]);
  return cell;
}

// Measured with the static helper instead of a laid-out cell, so the height depends only on the
// record and the screen width.
std::optional<double> FeedBack_ViewController::heightForRow(kit::TableView&, const kit::IndexPath& indexPath) {
  return FeedBackTableViewCell::heightForRecord(dataArray_[size_t(indexPath.row)], cellContentViewWith());
}

double FeedBack_ViewController::cellContentViewWith() const {
  // Every supported system reports the screen's width in either orientation.
  return screenSize().width;
}

// ---- Pages ----

void FeedBack_ViewController::requset() {
  // The progress overlay stays until handlePage or the failure's error tip replaces it.
  Tip::tipProgress(QString(), view());
  std::weak_ptr<FeedBack_ViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncReqeutCustomerFeedbackListPageNo(
      page_,
      MainThread::bind(weak, [](FeedBack_ViewController& self, const CustomerFeedbackPost& model, qint64, qint64,
                                qint64) { self.handlePage(model); }),
      MainThread::bind(weak,
                       [](FeedBack_ViewController& self, const kit::Error& error) { self.handlePageFailure(error); }));
}

// Runs on the main thread through MainThread::bind, and only while the screen is still alive.
void FeedBack_ViewController::handlePage(const CustomerFeedbackPost& model) {
  Tip::tipHideOnView(view());
  ErrorTipsView::hideError_viewOnView(view());
  totalPages_ = model.totalPages;
  // Both counters take the server's page number, so a pull goes on from the page that actually
  // arrived.
  page_ = model.pageNo;
  loadedPage_ = model.pageNo;
  if (footer_) {
    footer_->endRefreshing();
    // The last page: nothing more can be asked for on this screen.
    if (page_ == totalPages_) {
      footer_->removeFromSuperview();
      footer_.reset();
    }
  }
  // Pages are appended, so older pages go below the ones already shown and locally sent questions
  // stay at the top.
  dataArray_.insert(dataArray_.end(), model.elements.begin(), model.elements.end());
  tableView_->reloadData();
}

void FeedBack_ViewController::handlePageFailure(const kit::Error& error) {
  // The overlay and the footer's loading state end with the error shown, and the page goes back
  // to the last one that arrived (none when the first failed), so that the next pull asks for the
  // missing page again.
  Tip::tipError(error.description, view());
  if (footer_) footer_->endRefreshing();
  page_ = loadedPage_;
  // No history at all: the network-error panel over the list, whose tap asks for the first page
  // again; the question box and its button stay above it, as sending does not need the list.
  if (!dataArray_.empty()) return;
  std::weak_ptr<FeedBack_ViewController> weak = sharedSelf();
  ErrorTipsView::show_errorView_when_netbug_onView(view(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Example: no page has arrived, so loadedPage_ is 0 and the tap asks for page 1.
    self->page_ = self->loadedPage_ + 1;
    self->requset();
  });
  if (testView_) view()->bringSubviewToFront(testView_.get());
  if (BaseBG_) view()->bringSubviewToFront(BaseBG_.get());
}

// ---- Sending ----

void FeedBack_ViewController::sendBtnClick() {
  // A second tap while a send is pending does nothing. Both the success and the failure callbacks
  // clear the flag.
  if (isloaded_) return;
  isloaded_ = true;
  testView_->resignFirstResponder();
  Tip::tipProgress(QString(), view());
  const QString question = testView_->text();
  std::weak_ptr<FeedBack_ViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncCustomerFeedbackPostaskContent(
      question, kClientVersion,
      MainThread::bind(weak,
                       [question](FeedBack_ViewController& self) {
                         Tip::tipSuccess(kSentText, self.view());
                         self.isloaded_ = false;
                         CustomerFeedbackPostElements record;
                         record.id = 0;
                         record.askContent = question;
                         record.answerContent = FeedBackTableViewCell::kAutoAnswer;
                         // Inserted at the front with id 0 and only the two texts set. Every other
                         // field keeps its default, and it is shown before any reload from the
                         // server.
                         self.dataArray_.insert(self.dataArray_.begin(), record);
                         self.tableView_->reloadData();
                         // The hint comes back with the next edit that leaves the box empty.
                         self.testView_->setText(QString());
                       }),
      MainThread::bind(weak, [](FeedBack_ViewController& self, const kit::Error& error) {
        self.isloaded_ = false;
        Tip::tipError(error.description, self.view());
      }));
}

// ---- Keyboard ----

void FeedBack_ViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The shared keyboard manager is off while this screen shows, because placeForKeyboard moves the
  // views itself. viewWillDisappear turns it back on.
  kit::KeyboardManager::sharedManager().setEnable(false);
  std::weak_ptr<FeedBack_ViewController> weak = sharedSelf();
  // The handles are replaced at each appearance, so a screen that appears twice still has one
  // observer per notification.
  showObserver_ = kit::NotificationCenter::defaultCenter().observe(kit::keyboard::WillShowNotification,
                                                                   [weak](const kit::Notification& notification) {
                                                                     if (auto self = weak.lock())
                                                                       self->keyboardwillShow(notification);
                                                                   });
  hideObserver_ = kit::NotificationCenter::defaultCenter().observe(kit::keyboard::WillHideNotification,
                                                                   [weak](const kit::Notification& notification) {
                                                                     if (auto self = weak.lock())
                                                                       self->keyboardwillHide(notification);
                                                                   });
}

void FeedBack_ViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  kit::KeyboardManager::sharedManager().setEnable(true);
  // Dropping the handles ends the keyboard callbacks while the screen is hidden.
  showObserver_.reset();
  hideObserver_.reset();
}

void FeedBack_ViewController::keyboardwillShow(const kit::Notification& notification) {
  // The keyboard's end frame is stored in kbSize_, and its height lifts the views.
  kbSize_ = CommonUtil::endFrameFromKeyboardNotification(notification).size;
  placeForKeyboard(kbSize_.height);
}

void FeedBack_ViewController::keyboardwillHide(const kit::Notification&) { placeForKeyboard(0); }

// Example: H = 667 and K = 216 give a table 262 high, the box at y 262 and the bar at y 327. With
// K = 0 everything returns to its frame from viewDidLoad.
void FeedBack_ViewController::placeForKeyboard(double keyboardHeight) {
  const kit::Size screen = screenSize();
  const double W = screen.width;
  const double H = screen.height;
  const double K = keyboardHeight;
  kit::ViewAnimation::animate(kKeyboardAnimationSeconds, 0, kit::AnimationOptionCurveEaseInOut, [&] {
    tableView_->setFrame(kit::Rect(0, 0, W, H - 189 - K));
    testView_->setFrame(kit::Rect(15, H - 189 - K, W - 30, 60));
    BaseBG_->setFrame(kit::Rect(0, H - 124 - K, W, 60));
  });
}

// ---- Text filter ----

void FeedBack_ViewController::textViewDidChange(kit::TextView& textView) {
  // The selection is saved before the text is replaced, because setting the text can move it.
  const kit::TextRange selection = textView.selectedRange();
  const QString filtered = disable_emoji(textView.text());
  // Unchanged text returns here, so typing that removes nothing keeps its cursor and is not set
  // again.
  if (filtered == textView.text()) return;
  textView.setText(filtered);
  // The old selection is clamped to the shorter text, so it cannot point past the new end.
  textView.setSelectedRange(kit::clampedRange(selection, int(filtered.size())));
}

QString FeedBack_ViewController::disable_emoji(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar unit : text) {
    if (allowedUnit(unit.unicode())) kept.append(unit);
  }
  return kept;
}
