#pragma once

namespace kit {
class Button;
class ImageView;
}  // namespace kit

class ShareTableViewCell;

// What a share-to-earn row tells its screen: its share button or its picture was tapped.
class ShareTableViewCellDelegate {
public:
  virtual ~ShareTableViewCellDelegate() = default;
  virtual void ShareTableViewCelldidClickedButton(ShareTableViewCell& cell, kit::Button& button) {}
  virtual void ShareTableViewCelldidClickedImage(ShareTableViewCell& cell, kit::ImageView& image) {}
};
