#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

namespace kit {

class PanGestureRecognizer;
class PickerViewDataSource;
class PickerViewDelegate;
class TapGestureRecognizer;
class FrameLink;

// Side-by-side wheels of rows (components) with the selected row of each in the middle band,
// the rows above and below turning away as on a drum. A vertical drag turns the wheel under the
// finger and a flick carries on; a tap on a row above or below brings it to the middle; either
// settles on a whole row and tells the delegate. The mouse wheel turns the wheel under the
// pointer a row a notch (a touchpad a row for each row's height), settling and telling the same
// way. selectRow does the same in code, silently.
class PickerView : public View {
public:
  static constexpr double kDefaultRowHeight = 32;

  explicit PickerView(const Rect& frame = Rect());
  ~PickerView() override;

  [[nodiscard]] std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
  [[nodiscard]] std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);

  [[nodiscard]] long numberOfComponents();
  [[nodiscard]] long numberOfRowsInComponent(long component);
  // Asks the data source and the delegate again; selected rows are kept where still valid.
  void reloadAllComponents();
  void reloadComponent(long component);
  void selectRow(long row, long component, bool animated);
  // -1 when the component has no rows.
  [[nodiscard]] long selectedRowInComponent(long component);
  // The wheel's turn in rows (fractional while it moves).
  [[nodiscard]] double wheelPosition(long component);
  [[nodiscard]] bool isTurning() const;

  // --- Geometry ---
  [[nodiscard]] Rect rectForComponent(long component);
  [[nodiscard]] double rowHeightForComponent(long component);
  // The middle band that holds the selected rows.
  [[nodiscard]] Rect selectionBand();

  [[nodiscard]] Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return true; }
  [[nodiscard]] Point scrollWheel(const WheelEvent& event) override;

private:
  struct Wheel {
    long rows = 0;
    long selected = -1;
    double position = 0;
    double width = 0;
    double rowHeight = kDefaultRowHeight;
    // The delegate's box for the titles (its width), none: the whole width.
    std::optional<double> titleWidth;
    // A turn under way towards a row.
    bool moving = false;
    double from = 0;
    double to = 0;
    double start = 0;
    bool tellDelegate = false;
    mutable std::map<long, TextLayout> titles;
  };

  void ensureLoaded();
  void loadComponent(long component);
  [[nodiscard]] long componentAt(double x);
  void turnTo(long component, long row, bool animated, bool tellDelegate);
  void tick();
  void settled(long component);
  void handlePan();
  void handleTap();
  [[nodiscard]] const TextLayout& titleLayout(long component, long row) const;

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  bool loaded_ = false;
  double loadedWidth_ = -1;
  std::vector<Wheel> wheels_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  long dragged_ = -1;
  double dragStart_ = 0;
  // What a touchpad has scrolled towards the next row of the wheel it turns, and when it last came.
  double wheelGathered_ = 0;
  long wheelComponent_ = -1;
  double wheelLastTime_ = -1e9;
  std::shared_ptr<FrameLink> link_;
};

}  // namespace kit
