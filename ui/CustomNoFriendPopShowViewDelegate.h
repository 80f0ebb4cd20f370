#pragma once

class CustomNoFriendPopShowView;

// Told which button dismissed the friend pop-up.
class CustomNoFriendPopShowViewDelegate {
public:
  virtual ~CustomNoFriendPopShowViewDelegate() = default;
  virtual void CustomNoFriendPopShowViewDidDismissWithButtonIndex(CustomNoFriendPopShowView& view, long index) = 0;
};
