#pragma once

#include <memory>

namespace kit {
class View;
}

// A full-view loading cover (tag 9876) with a grey spinner in its middle.
namespace UIView_Loading {

constexpr long kTag = 9876;

// Adds a new cover on top, on the main queue; any thread. Each call adds one.
void showLoading(const std::shared_ptr<kit::View>& view);
// Removes one cover found in the view's tree, on the main queue; any thread.
void hideLoading(const std::shared_ptr<kit::View>& view);
// A cover over the host's bounds in the host's background colour.
[[nodiscard]] std::shared_ptr<kit::View> createLoadingView(const kit::View& host);

}  // namespace UIView_Loading
