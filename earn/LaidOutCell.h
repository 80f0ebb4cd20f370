#pragma once

#include <QString>

#include <functional>

#include "platform/ui/FittingTableViewCell.h"

// A fixed row of a detail page whose parts the page places itself: the layout function runs for
// the row's width, and the row's height follows its lowest part.
class LaidOutCell : public kit::FittingTableViewCell {
public:
  using Layout = std::function<void(double width)>;

  explicit LaidOutCell(const QString& reuseIdentifier = QString())
      : kit::FittingTableViewCell(Style::Default, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
  }

  void setLayout(Layout layout) { layout_ = std::move(layout); }

protected:
  void layoutContent(double width) override {
    const Layout layout = layout_;  // a copy: the layout may set another
    if (layout) layout(width);
  }

private:
  Layout layout_;
};
