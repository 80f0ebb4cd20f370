#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The pictures this server hands out, drawn in code: the demo catalogue's images by name (PNG, GIF
// or JPEG after the name's extension) and the image codes of the order verification step.
namespace MediaFactory {

// The image called name ("banner_pkg.png", "share_sign.jpg", "share_invite.gif"), with its MIME
// type; none for a name that is not a plain file name with one of the three extensions.
struct Image {
  QByteArray bytes;
  QByteArray mimeType;
};
std::optional<Image> imageNamed(const QString& name);

// Drawn images are kept for the next request of their name, the most recently used ones only:
// any plain name draws a picture, so a client asking for ever new names cannot grow the server.
inline constexpr size_t kImageCacheCapacity = 128;
// How many are kept now.
size_t cachedImageCount();

// A PNG picture of the digits of code, for the image code step.
QByteArray captchaPng(const QString& code);

// A GIF of the given size in one colour (Qt writes no GIF).
QByteArray solidGif(int width, int height, quint8 red, quint8 green, quint8 blue);

}  // namespace MediaFactory
