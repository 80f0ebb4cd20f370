#pragma once

// The steps of a table of key cases, as a user at a computer's keyboard takes them.

#include <QString>

#include <gtest/gtest.h>

#include "platform/graphics/Pasteboard.h"
#include "platform/host/Driver.h"

namespace flowtest {

// Text typed when the step starts with "type:", the text after "paste:" put on the clipboard and
// pasted with Ctrl+V, else a key by its portable name ("Shift+Left").
inline void pressStep(kit::testing::Driver& driver, const QString& step) {
  if (step.startsWith(QStringLiteral("type:"))) {
    EXPECT_TRUE(driver.type(step.mid(5))) << step.toStdString();
  } else if (step.startsWith(QStringLiteral("paste:"))) {
    kit::Pasteboard::generalPasteboard().setString(step.mid(6));
    EXPECT_TRUE(driver.pressKey(QStringLiteral("Ctrl+V"))) << step.toStdString();
  } else {
    EXPECT_TRUE(driver.pressKey(step)) << step.toStdString();
  }
}

}  // namespace flowtest
