#pragma once

class TagView;

// What a tag view tells its delegate; every operation is optional (does nothing unless overridden).
class TagViewDelegatge {
public:
  virtual ~TagViewDelegatge() = default;
  // A chip was tapped; the index is its place among the view's elements.
  virtual void tagItemPressedInTagView(TagView& tagView, long index) {}
  virtual void tagViewAddPressed() {}
  // The chip at the index was just deleted.
  virtual void TagViewDelegateFinishedbyIndex(long index) {}
  // Relayout after a deletion reached the last element.
  virtual void TagViewDelegateFinished() {}
};
