#pragma once

#include "platform/ui/View.h"

// A view that takes orange edge lines (0.5 points) on chosen sides; they keep the frames they
// were given and are never removed.
class LineView : public kit::View {
public:
  enum LineType : long { Top = 1, Left = 2, Bottom = 4, Right = 8 };

  using kit::View::View;

  // Adds a line for each flag present, in the order top, left, bottom, right; the bottom and
  // right lines lie just outside the bounds.
  void addLineWithLineType(long lineType);
};
