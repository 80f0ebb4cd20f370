#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

namespace kit {

class AlbumGrid;
class Button;
class CaptureDevice;
class ImagePickerController;
class ImageView;
class Label;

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
// shown as a grid of thumbnails (AlbumGrid; the folder is listed on a worker, so the grid fills in
// just after it shows), or the camera (a live picture and a shutter button), over a bar with the
// title and "取消". Photos stand upright as the camera was held. Presented modally by its opener.
class ImagePickerController : public ViewController {
public:
  // The platform's values.
  enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

  static inline const QString kMediaTypeImage = QStringLiteral("public.image");

  ImagePickerController();
  ~ImagePickerController() override;

  // The library while it holds at least one picture (looked for up to the first one, however
  // large the folder); the camera while the machine has one.
  [[nodiscard]] static bool isSourceTypeAvailable(SourceType source);
  // The media types the picker offers for the source: pictures only (this picker takes no movies),
  // none while the source is not available.
  [[nodiscard]] static QStringList availableMediaTypes(SourceType source);
  [[nodiscard]] static QString photoLibraryPath();

  [[nodiscard]] SourceType sourceType() const { return sourceType_; }
  void setSourceType(SourceType source) { sourceType_ = source; }
  [[nodiscard]] std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- What the user does ---
  // Picks the library picture at the index (as the grid shows them, once listed): it is decoded on
  // a worker, then handed to the delegate, or an alert says why it cannot be had and the picker
  // stays. False when there is no such picture or a pick is under way or made.
  bool pickPictureAtIndex(qsizetype index);
  // Takes the camera's latest picture; false before the camera delivered one.
  bool takePicture();
  void cancel();

  // --- Parts ---
  // The squares of the library's rows in view, in the pictures' order (see AlbumGrid).
  [[nodiscard]] std::vector<std::shared_ptr<Button>> thumbnailButtons() const;
  [[nodiscard]] const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }
  [[nodiscard]] const std::shared_ptr<Button>& shutterButton() const { return shutterButton_; }

private:
  void declareKeys();
  void buildLibrary(const Rect& area);
  void buildCamera(const Rect& area);
  void picturePicked(const QString& path, const Image& image, const Error& error);
  void finish(const Image& image, const QString& path);

  SourceType sourceType_ = SourceType::PhotoLibrary;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> cancelButton_;
  std::shared_ptr<AlbumGrid> grid_;
  std::shared_ptr<ImageView> preview_;
  std::shared_ptr<Button> shutterButton_;
  std::shared_ptr<CaptureDevice> camera_;
  // Shared with the camera's frame sink, which outlives nothing but may run on another thread.
  struct Frames;
  std::shared_ptr<Frames> frames_;
  bool picking_ = false;
  bool picked_ = false;
};

}  // namespace kit
