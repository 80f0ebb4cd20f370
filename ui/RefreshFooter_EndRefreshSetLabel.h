#pragma once

namespace kit {
class RefreshFooter;
}

// Blanks the load-more footer's no-more-data text.
namespace RefreshFooter_EndRefreshSetLabel {

// The footer's title for the no-more-data state becomes ""; its state does not change.
void endRefreshingWithNoMoreDataSetLabel(kit::RefreshFooter& footer);

}  // namespace RefreshFooter_EndRefreshSetLabel
