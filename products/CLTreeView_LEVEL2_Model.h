#pragma once

#include <QString>

#include <optional>

// The model of a product row of the usage tree: its name, total line, what is left and the
// width of its usage bar's fill.
struct CLTreeView_LEVEL2_Model {
  QString name;
  // "总量%@M", with the carried-over amount when there is one.
  QString signture;
  std::optional<QString> headImgPath;
  std::optional<QString> headImgUrl;
  // "剩余%@M".
  QString shengYu;
  // Points of fill; may be infinite or not a number when the total is 0 (the bar then fills).
  double progressValue = 0;
};
