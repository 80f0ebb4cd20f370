/*
 * Builds a section title view around one label. The constructor styles the label by kind: plain
 * kinds get a tinted strip and bold single-line text, grouped kinds get wrapping grey text.
 * layoutSubviews places the label with 15-point margins on each side.
 */
#include "platform/ui/TableHeaderFooterView.h"

#include <cmath>

#include "platform/ui/Label.h"

namespace kit {

TableHeaderFooterView::TableHeaderFooterView(Kind kind, const QString& title) : kind_(kind) {
  label_ = std::make_shared<Label>();
  label_->setText(title);
  const bool plain = kind == Kind::PlainHeader || kind == Kind::PlainFooter;
  if (plain) {
    setBackgroundColor(Color::fromRGBA(247 / 255.0, 247 / 255.0, 247 / 255.0));
    label_->setFont(Font::boldSystemFont(14));
    label_->setTextColor(Color::fromWhite(0.2));
  } else {
    label_->setFont(Font::systemFont(13));
    label_->setTextColor(Color::fromRGBA(109 / 255.0, 109 / 255.0, 114 / 255.0));
    label_->setNumberOfLines(0);
  }
  addSubview(label_);
}

void TableHeaderFooterView::layoutSubviews() {
  const Rect b = bounds();
  // Width after both margins, never below zero.
  const double width = std::max(0.0, b.width() - 30);
  switch (kind_) {
    case Kind::PlainHeader:
    case Kind::PlainFooter: label_->setFrame(Rect(15, 0, width, b.height())); break;
    case Kind::GroupedHeader: {
      // The caption sits just above the section's first row.
      const double h = std::min(b.height(), std::ceil(label_->sizeThatFits(Size(width, b.height())).height));
      // Bottom-aligned six points up: in a 28-point header, a 16-point label goes at y = 6, and it
      // goes at the top if there is no room.
      label_->setFrame(Rect(15, b.height() - h - 6 > 0 ? b.height() - h - 6 : 0, width, h));
      break;
    }
    case Kind::GroupedFooter: {
      const double h = std::min(b.height(), std::ceil(label_->sizeThatFits(Size(width, b.height())).height));
      // Placed seven points down, or higher if the view is shorter: in an 18-point footer, a
      // 16-point label goes at y = 2.
      label_->setFrame(Rect(15, std::min(7.0, std::max(0.0, b.height() - h)), width, h));
      break;
    }
  }
}

}  // namespace kit
