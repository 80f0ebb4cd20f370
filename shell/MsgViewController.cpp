/*
 * Shows one message in full. Routing builds the screen with the message id from its params.
 * viewDidLoad builds the labels, the divider and the hidden claim button, then asks WebService for
 * the message's detail. The reply, bound to a weak pointer and run on the main thread, fills the
 * texts and decides whether the button shows. layoutPage stacks the title, time, divider and
 * content down the page and pins the button to the bottom; it runs again whenever the view lays
 * out. Tapping the button sends the score request for the same id, and on success the button is
 * greyed out.
 */
#include "shell/MsgViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/MessageStatus.h"
#include "ui/Tip.h"

namespace {

// The margin on each side: the text width is the view's width less 30.
constexpr double kSide = 15;
constexpr double kButtonHeight = 49;

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

}  // namespace

MsgViewController::MsgViewController() = default;
MsgViewController::~MsgViewController() = default;

void MsgViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(Routing::Route::MessageDetail, [](const Routing::Params& params) {
    auto screen = std::make_shared<MsgViewController>();
    // Without a msgId in the params the screen keeps its default id, and request still sends it.
    if (params.msgId) screen->setMsgId(*params.msgId);
    return screen;
  });
}

std::shared_ptr<MsgViewController> MsgViewController::sharedSelf() {
  // Assumes the shared controller is this screen; the weak pointers to it for the callbacks are
  // taken from here.
  return std::static_pointer_cast<MsgViewController>(sharedController());
}

QString MsgViewController::toBinary(qint64 n) { return MessageStatus::toBinary(n); }

void MsgViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(QStringLiteral("消息"));
  // The parts are built before the request, so the reply's showMessage finds labels to fill.
  creatMain();
  request();
}

void MsgViewController::creatMain() {
  titleLab_ = std::make_shared<kit::Label>();
  titleLab_->setFont(kit::Font::systemFont(16));
  titleLab_->setNumberOfLines(0);
  timeLab_ = std::make_shared<kit::Label>();
  timeLab_->setFont(kit::Font::systemFont(14));
  timeLab_->setTextColor(hex("#BEBEBE"));
  detailLab_ = std::make_shared<kit::Label>();
  detailLab_->setFont(kit::Font::systemFont(16));
  detailLab_->setTextColor(hex("#BEBEBE"));
  detailLab_->setNumberOfLines(0);

  receivebtn_ = std::make_shared<kit::Button>();
  // Hidden until showMessage has seen the message's score and status.
  receivebtn_->setHidden(true);
  std::weak_ptr<MsgViewController> weak = sharedSelf();
  receivebtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->receivebtnClick();
  });
  receivebtn_->setBackgroundColor(hex("#12B7F5"));
  receivebtn_->setTitle(kClaimTitle, kit::Normal);

  line_ = std::make_shared<kit::View>();
  line_->setBackgroundColor(hex("#EEEEEE"));

  for (const auto& part :
       {std::static_pointer_cast<kit::View>(titleLab_), std::static_pointer_cast<kit::View>(timeLab_), line_,
        std::static_pointer_cast<kit::View>(detailLab_), std::static_pointer_cast<kit::View>(receivebtn_)}) {
    view()->addSubview(part);
  }
  layoutPage();
}

void MsgViewController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  layoutPage();
}

void MsgViewController::layoutPage() {
  // Layout can run before creatMain has built the parts; nothing is placed until they exist.
  if (!titleLab_) return;
  const kit::Rect b = view()->bounds();
  const double width = b.width() - 2 * kSide;
  // An empty title takes no height; otherwise it is measured against an unbounded height, since it
  // may wrap over any number of lines.
  const double titleHeight = titleLab_->text().isEmpty() ? 0 : titleLab_->sizeThatFits(kit::Size(width, 1e6)).height;
  titleLab_->setFrame(kit::Rect(kSide, kSide, width, titleHeight));
  const double timeWidth = timeLab_->sizeThatFits(kit::Size(1e6, 20)).width;
  // The time sits directly under the title as one 20-point line; with a 40-point title it starts
  // at 15 + 40 = 55.
  timeLab_->setFrame(kit::Rect(kSide, titleLab_->frame().maxY(), timeWidth, 20));
  // The divider lies 10 below the time: 55 + 20 + 10 = 85 in that example.
  line_->setFrame(kit::Rect(kSide, timeLab_->frame().maxY() + 10, width, 1));
  const double detailHeight = detailLab_->text().isEmpty() ? 0 : detailLab_->sizeThatFits(kit::Size(width, 1e6)).height;
  // The content starts 20 below the time, 9 below the divider's bottom: at 95 in that example.
  detailLab_->setFrame(kit::Rect(kSide, timeLab_->frame().maxY() + 20, width, detailHeight));
  // The button spans the full width at the bottom whether it is shown or hidden.
  receivebtn_->setFrame(kit::Rect(0, b.height() - kButtonHeight, b.width(), kButtonHeight));
}

void MsgViewController::request() {
  Tip::tipProgress(QString(), view());
  std::weak_ptr<MsgViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncMessageDetailWithmsgId(
      MsgId_,
      MainThread::bind(weak,
                       [](MsgViewController& self, const MessageListElements& message) {
                         Tip::tipHideOnView(self.view());
                         self.showMessage(message);
                       }),
      MainThread::bind(weak, [](MsgViewController& self, const kit::Error& error) {
        Tip::tipError(error.description, self.view());
      }));
}

void MsgViewController::showMessage(const MessageListElements& message) {
  titleLab_->setText(message.title);
  timeLab_->setText(message.createTime);
  detailLab_->setText(message.content);
  // A score of 1 or more shows the button unless the status bits say it was already claimed; a
  // score below 1 always hides it.
  if (message.score >= 1) {
    receivebtn_->setHidden(false);
    // Already claimed on an earlier visit.
    if (MessageStatus::beansClaimed(message.status)) receivebtn_->setHidden(true);
  } else {
    receivebtn_->setHidden(true);
  }
  layoutPage();
}

void MsgViewController::receivebtnClick() {
  Tip::tipProgress(QString(), view());
  std::weak_ptr<MsgViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncMessagePushScoreWithmsgId(
      MsgId_,
      MainThread::bind(weak,
                       // The claim's own words: the reply read last may be another request's.
                       [](MsgViewController& self, const WebService::Answer& answer) {
                         // A reply without a description shows the success tip with empty text.
                         Tip::tipSuccess(answer.description.value_or(QString()), self.view());
                         // Disabled and greyed after a successful claim, so it can't be claimed
                         // again on this visit.
                         self.receivebtn_->setEnabled(false);
                         self.receivebtn_->setBackgroundColor(hex("#BEBEBE"));
                       }),
      MainThread::bind(weak, [](MsgViewController& self, const kit::Error& error) {
        Tip::tipError(error.description, self.view());
      }));
}
