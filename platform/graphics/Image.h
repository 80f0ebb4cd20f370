#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "platform/graphics/Geometry.h"

namespace kit {

class Color;
class PictureBudget;
struct DecodedImage;

// Where a picture from outside the app comes from.
enum class PictureOrigin {
  // A server's pictures are PNG, JPEG or GIF: nothing else is read from the network, as other
  // readers' headers may declare less than their decoders allocate.
  Network,
  // The device's own files (a picked photo, a camera frame) may be of any raster format Qt reads.
  Device,
};

// How a picture from outside the app is decoded.
struct DecodeLimits {
  // The most pixels a side: a larger picture is decoded scaled down to fit, keeping its proportions
  // and its size in points. Empty: the main screen's pixels, the most any view shows.
  QSize mostPixels;
  // What its pixels are counted against; null: the shared budget.
  PictureBudget* budget = nullptr;
  // Turned as the file's orientation mark says (photos of a camera).
  bool upright = false;
  // The formats read; decodeFile() reads the device's own files whatever this says.
  PictureOrigin origin = PictureOrigin::Network;
};

// An immutable bitmap with a scale (pixels per point), cheap to copy. The null image (a missing
// resource, undecodable data) has size zero and draws as nothing.
class Image {
public:
  Image() = default;
  Image(QImage pixels, double scale);

  // --- Loading ---
  // A picture of resources/images/ by name, at the device scale: "name@<scale>x.png", "name.png",
  // "name@2x.png", "name@3x.png", then "name.svg" (drawn at the device scale), then the same for
  // .jpg; a name that carries its extension ("del1.png") tries that type first. Names are
  // remembered; a missing one is logged once and gives the null image.
  static Image named(const QString& name);
  // A raster picture from outside the app (PNG, JPEG or GIF from the network; see PictureOrigin),
  // decoded within the limits: the null image for anything else, SVG among them (data comes from
  // the network; SVG is drawn only from the app's resources and the device's own files), for a
  // picture larger than Qt's reader allows and for one the budget has no room for, counting what
  // its decoder really allocates (DecoderFootprint). A picture that fits is decoded as it is, at
  // the scale given; a larger one never takes its full size in memory (see DecodedImage).
  static DecodedImage decode(const QByteArray& data, double scale, const DecodeLimits& limits = {});
  // decode() within the default limits.
  static Image fromData(const QByteArray& data, double scale = 1.0);
  // The most bytes a picture file may have: a camera's largest photos are half of it. A larger
  // file is not read (DecodedImage::tooLarge).
  static constexpr qsizetype kMostFileBytes = 32LL * 1024 * 1024;
  // Whether decode() would take a raster picture of this many pixels at all: no side of 32768 or
  // more and no more pixels than Qt's reader allows. A larger one is refused from its header, so
  // a size read elsewhere (a remote picture's header bytes) is checked against this same line.
  [[nodiscard]] static bool isWithinDecodeBounds(double width, double height);
  // A picture file of the device's own, raster or SVG (drawn within the same limits); "@2x"/"@3x"
  // before the extension set the scale. Read whole, up to kMostFileBytes.
  static DecodedImage decodeFile(const QString& path, const DecodeLimits& limits = {});
  static Image fromFile(const QString& path);
  // Forgets the remembered names (tests that change the resources folder or the device scale).
  static void clearNamedCache();
  // Where the SVG pictures of the resources, once drawn at a scale, are kept between runs (a
  // folder of the app's caches), keyed by the file's content hash and the scale, so that a later
  // start maps their pixels instead of drawing them again; empty (the default) keeps none.
  static void setDrawnPicturesFolder(const QString& folder);

  // --- Reading ---
  [[nodiscard]] bool isNull() const { return pixels_.isNull(); }
  // In points: pixels divided by the scale.
  [[nodiscard]] Size size() const;
  [[nodiscard]] double scale() const { return scale_; }
  [[nodiscard]] int pixelWidth() const { return pixels_.width(); }
  [[nodiscard]] int pixelHeight() const { return pixels_.height(); }
  // The colour of one pixel as RGBA 0-255 (for tests and colour probes); black clear when outside.
  [[nodiscard]] QRgb pixelAt(int x, int y) const;
  [[nodiscard]] const QImage& qimage() const { return pixels_; }
  // The name it was loaded under, if any.
  [[nodiscard]] const QString& name() const { return name_; }

  // --- Encoding ---
  [[nodiscard]] QByteArray pngData() const;
  // Quality 0.0 (smallest) to 1.0 (best).
  [[nodiscard]] QByteArray jpegData(double quality) const;

  // --- Variants ---
  // The same pixels drawn stretched in the middle only: the insets (in points) keep their size.
  [[nodiscard]] Image resizable(const EdgeInsets& capInsets) const;
  [[nodiscard]] bool isResizable() const { return resizable_; }
  [[nodiscard]] const EdgeInsets& capInsets() const { return capInsets_; }
  // The same pixels read at another scale.
  [[nodiscard]] Image withScale(double scale) const;
  // The pixels scaled by the factor without smoothing (hard edges, as codes need), truncated to
  // whole pixels, at the same scale; the null image for a null one, a factor that is not positive
  // or a result empty or beyond 16384 pixels a side.
  [[nodiscard]] Image scaledWithoutSmoothing(double factor) const;
  // Each pixel whose colour, read as one word 0xRRGGBB, is below `below` takes the tint, fully
  // opaque; every other pixel becomes fully transparent. Same size and scale.
  [[nodiscard]] Image tintedBelow(quint32 below, const Color& tint) const;

  // Same pixels object (not a pixel comparison): cheap identity for caches and tests.
  [[nodiscard]] bool isSameAs(const Image& other) const {
    return pixels_.cacheKey() == other.pixels_.cacheKey() && scale_ == other.scale_ && resizable_ == other.resizable_ &&
           capInsets_ == other.capInsets_;
  }

private:
  QImage pixels_;
  double scale_ = 1;
  bool resizable_ = false;
  EdgeInsets capInsets_;
  QString name_;
};

// What decode() made of the data.
struct DecodedImage {
  // Null when the data is no picture or there was no room for it. A picture scaled down has the
  // scale lowered by the same factor, so that its size in points is the picture's own.
  Image image;
  // The picture's own size in pixels (turned upright when asked), as its decoder makes it (a GIF's
  // logical screen, an icon's embedded picture); empty when the data is no picture.
  QSize sourcePixels;
  // Refused because the budget had no room for it: the data may be a good picture.
  bool noRoom = false;
  // Larger than any room there can be: the file beyond kMostFileBytes, the picture beyond the
  // pixels a reader allows or needing more than the whole budget. No later try will have it.
  bool tooLarge = false;
  // The file could not be read (decodeFile): says nothing about the picture in it.
  bool unreadable = false;
};

}  // namespace kit
