#pragma once

class DLTagsView;

// Told which tag of a tag-label view was tapped.
class DLTagsViewDelegate {
public:
  virtual ~DLTagsViewDelegate() = default;
  virtual void DLTagsViewTapedAt(DLTagsView& view, long index) = 0;
};
