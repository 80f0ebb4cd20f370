#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "products/CLTreeView_LEVEL0_Model.h"
#include "products/CLTreeView_LEVEL1_Model.h"
#include "products/CLTreeView_LEVEL2_Model.h"

// One node of the three-level tree kit the usage screen draws: its depth, its row kind, the
// row's model and, for the upper levels, its children and whether they show.
class CLTreeViewNode {
public:
  using NodeData = std::variant<CLTreeView_LEVEL0_Model, CLTreeView_LEVEL1_Model, CLTreeView_LEVEL2_Model>;

  // Depth for the indentation: 0 type rows, 1 middle rows, 2 product rows.
  int nodeLevel = 0;
  // Row kind, which picks the cell and the row height: 0 type, 1 middle, 2 product.
  int type = 0;
  NodeData nodeData;
  bool isExpanded = false;
  std::vector<std::shared_ptr<CLTreeViewNode>> sonNodes;
};
