// The demo pictures: their formats and sizes by kind, their words, and that kinds and names differ.
#include <QImage>

#include <gtest/gtest.h>
#include <set>

#include "server/DemoPictures.h"
#include "server/MediaFactory.h"
#include "server/PictureArt.h"

namespace {

QImage decoded(const QString& name, const char* format) {
  const auto image = MediaFactory::imageNamed(name);
  if (!image) return {};
  QImage picture;
  picture.loadFromData(image->bytes, format);
  return picture.convertToFormat(QImage::Format_RGB32);
}

// How many distinct colours a picture holds: a flat placeholder has two or three.
size_t colourCount(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

// The mean difference per channel between two pictures, 0-255; pictures of two sizes differ fully.
double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

// Nearly white pixels inside a box: the words on a campaign's coloured ground.
int whitePixels(const QImage& image, const QRect& box) {
  int count = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235) ++count;
    }
  }
  return count;
}

TEST(DemoPicturesTest, EachKindHasItsSizeAndFormatAndIsDrawnNotFlat) {
  const struct {
    const char* name;
    const char* format;
    QSize size;
  } cases[] = {
      {"banner_sign.png", "PNG", {640, 256}}, {"banner_invite.jpg", "JPEG", {640, 256}},
      {"popup_gift.png", "PNG", {540, 720}},  {"bottom_pay.png", "PNG", {320, 120}},
      {"pkg_30.png", "PNG", {160, 160}},      {"dui_100.png", "PNG", {160, 160}},
      {"agio_game.jpg", "JPEG", {690, 300}},  {"task_read.png", "PNG", {160, 160}},
      {"avatar_demo.png", "PNG", {160, 160}}, {"share_invite.gif", "GIF", {}},
      {"share_sign.jpg", "JPEG", {}},         {"way_sms.png", "PNG", {160, 160}},
      {"strip_flow.png", "PNG", {750, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = decoded(QString::fromLatin1(c.name), c.format);
    ASSERT_FALSE(picture.isNull());
    if (c.size.isValid()) {
      EXPECT_EQ(picture.size(), c.size);
    } else {
      // Share pictures come in a few heights, so the share page's layout meets them all.
      EXPECT_EQ(picture.width(), 600);
      EXPECT_GE(picture.height(), 300);
      EXPECT_LE(picture.height(), 420);
    }
    EXPECT_GT(colourCount(picture), 40u) << "a drawing, not a flat placeholder";
  }
}

TEST(DemoPicturesTest, TheGifShowsTheSameDrawingAsThePng) {
  // The GIF is written by our own encoder: a fault in it garbles the picture, which still decodes.
  for (const char* stem : {"share_invite", "share_spring", "pkg_30"}) {
    SCOPED_TRACE(stem);
    const QImage gif = decoded(QString::fromLatin1(stem) + QStringLiteral(".gif"), "GIF");
    const QImage png = decoded(QString::fromLatin1(stem) + QStringLiteral(".png"), "PNG");
    ASSERT_FALSE(gif.isNull());
    ASSERT_EQ(gif.size(), png.size());
    // Compared at an eighth of the size, where the dithering of 256 colours averages out.
    const QSize small = png.size() / 8;
    EXPECT_LT(meanDifference(gif.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                             png.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
              4.0);
  }
}

TEST(DemoPicturesTest, DifferentNamesGiveDifferentPicturesAndTheSameNameTheSame) {
  const char* stems[] = {"pkg_30",     "pkg_1g",     "pkg_300",   "dui_100",
                         "agio_video", "agio_music", "task_read", "task_follow"};
  for (size_t i = 0; i < std::size(stems); ++i) {
    const QImage a = PictureArt::draw(QString::fromLatin1(stems[i]));
    EXPECT_EQ(a, PictureArt::draw(QString::fromLatin1(stems[i]))) << stems[i];
    for (size_t j = i + 1; j < std::size(stems); ++j) {
      EXPECT_GT(meanDifference(a, PictureArt::draw(QString::fromLatin1(stems[j]))), 2.0) << stems[i] << " " << stems[j];
    }
  }
  // Avatars differ from one user to the next.
  EXPECT_GT(
      meanDifference(PictureArt::draw(QStringLiteral("avatar_demo")), PictureArt::draw(QStringLiteral("avatar_7"))),
      2.0);
}

TEST(DemoPicturesTest, CampaignsCarryTheirWords) {
  // A listed banner has its title in white on the left; one nothing describes has no words there.
  const QRect words(40, 40, 300, 110);
  const QImage listed = PictureArt::draw(QStringLiteral("banner_sign"));
  const QImage unlisted = PictureArt::draw(QStringLiteral("banner_unknown"));
  EXPECT_GT(whitePixels(listed, words), 10 * std::max(1, whitePixels(unlisted, words)));
}

TEST(DemoPicturesTest, PackageIconsReadTheirAmountFromTheirName) {
  const struct {
    const char* stem;
    const char* title;
  } cases[] = {
      {"pkg_30", "30M"}, {"pkg_1g", "1G"}, {"dui_200", "200M"}, {"pkg_2g", "2G"}, {"dui_500", "500M"},
  };
  for (const auto& c : cases) {
    const auto look = DemoPictures::lookOf(QString::fromLatin1(c.stem));
    ASSERT_TRUE(look) << c.stem;
    EXPECT_EQ(look->title, QString::fromLatin1(c.title)) << c.stem;
  }
  for (const char* stem : {"pkg_", "pkg_x", "dui_123456", "pkg_2gg", "other_30"}) {
    EXPECT_FALSE(DemoPictures::lookOf(QString::fromLatin1(stem))) << stem;
  }
}

}  // namespace
