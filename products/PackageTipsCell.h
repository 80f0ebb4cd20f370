#pragma once

#include <QStringList>

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
}

// The tips row of a package's detail page and of the order confirmation: a "温馨提示" heading
// over a rule (the tip line), below which the bulleted tips are laid out.
class PackageTipsCell : public kit::TableViewCell {
public:
  PackageTipsCell();

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& tipLine() const { return tipLine_; }
  // Lays the tips out below the tip line with the bullet and label at the given lefts; answers
  // where a following tip would start (the last label's bottom + 5).
  double addTips(const QStringList& tips, double bulletX, double labelX);

private:
  std::shared_ptr<kit::ImageView> tipLine_;
};
