#pragma once

// Layouts are designed for a screen 320 points wide: a design size k becomes k × W / 320 on a
// screen W points wide, beside sizes fixed in points. The one place that rule is written.
namespace DesignScale {

inline constexpr double kDesignWidth = 320;

// k design points on the main screen.
[[nodiscard]] double scaled(double k);
// k design points on a screen `screenWidth` points wide.
[[nodiscard]] double scaled(double k, double screenWidth);

}  // namespace DesignScale
