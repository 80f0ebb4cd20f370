#pragma once

class ShareTagPopupView;

// What the share-tag popup tells its delegate; optional (does nothing unless overridden).
class ShareTagPopupViewDelegate {
public:
  virtual ~ShareTagPopupViewDelegate() = default;
  // A tag was picked: its index among the tags shown.
  virtual void ShareTagPopupView(::ShareTagPopupView& popup, long clickedTagIndex) {}
};
