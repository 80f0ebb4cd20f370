#pragma once

#include <QtGlobal>

class TaoFlowCell;

// What a discount row tells its owner: its like icon or count was tapped.
class TaoFlowCellDeleage {
public:
  virtual ~TaoFlowCellDeleage() = default;
  virtual void TaoFlowCellClickZhanImg(TaoFlowCell& cell, qint64 agioId) {}
};
