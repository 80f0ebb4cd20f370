#pragma once

namespace kit {
class Button;
class ImageView;
}  // namespace kit

class ShareContentTableViewCell;

// What the second share-row design tells its owner.
class ShareContentTableViewCellDelegate {
public:
  virtual ~ShareContentTableViewCellDelegate() = default;
  virtual void ShareContentTableViewCelldidClickedButton(ShareContentTableViewCell& cell, kit::Button& button) {}
  virtual void ShareContentTableViewCelldidClickedImage(ShareContentTableViewCell& cell, kit::ImageView& image) {}
};
