#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace kit {

class Label;

// The standard look of a section's header or footer title: a tinted strip with the title at
// the left in the plain style, a small grey caption in the grouped style.
class TableHeaderFooterView : public View {
public:
  enum class Kind { PlainHeader, PlainFooter, GroupedHeader, GroupedFooter };

  TableHeaderFooterView(Kind kind, const QString& title);

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] const std::shared_ptr<Label>& textLabel() const { return label_; }

  void layoutSubviews() override;

private:
  Kind kind_;
  std::shared_ptr<Label> label_;
};

}  // namespace kit
