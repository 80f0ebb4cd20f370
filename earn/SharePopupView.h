#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace kit {
class Button;
class Label;
class PageControl;
class ScrollView;
}  // namespace kit

// The sheet from which the user picks a share way: it covers the view it is shown over, dims it
// and slides a white panel up from the bottom edge with a title, the ways as icon buttons with
// their names (four to a row, two rows to a page, pages side by side with a page indicator), the
// copy text with a copy button when there is one, and the cancel button. Picking a way reports its
// index; the caller decides when the sheet closes. Each sheet is used once. Main thread.
class SharePopupView : public kit::View, public kit::ScrollViewDelegate {
public:
  using SocialButtonClicked = std::function<void(SharePopupView& sheet, qint32 index)>;
  using Completion = std::function<void()>;

  static constexpr double kPanelHeight = 282;
  static constexpr double kCopyBandHeight = 46;
  static constexpr double kPagesTop = 45;
  static constexpr double kPagesHeight = 188;
  static constexpr double kRowPitch = 88;
  static constexpr double kButtonSide = 45;
  static constexpr int kPerRow = 4;
  static constexpr int kPerPage = 8;
  static constexpr double kAnimationSeconds = 0.3;
  static inline const QString kCopied = QStringLiteral("复制成功");

  explicit SharePopupView(const kit::Rect& frame);

  // --- Showing ---
  // The sheet over the back view with the copy-text layout (copy text may be empty or none).
  static std::shared_ptr<SharePopupView> popupInViewtitlecopyTextsocialListsocailButtonClicked(
      const std::shared_ptr<kit::View>& backView, const QString& title, const std::optional<QString>& copyText,
      const QStringList& socialList, SocialButtonClicked socailButtonClicked);
  // Without copy text, with the image cancel button.
  static std::shared_ptr<SharePopupView> popupInViewtitlesocialListsocailButtonClicked(
      const std::shared_ptr<kit::View>& backView, const QString& title, const QStringList& socialList,
      SocialButtonClicked socailButtonClicked);
  // Slides the panel down over 0.3 s, then removes the sheet and runs the completion.
  void disappearWithComplete(Completion completion);
  // Slides the whole sheet out to the left instead.
  void disappearToLeftWithComplete(Completion completion);
  // The copy text to the pasteboard; once the sheet has closed, "复制成功" over the window.
  void copyTaped();
  // The way's picture by exact name ("_d" for the pressed form); null for a name outside the table.
  [[nodiscard]] static kit::Image imageWithType(const QString& name, bool isPress);
  // A blurred picture of the back view, kept and shown at the bottom of the target view.
  void addBlurOfbackView(const std::shared_ptr<kit::View>& backView, const std::shared_ptr<kit::View>& onView);

  // --- Reactions ---
  void socialButtonClicked(const kit::Button& button);
  void cancelClicked();
  void backgroundClicked();
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::View>& contentView() const { return contentView_; }
  [[nodiscard]] const std::shared_ptr<kit::PageControl>& pageControl() const { return pageControl_; }
  [[nodiscard]] const std::shared_ptr<kit::ScrollView>& pagesView() const { return scrollView_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::Button>>& wayButtons() const { return wayButtons_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::Label>>& wayLabels() const { return wayLabels_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& cancelButton() const { return cancelButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& copyLabel() const { return copyLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& copyButton() const { return copyButton_; }
  [[nodiscard]] const QString& title() const { return title_; }
  [[nodiscard]] const std::optional<QString>& aCopyText() const { return aCopyText_; }
  [[nodiscard]] const kit::Image& blurredBackgroundImage() const { return bluredBackground_; }
  // The panel's top once shown (whole points).
  [[nodiscard]] double shownTop() const { return shownTop_; }

private:
  void initContentViewWithSocialListcopyTextbackView(const QStringList& socialList,
                                                     const std::optional<QString>& copyText,
                                                     const std::shared_ptr<kit::View>& backView);
  void initContentViewWithSocialListbackView(const QStringList& socialList, const std::shared_ptr<kit::View>& backView);
  void makePanel(double height);
  void addTitleonView(const QString& title, const std::shared_ptr<kit::View>& onView);
  void initPageControl();
  void addButtonsOfSocialListonView(const QStringList& socialList, const std::shared_ptr<kit::View>& onView);
  void setupPageControlWithScrollViewonViewPageCount(const std::shared_ptr<kit::ScrollView>& scrollView,
                                                     const std::shared_ptr<kit::View>& onView, long pageCount);
  void addCopyTextonView(const QString& copyText, const std::shared_ptr<kit::View>& onView);
  void appearInView(const std::shared_ptr<kit::View>& backView);
  // Escape and Return on a computer's keyboard (DialogKeys).
  void declareKeys();
  [[nodiscard]] std::weak_ptr<SharePopupView> weakSelf();

  std::shared_ptr<kit::PageControl> pageControl_;
  std::shared_ptr<kit::View> contentView_;
  QString title_;
  std::optional<QString> aCopyText_;
  SocialButtonClicked socialButtonClicked_;
  kit::Image bluredBackground_;

  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<kit::Label> titleLabel_;
  std::shared_ptr<kit::Label> copyLabel_;
  std::shared_ptr<kit::Button> copyButton_;
  std::shared_ptr<kit::Button> cancelButton_;
  std::vector<std::shared_ptr<kit::Button>> wayButtons_;
  std::vector<std::shared_ptr<kit::Label>> wayLabels_;
  double shownTop_ = 0;
};
