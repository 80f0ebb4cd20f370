/*
 * A single free function that writes an empty title for the footer's NoMoreData state through
 * setTitle; titles of other states are left as they were.
 */
#include "ui/RefreshFooter_EndRefreshSetLabel.h"

#include "platform/ui/RefreshFooter.h"

namespace RefreshFooter_EndRefreshSetLabel {

void endRefreshingWithNoMoreDataSetLabel(kit::RefreshFooter& footer) {
  footer.setTitle(QString(""), kit::RefreshControl::State::NoMoreData);
}

}  // namespace RefreshFooter_EndRefreshSetLabel
