#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Draws the pictures this server hands out, as an operator's designer would make them: banners
// with a campaign's title and a drawing, package icons with their data amount, product and share
// pictures with their words, application icons, avatars. The kind of picture comes from the
// name's prefix and its words from DemoPictures; a name nothing describes still gets a tidy
// picture of its kind. The same name always gives the same picture.
namespace PictureArt {

// The picture's size in pixels, by the kind its name says it is.
QSize sizeFor(const QString& stem);

// The picture called stem (a name without its extension).
QImage draw(const QString& stem);

}  // namespace PictureArt
