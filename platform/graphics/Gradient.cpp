/*
 * Holds colours with their locations, filling in even spacing or cleaning the given locations, and
 * hands them to Qt as stops sorted by location.
 */
#include "platform/graphics/Gradient.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace kit {

Gradient::Gradient(std::vector<Color> colors, std::vector<double> locations) : colors_(std::move(colors)) {
  if (locations.empty()) {
    const size_t n = colors_.size();
    // One colour sits at 0; three colours sit at 0, 0.5 and 1.
    for (size_t i = 0; i < n; ++i) locations_.push_back(n == 1 ? 0.0 : double(i) / double(n - 1));
  } else {
    // Both lists end at the shorter length: surplus colours are dropped here, and surplus
    // locations are dropped on the next line.
    if (locations.size() < colors_.size()) colors_.resize(locations.size());
    locations.resize(colors_.size());
    // NaN becomes 0 and other values are clamped, so 1.4 becomes 1.
    for (double& l : locations) l = std::isnan(l) ? 0.0 : std::clamp(l, 0.0, 1.0);
    locations_ = std::move(locations);
  }
}

QGradientStops Gradient::stops() const {
  QGradientStops stops;
  // Qt needs ascending positions; equal positions keep their order, which gives hard edges.
  std::vector<size_t> order(colors_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return locations_[a] < locations_[b]; });
  for (size_t i : order) stops.append({locations_[i], colors_[i].toQColor()});
  // A lone stop is repeated at 1.0 so Qt paints a solid colour.
  if (stops.size() == 1) stops.append({1.0, stops.front().second});
  return stops;
}

}  // namespace kit
