// The rolling number: the value's digits padded to the minimum length, one equal column each,
// the wheels rolling to their digits over the animation; no digits before a value.
#include <cstring>
#include <gtest/gtest.h>

#include "platform/host/Driver.h"
#include "platform/ui/ViewController.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/RollingNumberLabel.h"

namespace {

// Uses the virtual-clock base, so the roll in the last test moves only when the driver advances
// time.
class Rolling : public flowtest::VirtualClockTest {};

TEST_F(Rolling, DigitsArePaddedAndShareTheWidth) {
  const struct {
    qint64 value;
    int minLength;
    const char* text;
  } cases[] = {{7, 2, "07"}, {0, 2, "00"}, {123, 2, "123"}, {5, 1, "5"}, {-4, 2, "00"}, {42, 4, "0042"}};
  for (const auto& c : cases) {
    RollingNumberLabel label(kit::Rect(0, 0, 84, 60));
    label.setMinLength(c.minLength);
    label.setValue(c.value);
    EXPECT_EQ(label.text(), QString::fromLatin1(c.text)) << c.value;
    // One column per shown digit, so 42 at minimum 4 gives four columns and 123 at minimum 2 gives
    // three.
    EXPECT_EQ(label.columnCount(), long(std::strlen(c.text))) << c.value;
  }
}

TEST_F(Rolling, WithoutAValueThereAreNoDigits) {
  RollingNumberLabel label(kit::Rect(0, 0, 84, 60));
  label.setMinLength(2);
  // Setting only the minimum length builds nothing. The columns and text appear once a value is
  // set, even a value of 0.
  EXPECT_EQ(label.columnCount(), 0);
  EXPECT_TRUE(label.text().isEmpty());
  EXPECT_TRUE(label.subviews().empty());
  label.setValue(0);
  EXPECT_EQ(label.text(), QStringLiteral("00"));
  EXPECT_EQ(label.columnCount(), 2);
}

TEST_F(Rolling, TheWheelsRollToTheirDigits) {
  kit::testing::Driver driver(kit::Size(320, 568), 2);
  auto screen = std::make_shared<kit::ViewController>();
  driver.setRootViewController(screen);
  auto label = std::make_shared<RollingNumberLabel>(kit::Rect(20, 100, 85, 60));
  screen->view()->addSubview(label);
  label->setMinLength(2);
  label->setValue(29);
  // shownDigits reads what the wheels show, not the value. Before startAnimation they still rest
  // on zeros.
  EXPECT_EQ(label->shownDigits(), QStringLiteral("00"));
  label->startAnimation();
  driver.advance(0.5);
  EXPECT_TRUE(driver.isVisible(*label));
  // After 1.1 s in all, the wheels have stopped on 29. The roll from 29 to 30 also ends within 1.1
  // s.
  driver.advance(0.6);
  EXPECT_EQ(label->shownDigits(), QStringLiteral("29"));
  label->setValue(30);
  label->startAnimation();
  driver.advance(1.1);
  EXPECT_EQ(label->shownDigits(), QStringLiteral("30"));
}

}  // namespace
