#pragma once

class TagItemView;

// What a tag chip tells its delegate; every operation is optional (does nothing unless overridden).
class TagItemViewDelegate {
public:
  virtual ~TagItemViewDelegate() = default;
  // A tap on a chip that does not wobble.
  virtual void tagItemViewPressed(TagItemView& item) {}
  // Wobbling asked for (true, from a long press) or ended (false, a tap on a wobbling chip).
  virtual void tagItemViewLongPressed(TagItemView& item, bool toShake) {}
  virtual void tagItemViewDeleteBtnPressed(TagItemView& item) {}
  // Declared for the platform's sake; no chip sends it.
  virtual void tagItemViewAddBtnPressed(TagItemView& item) {}
};
