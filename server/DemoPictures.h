#pragma once

#include <QString>

#include <optional>

// What the demo catalogue's pictures show, by the picture's name without its extension: the words
// an operator's designer would put on it and the drawing beside them. MediaFactory draws them.
namespace DemoPictures {

// The small drawings a picture can carry.
enum class Motif {
  Phone,
  Gift,
  Calendar,
  Beans,
  Friends,
  Video,
  Music,
  Game,
  Food,
  Coin,
  Film,
  Book,
  Moon,
  Star,
  Ticket,
  Sun,
  House,
  Plane,
  Chat,
  Bag,
  Piggy,
};
inline constexpr int kMotifCount = int(Motif::Piggy) + 1;

struct Look {
  // The large words (a package icon's data amount, a campaign's title).
  QString title;
  // The line under them; may be empty.
  QString subtitle;
  Motif motif = Motif::Star;
  // The picture's main colour, as a hue (0-359).
  int hue = 200;
};

// The look of a named picture of the catalogue. A package or exchange icon that is not listed
// ("pkg_…", "dui_…") still reads its data amount from its name ("dui_200" is "200M", "pkg_2g"
// "2G"); any other name has none.
std::optional<Look> lookOf(const QString& stem);

}  // namespace DemoPictures
