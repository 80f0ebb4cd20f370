#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace kit {
class GestureRecognizer;
}

// The panel a list screen lays over its content when there is nothing to show: an empty list
// (the no-data forms) or a failed request (the network-error forms, whose picture retries on a
// tap). One panel per host view, found again by its tag; it covers the host's bounds as they are
// at each show. Main thread only.
class ErrorTipsView : public kit::View {
public:
  using RefreshBlock = std::function<void()>;

  // The tag by which a host's panel is found.
  static constexpr long kTag = 10010;

  // The bare panel with its parts laid out; initial() styles it (initFromNib does both).
  ErrorTipsView();

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::View>& tipsView() const { return tipsView_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& tips_imgView() const { return tips_imgView_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& tips_literal_imgView() const { return tips_literal_imgView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& tipsLB() const { return tipsLB_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& addBtn() const { return addBtn_; }

  // The retry action, or none.
  [[nodiscard]] const RefreshBlock& refreshBlock() const { return refreshBlock_; }
  void setRefreshBlock(RefreshBlock block) { refreshBlock_ = std::move(block); }

  // --- Instance operations ---
  // Colours, font, texts, tag, visibility and the tap on the picture (and on the retry sign).
  void initial();
  // Runs the retry action when there is one; the panel stays.
  void img_tap(kit::GestureRecognizer* recognizer);
  // No-data form with the text: no literal picture, no retry.
  void showError_tips_when_nodata_TipMsg_onView(const std::shared_ptr<kit::View>& host, const QString& text);
  // Adds the panel to the host when it has no superview; covers the host's bounds in any case.
  void refreshOnView(const std::shared_ptr<kit::View>& host);
  // No-data form with "精彩内容,敬请期待...".
  void showError_tips_when_nodata_onView(const std::shared_ptr<kit::View>& host);
  // Network-error forms: the literal picture, the retry action and "系统出错了..." or
  // "请检查网络状态...".
  void showError_tips_when_badnet_onView(const std::shared_ptr<kit::View>& host, RefreshBlock refresh);
  void showError_tips_when_nonet_onView(const std::shared_ptr<kit::View>& host, RefreshBlock refresh);
  // Shop forms: their own picture, the add button, the text; the retry action is left as it was.
  void showError_tips_when_nogoods_onViewTipMsg(const std::shared_ptr<kit::View>& host, const QString& text);
  void showError_tips_when_shopcartnogoods_onViewTipMsg(const std::shared_ptr<kit::View>& host, const QString& text);

  // --- Class operations ---
  // A new, styled panel.
  [[nodiscard]] static std::shared_ptr<ErrorTipsView> initFromNib();
  // Removes the host's panel, wherever it sits in the host's tree.
  static void hideError_viewOnView(const std::shared_ptr<kit::View>& host);
  // The network-error form for whether the network is available; a tap on the picture runs
  // the block.
  static void show_errorView_when_netbug_onView(const std::shared_ptr<kit::View>& host, RefreshBlock refresh);
  static void show_errorView_when_nodata_onViewTipMessage(const std::shared_ptr<kit::View>& host, const QString& text);
  static void show_errorView_when_nodata_onView(const std::shared_ptr<kit::View>& host);
  // After a list's first page: the no-data panel with the text when the list is empty, else no panel.
  static void showNoDataOrHide(const std::shared_ptr<kit::View>& host, bool empty, const QString& text);
  static void showError_tips_when_nogoods_onViewTipMessage(const std::shared_ptr<kit::View>& host, const QString& text);
  static void showError_tips_when_shopcartnogoods_onViewTipMessage(const std::shared_ptr<kit::View>& host,
                                                                   const QString& text);
  // One panel for the whole process (nothing uses it but these two).
  [[nodiscard]] static std::shared_ptr<ErrorTipsView> shareInstance();
  static void hideError_view();

  // The host's panel (tag 10010 in its tree), or none.
  [[nodiscard]] static std::shared_ptr<ErrorTipsView> panelOnView(const std::shared_ptr<kit::View>& host);

  void layoutSubviews() override;

private:
  static std::shared_ptr<ErrorTipsView> findOrCreate(const std::shared_ptr<kit::View>& host);
  void showText(const QString& text);

  std::shared_ptr<kit::View> tipsView_;
  std::shared_ptr<kit::ImageView> tips_imgView_;
  std::shared_ptr<kit::ImageView> tips_literal_imgView_;
  std::shared_ptr<kit::Label> tipsLB_;
  std::shared_ptr<kit::Button> addBtn_;
  RefreshBlock refreshBlock_;
  bool tapInstalled_ = false;
};
