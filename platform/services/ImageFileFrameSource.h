#pragma once

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/services/CaptureDevice.h"

namespace kit {

class Timer;

// A capture device for machines without a camera: it shows pictures from a file or a folder as
// if they were held up in front of a camera, so that the scanner works and can be tested
// anywhere. Each frame is a dim scene with the picture, on white paper, in the middle (where a
// scanner's scan square is); zoom makes the picture larger. A folder's pictures (PNG, JPEG,
// BMP, GIF, SVG, in name order) take turns; the folder is read again for every frame, so
// pictures dropped into it show up. Frames come on the main run loop's clock.
//
// The folder is read, and its pictures decoded and drawn into frames, on a serial queue of the
// source's own: the main thread only hands on the newest frame made. A picture is decoded no
// larger than the frame shows it at the current zoom (a larger zoom decodes it again), and few
// are kept. Until the first frame of
// a start is made, none is handed on; while the next picture is being made, the one before shows.
//
// A file that cannot be read, or a folder without pictures, is reported once per start through
// the session's error sink, with the file's or the folder's name; the source goes on with the
// other pictures.
class ImageFileFrameSource : public CaptureDevice {
public:
  struct Options {
    // Pixels of a frame: portrait, like a phone camera held upright.
    Size frameSize = Size(720, 1280);
    double frameInterval = 0.1;
    // How long each picture of a folder shows before the next.
    double secondsPerPicture = 1.0;
    // The picture's side at zoom 1, as a share of the frame's width.
    double pictureShare = 0.45;
    double maxZoom = 4.0;
  };

  explicit ImageFileFrameSource(QString path);
  ImageFileFrameSource(QString path, Options options);
  ~ImageFileFrameSource() override;
  static std::shared_ptr<ImageFileFrameSource> make(const QString& path);
  static std::shared_ptr<ImageFileFrameSource> make(const QString& path, Options options);

  [[nodiscard]] const QString& path() const { return path_; }
  [[nodiscard]] const Options& options() const { return options_; }
  // The pictures it takes turns with now: the file itself, or the folder's picture files. Reads
  // the folder: any thread.
  [[nodiscard]] QStringList pictureFiles() const;
  // The frame a picture makes at the current zoom.
  [[nodiscard]] QImage composeFrame(const QImage& picture) const;
  // What the user is told when there is nothing to show: where to put a picture of the code
  // (the folder's or the file's name, not the whole path).
  [[nodiscard]] QString noPicturesText() const;

  // --- CaptureDevice ---
  [[nodiscard]] QString localizedName() const override;
  [[nodiscard]] Size activeFormatDimensions() const override { return options_.frameSize; }
  [[nodiscard]] double maxVideoZoomFactor() const override { return options_.maxZoom; }
  [[nodiscard]] bool isFocusModeSupported(FocusMode mode) const override;
  bool openInput(Error* error) override;
  void startDelivering(FrameSink frames, ErrorSink errors) override;
  void stopDelivering() override;
  [[nodiscard]] bool isDelivering() const override { return delivering_; }

  // The most pixels a side a picture is decoded to: what the frame shows of it at this zoom.
  [[nodiscard]] QSize pictureSizeLimit(double zoom) const;

private:
  struct Worker;
  struct Made;
  void tick();
  void request();
  void deliver();
  void made(Made result);
  void report(const QString& key, const Error& error);

  QString path_;
  Options options_;
  bool delivering_ = false;
  unsigned long long generation_ = 0;
  double startedAt_ = 0;
  FrameSink frames_;
  ErrorSink errors_;
  std::shared_ptr<Timer> timer_;
  QSet<QString> reported_;
  // The worker's side: its queue, the pictures it keeps and the last frame it drew. Only its
  // queue's blocks touch it; they hold it, so it outlives the source while one runs.
  std::shared_ptr<Worker> worker_;
  // A frame is being made for this start: no other is asked for until it comes.
  bool making_ = false;
  // The newest frame made for this start, handed on at every tick; none yet, or none for the
  // current picture (it cannot be read), when its image is null.
  VideoFrame frame_;
  bool deliveredSinceStart_ = false;
};

}  // namespace kit
