#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"

namespace kit {

// Where a page's pop-up (a <select>'s list, a date field's chooser) shows inside its web view, in
// the view's points. The engine places a pop-up against the desktop's screen, which has nothing to
// do with the view: this follows the engine's own rule with the view standing in for the screen.
// Below the field, unless it does not fit there and there is more room above; across, at the
// field's left edge, moved left as far as it must to end inside the view.
// Whatever still does not fit keeps its top and left edges inside the view, so that a chooser's
// header (its month and the arrows that change it) can always be reached.
//
// `engine` is the engine's place relative to the view; `field` the field's rectangle in the view,
// none when unknown. A field that does not border the engine's place (the engine puts a pop-up
// right above or below its field; another frame's field is not the one the page reports) leaves
// the engine's place, moved inside the view.
[[nodiscard]] Rect placePopup(const Rect& engine, const std::optional<Rect>& field, const Size& view);

}  // namespace kit
