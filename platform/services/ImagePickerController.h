#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

namespace kit {

class Button;
class CaptureDevice;
class ImagePickerController;
class ImageView;
class Label;
class ScrollView;

// Told what the user picked, or that the picker was cancelled. Main thread. The opener dismisses
// the picker itself.
class ImagePickerControllerDelegate {
public:
  // What was picked: the media type ("public.image") and the picture.
  struct MediaInfo {
    QString mediaType;
    Image originalImage;
    // The picture's file for library pictures; empty for camera pictures.
    QString path;
  };

  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerdidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const MediaInfo& info) = 0;
  // Default: dismisses the picker, animated.
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

// The system's picture picker: the photo library (the picture files of a folder:
// $FLOWAPP_PICTURES, else "Pictures" in the app home, PNG, JPEG, GIF, BMP and SVG in name order)
// shown as a grid of thumbnails, or the camera (a live picture and a shutter button), over a
// bar with the title and "取消". Presented modally by its opener.
class ImagePickerController : public ViewController {
public:
  // The platform's values.
  enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

  static inline const QString kMediaTypeImage = QStringLiteral("public.image");

  ImagePickerController();
  ~ImagePickerController() override;

  // The library while it holds at least one picture; the camera while the machine has one.
  [[nodiscard]] static bool isSourceTypeAvailable(SourceType source);
  // The media types the picker offers for the source: pictures only (this picker takes no movies),
  // none while the source is not available.
  [[nodiscard]] static QStringList availableMediaTypes(SourceType source);
  [[nodiscard]] static QString photoLibraryPath();
  [[nodiscard]] static QStringList photoLibraryPictures();

  [[nodiscard]] SourceType sourceType() const { return sourceType_; }
  void setSourceType(SourceType source) { sourceType_ = source; }
  [[nodiscard]] std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- What the user does ---
  // Picks the library picture at the index (as the grid shows them); false when there is none.
  bool pickPictureAtIndex(qsizetype index);
  // Takes the camera's latest picture; false before the camera delivered one.
  bool takePicture();
  void cancel();

  // --- Parts ---
  [[nodiscard]] const std::vector<std::shared_ptr<Button>>& thumbnailButtons() const { return thumbnails_; }
  [[nodiscard]] const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }
  [[nodiscard]] const std::shared_ptr<Button>& shutterButton() const { return shutterButton_; }

private:
  void buildLibrary(const Rect& area);
  void buildCamera(const Rect& area);
  void finish(const Image& image, const QString& path);

  SourceType sourceType_ = SourceType::PhotoLibrary;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  QStringList pictures_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> cancelButton_;
  std::shared_ptr<ScrollView> grid_;
  std::vector<std::shared_ptr<Button>> thumbnails_;
  std::shared_ptr<ImageView> preview_;
  std::shared_ptr<Button> shutterButton_;
  std::shared_ptr<CaptureDevice> camera_;
  // Shared with the camera's frame sink, which outlives nothing but may run on another thread.
  struct Frames;
  std::shared_ptr<Frames> frames_;
  bool picked_ = false;
};

}  // namespace kit
