// The memory budget of decoded pictures: what it counts (once per picture, however many hold
// it), when it refuses, how it gets room back from its holders, and the decodes it waits for.

#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/PictureBudget.h"

namespace {

using kit::Image;
using kit::PictureBudget;

QImage pixels(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::darkCyan);
  return image;
}

TEST(PictureBudget, AKeptPictureCountsItsOwnBytesOnceUntilItsLastCopyGoes) {
  PictureBudget budget(1 << 20);
  auto reservation = budget.reserve(100'000);
  ASSERT_TRUE(reservation.has_value());
  EXPECT_EQ(budget.usedBytes(), 100'000);
  std::optional<QImage> kept = PictureBudget::keep(pixels(50, 20), std::move(*reservation));
  // The working memory goes back; the pixels' 4,000 bytes stay.
  EXPECT_EQ(budget.usedBytes(), 4'000);
  std::vector<Image> holders(5, Image(*kept, 2));
  QImage copy = *kept;
  kept.reset();
  EXPECT_EQ(budget.usedBytes(), 4'000) << "shared by six holders, counted once";
  EXPECT_EQ(holders[3].pixelAt(1, 1), QColor(Qt::darkCyan).rgba());
  holders.clear();
  EXPECT_EQ(budget.usedBytes(), 4'000);
  copy = QImage();
  EXPECT_EQ(budget.usedBytes(), 0);
  EXPECT_EQ(budget.peakBytes(), 100'000);

  // A reservation given up (a decode that failed) comes back whole.
  { auto dropped = budget.reserve(70'000); }
  EXPECT_EQ(budget.usedBytes(), 0);
}

TEST(PictureBudget, RefusesWhatDoesNotFitOnceHoldersHadTheirSay) {
  struct Case {
    const char* name;
    qint64 asked;
    bool reclaimerFrees;
    bool granted;
    qint64 wanted;  // what the holders are asked for; 0: not asked
  };
  const Case cases[] = {
      {"fits beside the kept picture", 400, false, true, 0},
      {"the holder lets its picture go", 1'000, true, true, 600},
      {"the holder keeps it", 1'000, false, false, 600},
      {"more than the whole budget", 1'001, true, false, 0},
  };
  for (const Case& c : cases) {
    PictureBudget budget(1'000);
    auto reservation = budget.reserve(600);
    ASSERT_TRUE(reservation.has_value()) << c.name;
    QImage held = PictureBudget::keep(pixels(10, 15), std::move(*reservation));  // 600 bytes
    ASSERT_EQ(budget.usedBytes(), 600) << c.name;
    qint64 wanted = 0;
    auto registration = budget.addReclaimer([&](qint64 bytes) {
      wanted = bytes;
      if (c.reclaimerFrees) held = QImage();
    });
    auto asked = budget.reserve(c.asked);
    EXPECT_EQ(asked.has_value(), c.granted) << c.name;
    EXPECT_EQ(wanted, c.wanted) << c.name;
    EXPECT_LE(budget.peakBytes(), 1'000) << c.name;
  }
}

TEST(PictureBudget, AHolderThatLeftIsNotAsked) {
  PictureBudget budget(1'000);
  QImage held = PictureBudget::keep(pixels(10, 20), *budget.reserve(800));
  int calls = 0;
  auto registration = budget.addReclaimer([&](qint64) { ++calls; });
  EXPECT_FALSE(budget.reserve(400).has_value());
  EXPECT_EQ(calls, 1);
  registration.reset();
  EXPECT_FALSE(budget.reserve(400).has_value());
  EXPECT_EQ(calls, 1);
}

// A decode under way holds working memory it gives back when it ends: one asked meanwhile waits
// for it rather than failing, and gets its bytes.
TEST(PictureBudget, AReservationWaitsForTheDecodesUnderWay) {
  PictureBudget budget(1'000);
  auto underWay = budget.reserve(900);
  ASSERT_TRUE(underWay.has_value());
  std::promise<void> asking;
  auto registration = budget.addReclaimer([&asking, once = false](qint64) mutable {
    if (!once) asking.set_value();
    once = true;
  });
  auto waiter = std::async(std::launch::async, [&] { return budget.reserve(500); });
  asking.get_future().wait();  // the other thread found no room
  std::this_thread::yield();
  QImage kept = PictureBudget::keep(pixels(10, 10), std::move(*underWay));  // keeps 400 bytes
  const std::optional<PictureBudget::Reservation> granted = waiter.get();
  ASSERT_TRUE(granted.has_value());
  EXPECT_EQ(granted->bytes(), 500);
  EXPECT_EQ(budget.usedBytes(), 900);
  EXPECT_LE(budget.peakBytes(), 1'000);
}

}  // namespace
