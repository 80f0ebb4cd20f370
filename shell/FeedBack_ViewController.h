#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/AccountModels.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextViewDelegate.h"

namespace kit {
class Button;
class GestureRecognizer;
class Label;
class RefreshFooter;
class TableView;
class TextView;
class View;
struct Notification;
}  // namespace kit

// The online feedback screen ("在线反馈"): the user's questions and the operator's answers as a
// timeline in the server's order, more pages on a pull past the end, and below it a box and a
// "提交" button that send a new question, shown at once at the top with the automatic answer.
class FeedBack_ViewController : public BaseViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public kit::TextViewDelegate {
public:
  static inline const QString kTitle = QStringLiteral("在线反馈");
  static inline const QString kHint = QStringLiteral("欢迎给出宝贵的意见和建议哦!");
  static inline const QString kSendTitle = QStringLiteral("提交");
  static inline const QString kSentText = QStringLiteral("发送成功");
  static inline const QString kClientVersion = QStringLiteral("410");
  static constexpr long kHintTag = 999;
  static constexpr double kKeyboardAnimationSeconds = 0.2;

  FeedBack_ViewController();
  ~FeedBack_ViewController() override;
  // Registers this screen for the feedback route.
  static void registerWithRouting();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // A tap on the table takes the keyboard away.
  void addAGesutreRecognizerForYourView();
  void tapGesturedDetected(kit::GestureRecognizer& recognizer);
  // The question box, its hint and the bottom bar with the send button.
  void creatBase();
  // The hint shows while the box is empty.
  void textChanged(const kit::Notification& notification);
  // Loads the page `page`.
  void requset();
  // Sends the box's text as it is; one send at a time.
  void sendBtnClick();
  void keyboardwillShow(const kit::Notification& notification);
  void keyboardwillHide(const kit::Notification& notification);
  // The text with every character outside the allowed ranges removed (UTF-16 units): printable
  // ASCII, U+0080-U+00BE, general punctuation U+2000-U+201F, CJK U+2E80-U+A4CF, compatibility
  // ideographs, vertical forms, full- and half-width forms, and carriage return and line feed.
  [[nodiscard]] static QString disable_emoji(const QString& text);
  // The width the rows are measured at.
  [[nodiscard]] double cellContentViewWith() const;

  // --- Table ---
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  // --- Text view ---
  void textViewDidChange(kit::TextView& textView) override;

  // --- State (tests and the tour read them) ---
  [[nodiscard]] const std::vector<CustomerFeedbackPostElements>& dataArray() const { return dataArray_; }
  [[nodiscard]] qint64 page() const { return page_; }
  [[nodiscard]] qint64 totalPages() const { return totalPages_; }
  [[nodiscard]] bool isloaded() const { return isloaded_; }
  [[nodiscard]] kit::Size kbSize() const { return kbSize_; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::shared_ptr<kit::TextView>& testView() const { return testView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& placeHolderLabel() const { return placeHolderLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& BaseBG() const { return BaseBG_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& sendButton() const { return sendButton_; }
  [[nodiscard]] const std::shared_ptr<kit::RefreshFooter>& footer() const { return footer_; }

private:
  [[nodiscard]] std::shared_ptr<FeedBack_ViewController> sharedSelf();
  void handlePage(const CustomerFeedbackPost& model);
  void handlePageFailure(const kit::Error& error);
  // The table, box and bar for a keyboard of that height (0: none).
  void placeForKeyboard(double keyboardHeight);

  std::vector<CustomerFeedbackPostElements> dataArray_;
  qint64 page_ = 1;
  // The last page that arrived; a failed pull goes back to it.
  qint64 loadedPage_ = 0;
  qint64 totalPages_ = 0;
  bool isloaded_ = false;
  kit::Size kbSize_;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::TextView> testView_;
  std::shared_ptr<kit::Label> placeHolderLabel_;
  std::shared_ptr<kit::View> BaseBG_;
  std::shared_ptr<kit::Button> sendButton_;
  std::shared_ptr<kit::RefreshFooter> footer_;
  kit::ObserverHandle textObserver_;
  kit::ObserverHandle showObserver_;
  kit::ObserverHandle hideObserver_;
};
