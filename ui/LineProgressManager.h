#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

class LineProgreesFrontView;

// Lays a thin indeterminate progress line across the top of any view: a dim strip 3 points high
// with a bright streak sweeping along it, pinned to the host's left, right and top (at a margin)
// by constraints, until it is hidden. One shared manager remembers the last line it laid. Shows
// and hides may come from any thread; their view work runs on the main queue in call order.
class LineProgressManager : public std::enable_shared_from_this<LineProgressManager> {
public:
  // Both views of a line carry this tag; hiding removes the host's views that have it.
  static constexpr long kTag = 132;
  static constexpr double kLineHeight = 3.0;

  [[nodiscard]] static LineProgressManager& sharedInstance();
  LineProgressManager();

  // Sets the defaults.
  void initialize();
  void showProgressUponView(const std::shared_ptr<kit::View>& host);
  // With the margin of the last show.
  void showProFromBackground(const std::shared_ptr<kit::View>& host);
  void showProgressUponView(const std::shared_ptr<kit::View>& host, double margin);
  // Hides the line 2.0 seconds later, unless a show is asked for meanwhile: the hide belongs to
  // the lines shown before it was asked for, and leaves a later one to a hide of its own.
  void hideProgressView();
  // Hides it now: every direct subview with the tag of the last strip's host goes.
  void hidePView();
  // A line shows (its streak is in a view).
  [[nodiscard]] bool isAnimate() const;
  [[nodiscard]] std::shared_ptr<kit::View> getBackViewWithFrame(const kit::Rect& frame) const;
  [[nodiscard]] std::shared_ptr<LineProgreesFrontView> getFrontViewWithFrame(const kit::Rect& frame) const;

  [[nodiscard]] const kit::Color& color() const { return color_; }
  void setColor(const kit::Color& color) { color_ = color; }
  [[nodiscard]] const std::vector<kit::Color>& gradientColors() const { return gradientColors_; }
  void setGradientColors(std::vector<kit::Color> colors) { gradientColors_ = std::move(colors); }
  [[nodiscard]] const kit::Color& backColor() const { return backColor_; }
  void setBackColor(const kit::Color& color) { backColor_ = color; }
  [[nodiscard]] double height() const { return height_; }
  void setHeight(double height) { height_ = height; }
  [[nodiscard]] const std::shared_ptr<kit::View>& backView() const { return backView_; }
  [[nodiscard]] const std::shared_ptr<LineProgreesFrontView>& frontView() const { return frontView_; }
  [[nodiscard]] double margin() const { return margin_; }

private:
  // The view work of a show (main thread).
  void layLine(const std::shared_ptr<kit::View>& host, double margin);

  // Shows asked for so far, from any thread (a delayed hide compares it).
  std::atomic<unsigned long long> shows_{0};
  double margin_ = 0;
  kit::Color color_;
  std::vector<kit::Color> gradientColors_;
  kit::Color backColor_;
  double height_ = 2.0;
  std::shared_ptr<kit::View> backView_;
  std::shared_ptr<LineProgreesFrontView> frontView_;
};
