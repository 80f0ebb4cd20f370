#include "platform/services/ImagePickerController.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/MediaLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace kit {

namespace {

constexpr double kBarHeight = 64;
constexpr int kColumns = 4;
constexpr double kGap = 2;
const QStringList kPictureFilters{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                  QStringLiteral("*.gif"), QStringLiteral("*.bmp"), QStringLiteral("*.svg")};

}  // namespace

// The camera's latest picture; the frame sink writes it from the media thread.
struct ImagePickerController::Frames {
  std::mutex mutex;
  Image latest;
};

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewController(true);
}

ImagePickerController::ImagePickerController() : frames_(std::make_shared<Frames>()) {}

ImagePickerController::~ImagePickerController() {
  if (camera_) camera_->stopDelivering();
}

QString ImagePickerController::photoLibraryPath() {
  const QString configured = qEnvironmentVariable("FLOWAPP_PICTURES");
  return configured.isEmpty() ? Paths::home() + QStringLiteral("/Pictures") : configured;
}

QStringList ImagePickerController::photoLibraryPictures() {
  QDir dir(photoLibraryPath());
  QStringList pictures;
  for (const QFileInfo& file : dir.entryInfoList(kPictureFilters, QDir::Files | QDir::Readable, QDir::Name)) {
    pictures << file.absoluteFilePath();
  }
  return pictures;
}

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
  switch (source) {
    case SourceType::PhotoLibrary:
    case SourceType::SavedPhotosAlbum: return !photoLibraryPictures().isEmpty();
    case SourceType::Camera: return MediaLibrary::hasCamera();
  }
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
  setView(root);
  if (sourceType_ == SourceType::Camera) {
    buildCamera(area);
  } else {
    buildLibrary(area);
  }
  // "取消" gives up; the shutter, or a library of one picture, is what Return takes.
  DialogKeys keys;
  keys.cancel = cancelButton_;
  if (shutterButton_) keys.confirming.push_back(shutterButton_);
  keys.confirming.insert(keys.confirming.end(), thumbnails_.begin(), thumbnails_.end());
  root->setDialogKeys(std::move(keys));
}

void ImagePickerController::buildLibrary(const Rect& area) {
  grid_ = std::make_shared<ScrollView>(area);
  grid_->setBackgroundColor(Color::whiteColor());
  grid_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  pictures_ = photoLibraryPictures();
  const double side = (area.width() - kGap * (kColumns + 1)) / kColumns;
  std::weak_ptr<ImagePickerController> weakSelf = std::static_pointer_cast<ImagePickerController>(sharedController());
  // A thumbnail needs no more pixels than its square shows.
  DecodeLimits thumbnail;
  const int pixels = std::max(1, int(std::ceil(side * Screen::main().scale())));
  thumbnail.mostPixels = QSize(pixels, pixels);
  for (qsizetype i = 0; i < pictures_.size(); ++i) {
    auto thumb = Button::make(Button::Type::Custom);
    const double x = kGap + double(i % kColumns) * (side + kGap);
    const double y = kGap + double(i / kColumns) * (side + kGap);
    thumb->setFrame(Rect(x, y, side, side));
    thumb->setBackgroundImage(Image::decodeFile(pictures_[i], thumbnail).image);
    thumb->addTarget(TouchUpInside, [weakSelf, i](Control&) {
      if (auto self = weakSelf.lock()) self->pickPictureAtIndex(i);
    });
    grid_->addSubview(thumb);
    thumbnails_.push_back(thumb);
  }
  const qsizetype rows = (pictures_.size() + kColumns - 1) / kColumns;
  grid_->setContentSize(Size(area.width(), kGap + double(rows) * (side + kGap)));
  view()->addSubview(grid_);
}

void ImagePickerController::buildCamera(const Rect& area) {
  preview_ = std::make_shared<ImageView>(Rect(area.x(), area.y(), area.width(), area.height() - 96));
  preview_->setContentMode(ContentMode::ScaleAspectFit);
  preview_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  view()->addSubview(preview_);
  shutterButton_ = Button::make(Button::Type::Custom);
  shutterButton_->setFrame(Rect(area.width() / 2 - 33, area.maxY() - 81, 66, 66));
  shutterButton_->setBackgroundColor(Color::whiteColor());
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
  if (sourceType_ != SourceType::Camera || camera_) return;
  camera_ = MediaLibrary::makeDefaultCamera();
  Error error;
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
  camera_.reset();
}

bool ImagePickerController::pickPictureAtIndex(qsizetype index) {
  if (index < 0 || index >= pictures_.size()) return false;
  const Image image = Image::fromFile(pictures_[index]);
  if (image.isNull()) {
    log(QStringLiteral("image picker: %1 cannot be read").arg(QFileInfo(pictures_[index]).fileName()));
    return false;
  }
  finish(image, pictures_[index]);
  return true;
}

bool ImagePickerController::takePicture() {
  Image image;
  {
    std::lock_guard lock(frames_->mutex);
    image = frames_->latest;
  }
  if (image.isNull()) return false;
  finish(image, QString());
  return true;
}

void ImagePickerController::cancel() {
  if (picked_) return;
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
  const auto keep = sharedController();
  if (auto d = delegate()) {
    d->imagePickerControllerdidFinishPickingMediaWithInfo(*this, {kMediaTypeImage, image, path});
  } else {
    dismissViewController(true);
  }
}

}  // namespace kit
