#pragma once

#include <functional>
#include <memory>

namespace kit {
class View;
}

// Fading a view out to hidden or in to shown.
namespace UIView_MyAnimation {

using Completion = std::function<void(bool finished)>;

// Shows the view at once, then fades its alpha over the duration to 0 (hiding) or 1 (showing)
// and sets the hidden state at the end (a fade to hidden replaced by a fade in meanwhile leaves
// the view shown). Not animated: the state and alpha change at once and
// the completion runs with finished = true.
void setHidden(const std::shared_ptr<kit::View>& view, bool hidden, bool animated, double duration,
               Completion completion = {});
// The same after a delay of whole seconds, on the main queue, with no completion; any thread.
void setHiddenAfterDuration(const std::shared_ptr<kit::View>& view, bool hidden, int delaySeconds, bool animated,
                            double duration);

}  // namespace UIView_MyAnimation
