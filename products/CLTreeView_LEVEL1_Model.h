#pragma once

#include <QString>

// The model of a middle row of the tree kit: a name and a child count (the usage screen makes none).
struct CLTreeView_LEVEL1_Model {
  QString name;
  QString sonCnt;
};
