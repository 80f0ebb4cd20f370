#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "ui/ShareTagPopupViewDelegate.h"
#include "ui/TagViewDelegatge.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

class TagView;

// A bottom sheet of tags to pick from: a dimmed cover over a host with a white sheet 282 points
// high holding a blurred picture of the screen (which keeps its place on screen while the sheet
// slides), a bold title, the tags in three alternating colour schemes and a cancel button. It
// slides in from the right and down to close; picking a tag is reported and the sheet stays.
// Main thread.
class ShareTagPopupView : public kit::View, public TagViewDelegatge {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr double kSheetHeight = 282;

  // Covers the frame (the host's bounds); a tap anywhere not taken by a tag or the button closes.
  [[nodiscard]] static std::shared_ptr<ShareTagPopupView> make(const kit::Rect& frame);
  // Made only through the class's factory, which finishes the set-up.
  ShareTagPopupView(Key, const kit::Rect& frame);

  void setupWithTitle(const QString& title, const QStringList& tagList, const kit::Image& bluredBackImage);
  void appearFromRightInView(const std::shared_ptr<kit::View>& host, bool animated);
  // Slides down and fades the cover over 0.3 s, then leaves and calls `complete` when given.
  void disappearWithComplete(std::function<void()> complete);
  void backgroundClicked();
  void cancelClicked();

  void tagItemPressedInTagView(TagView& tagView, long index) override;

  [[nodiscard]] std::shared_ptr<ShareTagPopupViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ShareTagPopupViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::View>& contentView() const { return contentView_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& blurView() const { return blurView_; }
  [[nodiscard]] const std::shared_ptr<TagView>& tagView() const { return tagView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& cancelButton() const { return cancelButton_; }

private:
  std::shared_ptr<kit::View> contentView_;
  std::shared_ptr<kit::ImageView> blurView_;
  QString title_;  // declared by the popup's interface; never written or read
  std::weak_ptr<ShareTagPopupViewDelegate> delegate_;
  std::shared_ptr<TagView> tagView_;
  std::shared_ptr<kit::Label> titleLabel_;
  std::shared_ptr<kit::Button> cancelButton_;
};
