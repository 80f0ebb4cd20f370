#pragma once

#include "platform/graphics/Color.h"

// The three colours of a tag chip (the "back", "border" and "text" entries of a colour set).
struct TagColorSet {
  kit::Color back;
  kit::Color border;
  kit::Color text;
};
