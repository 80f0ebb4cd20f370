#pragma once

#include <QString>

#include <optional>

// The model of a usage-type row of the usage tree: the type's name and what is left of it.
struct CLTreeView_LEVEL0_Model {
  QString name;
  // A bundle picture for the row's icon (the usage screen sets none).
  std::optional<QString> headImgPath;
  // A remote icon (the usage screen sets none).
  std::optional<QString> headImgUrl;
  // "剩余%@M", already formatted.
  QString zongShengyu;
};
