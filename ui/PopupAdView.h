#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace kit {
class Button;
class GestureRecognizer;
class ImageView;
}  // namespace kit

// A pop-up advertisement over a host view: a grey shade and a picture loaded from an address,
// shown only once the picture has arrived, fitted to the host's width less 40 points, with a
// close button on its top right corner. A tap on the picture closes it and reports the tap; a
// tap on the shade or the close button only closes it. One shared instance. Main thread.
class PopupAdView : public kit::View {
  struct Key {
    explicit Key() = default;
  };

public:
  using Callback = std::function<void(PopupAdView& popup)>;
  // Loads a picture and answers on any thread: the image, or the null image when it failed.
  using PictureLoader = std::function<void(const QString& address, std::function<void(const kit::Image&)> done)>;

  [[nodiscard]] static PopupAdView& sharedInstance();
  // Made only through the class's factory, which finishes the set-up.
  PopupAdView(Key, const kit::Rect& frame);

  // Replaces the earlier picture view, loads the picture and, once it is there, lays it out,
  // shows the popup over the host and calls onDisplay. Nothing shows when loading fails.
  void popupInView(const std::shared_ptr<kit::View>& host, const QString& imageUrl, Callback onDisplay, Callback onTap);
  void close();
  void backTaped();
  void imageTaped();

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& imageView() const { return imageView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }
  [[nodiscard]] const Callback& onTap() const { return onTap_; }
  void setOnTap(Callback onTap) { onTap_ = std::move(onTap); }

  // Where pictures come from (tests put in their own; none restores the platform's image loader).
  static void setPictureLoaderForTesting(PictureLoader loader);

  static constexpr double kMargin = 40;

private:
  void build();
  void pictureArrived(const std::weak_ptr<kit::ImageView>& requested, const std::shared_ptr<kit::View>& host,
                      const kit::Image& picture, const Callback& onDisplay);

  std::shared_ptr<kit::ImageView> imageView_;
  std::shared_ptr<kit::Button> closeButton_;
  Callback onTap_;
};
