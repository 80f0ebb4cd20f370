/*
 * A modal picker with two modes chosen by sourceType_: library mode lists pictures of
 * photoLibraryPath on a worker into an AlbumGrid and decodes the one picked on a worker, while
 * camera mode starts the default camera in viewWillAppear and keeps its newest frame in a
 * mutex-guarded Frames for the shutter to take. Both modes end in finish or cancel, which share
 * picked_ so the delegate hears a single answer; without a delegate the picker dismisses itself.
 * Callbacks hold the controller weakly, so it can go away while listing, decoding or frames are
 * still pending.
 */
#include "platform/services/ImagePickerController.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/services/AlbumGrid.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/MediaLibrary.h"
#include "platform/services/PictureFile.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace kit {

namespace {

constexpr double kBarHeight = 64;
const QStringList kPictureFilters{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                  QStringLiteral("*.gif"), QStringLiteral("*.bmp"), QStringLiteral("*.svg")};
// Only readable files are listed, so a picture that cannot be opened never reaches the grid.
constexpr QDir::Filters kPictureFiles = QDir::Files | QDir::Readable;

// Absolute paths in name order; a missing folder gives an empty list.
QStringList picturesIn(const QString& folder) {
  QStringList pictures;
  for (const QFileInfo& file : QDir(folder).entryInfoList(kPictureFilters, kPictureFiles, QDir::Name)) {
    pictures << file.absoluteFilePath();
  }
  return pictures;
}

}  // namespace

// The camera's latest picture; the frame sink writes it from the media thread.
struct ImagePickerController::Frames {
  std::mutex mutex;
  // Null until the camera delivers a first frame; takePicture returns false while it is.
  Image latest;
};

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  // The default answer to a cancel just dismisses, animated.
  picker.dismissViewController(true);
}

// Made before any view exists, so the camera's frame sink can hold it weakly.
ImagePickerController::ImagePickerController() : frames_(std::make_shared<Frames>()) {}

ImagePickerController::~ImagePickerController() {
  // Stops the camera if the picker goes away without its view disappearing first.
  if (camera_) camera_->stopDelivering();
}

QString ImagePickerController::photoLibraryPath() {
  // An unset or empty variable falls back to the Pictures folder in the home directory.
  const QString configured = qEnvironmentVariable("FLOWAPP_PICTURES");
  return configured.isEmpty() ? Paths::home() + QStringLiteral("/Pictures") : configured;
}

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
  switch (source) {
    case SourceType::PhotoLibrary:
    case SourceType::SavedPhotosAlbum:
      // True only when at least one readable matching file sits directly in the folder; subfolders
      // are not searched, and an empty or missing folder means unavailable.
      return QDirIterator(photoLibraryPath(), kPictureFilters, kPictureFiles).hasNext();
    case SourceType::Camera: return MediaLibrary::hasCamera();
  }
  // Reached only for a value outside the listed source types.
  return false;
}

QStringList ImagePickerController::availableMediaTypes(SourceType source) {
  return isSourceTypeAvailable(source) ? QStringList{kMediaTypeImage} : QStringList();
}

void ImagePickerController::loadView() {
  const Rect screen = Screen::main().bounds();
  auto root = std::make_shared<View>(screen);
  root->setBackgroundColor(Color::blackColor());
  root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

  auto bar = std::make_shared<View>(Rect(0, 0, screen.width(), kBarHeight));
  bar->setBackgroundColor(Color::fromWhite(0.97));
  bar->setAutoresizingMask(FlexibleWidth);
  // The 70-point inset on each side leaves room for the cancel button: on a 375-wide screen the
  // label spans 70 to 305 and the button 311 to 367.
  titleLabel_ = std::make_shared<Label>(Rect(70, 20, screen.width() - 140, 44));
  titleLabel_->setFont(Font::boldSystemFont(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setText(sourceType_ == SourceType::Camera ? QStringLiteral("拍照") : QStringLiteral("照片"));
  bar->addSubview(titleLabel_);
  cancelButton_ = Button::make(Button::Type::System);
  cancelButton_->setFrame(Rect(screen.width() - 64, 20, 56, 44));
  cancelButton_->setTitle(QStringLiteral("取消"));
  std::weak_ptr<ImagePickerController> weakSelf = std::static_pointer_cast<ImagePickerController>(sharedController());
  cancelButton_->addTarget(TouchUpInside, [weakSelf](Control&) {
    if (auto self = weakSelf.lock()) self->cancel();
  });
  bar->addSubview(cancelButton_);
  root->addSubview(bar);

  const Rect area(0, kBarHeight, screen.width(), screen.height() - kBarHeight);
  // The root must be set before buildCamera and buildLibrary, which add their views to view().
  setView(root);
  if (sourceType_ == SourceType::Camera) {
    buildCamera(area);
  } else {
    buildLibrary(area);
  }
  // Declared after building so the shutter is included; library thumbnails arrive later and are
  // declared again then.
  declareKeys();
}

void ImagePickerController::declareKeys() {
  // "取消" gives up; the shutter, or a library of one picture, is what Return takes.
  DialogKeys keys;
  keys.cancel = cancelButton_;
  if (shutterButton_) keys.confirming.push_back(shutterButton_);
  for (const auto& thumbnail : thumbnailButtons()) keys.confirming.push_back(thumbnail);
  view()->setDialogKeys(std::move(keys));
}

void ImagePickerController::buildLibrary(const Rect& area) {
  grid_ = std::make_shared<AlbumGrid>(area);
  grid_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  std::weak_ptr<ImagePickerController> weakSelf = std::static_pointer_cast<ImagePickerController>(sharedController());
  grid_->setPickHandler([weakSelf](qsizetype index) {
    if (auto self = weakSelf.lock()) self->pickPictureAtIndex(index);
  });
  view()->addSubview(grid_);
  // Listed on a worker: a folder of any size costs the main thread nothing but taking the list.
  globalQueue().async([weakSelf, folder = photoLibraryPath()] {
    QStringList pictures = picturesIn(folder);
    mainQueue().async([weakSelf, pictures = std::move(pictures)]() mutable {
      const auto self = weakSelf.lock();
      // The picker may have been released, or its grid gone, before the list came back.
      if (!self || !self->grid_) return;
      self->grid_->setPictures(std::move(pictures));
      // A thumbnail's button comes with the list: of a library of one, Return takes it.
      self->declareKeys();
    });
  });
}

std::vector<std::shared_ptr<Button>> ImagePickerController::thumbnailButtons() const {
  // Empty in camera mode and before the library grid exists.
  return grid_ ? grid_->thumbnailButtons() : std::vector<std::shared_ptr<Button>>();
}

void ImagePickerController::buildCamera(const Rect& area) {
  // The preview leaves 96 points at the bottom: the 66-point shutter sits 81 points up, so 15
  // points remain below it and 15 above it.
  preview_ = std::make_shared<ImageView>(Rect(area.x(), area.y(), area.width(), area.height() - 96));
  preview_->setContentMode(ContentMode::ScaleAspectFit);
  preview_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  view()->addSubview(preview_);
  shutterButton_ = Button::make(Button::Type::Custom);
  shutterButton_->setFrame(Rect(area.width() / 2 - 33, area.maxY() - 81, 66, 66));
  shutterButton_->setBackgroundColor(Color::whiteColor());
  // Half the side rounds the square into a circle.
  shutterButton_->layer()->setCornerRadius(33);
  shutterButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
  std::weak_ptr<ImagePickerController> weakSelf = std::static_pointer_cast<ImagePickerController>(sharedController());
  shutterButton_->addTarget(TouchUpInside, [weakSelf](Control&) {
    if (auto self = weakSelf.lock()) self->takePicture();
  });
  view()->addSubview(shutterButton_);
}

void ImagePickerController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Only camera mode, and only when no camera is running, so a second appearance does not start
  // another.
  if (sourceType_ != SourceType::Camera || camera_) return;
  camera_ = MediaLibrary::makeDefaultCamera();
  Error error;
  // On failure camera_ stays null, no frame ever arrives and the shutter does nothing.
  if (!camera_ || !camera_->openInput(&error)) {
    log(QStringLiteral("image picker: no camera (%1)").arg(error.description));
    camera_.reset();
    return;
  }
  std::weak_ptr<Frames> weakFrames = frames_;
  std::weak_ptr<ImagePickerController> weakSelf = std::static_pointer_cast<ImagePickerController>(sharedController());
  camera_->startDelivering(
      [weakFrames, weakSelf](const VideoFrame& frame) {
        auto frames = weakFrames.lock();
        if (!frames) return;
        const Image image(frame.image, 1.0);
        {
          std::lock_guard lock(frames->mutex);
          frames->latest = image;
        }
        mainQueue().async([weakSelf, image] {
          if (auto self = weakSelf.lock(); self && self->preview_) self->preview_->setImage(image);
        });
      },
      [](const Error& error) { log(QStringLiteral("image picker: camera failed (%1)").arg(error.description)); });
}

void ImagePickerController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  if (camera_) camera_->stopDelivering();
  // Reset so the next appearance makes a fresh camera.
  camera_.reset();
}

bool ImagePickerController::pickPictureAtIndex(qsizetype index) {
  // Refuses while a decode is still running, after an answer was given, or for an index outside
  // the grid's list.
  if (!grid_ || picking_ || picked_ || index < 0 || index >= grid_->pictures().size()) return false;
  picking_ = true;
  std::weak_ptr<ImagePickerController> weakSelf = std::static_pointer_cast<ImagePickerController>(sharedController());
  // The path is copied before dispatch, so a later change to the grid's list does not affect this
  // decode.
  globalQueue().async([weakSelf, path = grid_->pictures()[index]] {
    Error error;
    Image image = PictureFile::load(path, DecodeLimits(), &error);
    mainQueue().async([weakSelf, path, image = std::move(image), error] {
      if (auto self = weakSelf.lock()) self->picturePicked(path, image, error);
    });
  });
  return true;
}

void ImagePickerController::picturePicked(const QString& path, const Image& image, const Error& error) {
  // Cleared first, so after a failed decode another thumbnail can be picked.
  picking_ = false;
  // Cancelled meanwhile, or no longer showing: what the user sees now is another screen's.
  if (picked_ || !isViewLoaded() || !view()->window()) return;
  // A picture that cannot be decoded shows an alert and leaves the picker open.
  if (image.isNull()) {
    log(QStringLiteral("image picker: %1").arg(error.description));
    AlertView::make(QString(), error.description, QStringLiteral("确定"))->show();
    return;
  }
  finish(image, path);
}

bool ImagePickerController::takePicture() {
  Image image;
  {
    std::lock_guard lock(frames_->mutex);
    // Copied under the lock because the media thread may replace it at any time.
    image = frames_->latest;
  }
  if (image.isNull()) return false;
  // An empty path marks a picture taken with the camera rather than read from a file.
  finish(image, QString());
  return true;
}

void ImagePickerController::cancel() {
  if (picked_) return;
  // Shared with finish, so a cancel after an answer, or a second cancel, does nothing.
  picked_ = true;
  if (auto d = delegate()) {
    d->imagePickerControllerDidCancel(*this);
  } else {
    dismissViewController(true);
  }
}

void ImagePickerController::finish(const Image& image, const QString& path) {
  // One answer per picker: a second tap while it slides away changes nothing.
  if (picked_) return;
  picked_ = true;
  // Holds the controller alive while the delegate runs, since the delegate may dismiss it and drop
  // the last other reference.
  const auto keep = sharedController();
  if (auto d = delegate()) {
    d->imagePickerControllerdidFinishPickingMediaWithInfo(*this, {kMediaTypeImage, image, path});
  } else {
    dismissViewController(true);
  }
}

}  // namespace kit
