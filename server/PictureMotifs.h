#pragma once

#include <QColor>
#include <QRectF>

#include "server/DemoPictures.h"

class QPainter;

// The small flat drawings the server's pictures carry (a phone, a gift, a calendar, beans, ...),
// each in a square, in an ink colour with an accent for its details.
namespace PictureMotifs {

void draw(QPainter& painter, DemoPictures::Motif motif, const QRectF& square, const QColor& ink, const QColor& accent);

// A friendly face with hair and shoulders on a soft ground, filling the square: the demo users'
// avatars. `variant` picks the hair, the skin and the clothes.
void drawAvatar(QPainter& painter, const QRectF& square, unsigned variant);

}  // namespace PictureMotifs
