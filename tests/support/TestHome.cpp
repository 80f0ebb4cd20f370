/*
 * Points FLOWAPP_HOME at a temporary folder for one object's life, then restores the earlier
 * value, and resolves fixture paths under the source tree.
 */
#include "tests/support/TestHome.h"

#include <QDir>

namespace flowtest {

TestHome::TestHome() : previous_(qgetenv("FLOWAPP_HOME")) { qputenv("FLOWAPP_HOME", dir_.path().toUtf8()); }

TestHome::~TestHome() {
  // An empty earlier value counts as unset, so a variable that was set but empty ends up removed.
  if (previous_.isEmpty()) {
    qunsetenv("FLOWAPP_HOME");
  } else {
    qputenv("FLOWAPP_HOME", previous_);
  }
}

QString fixturePath(const QString& relative) {
  return QDir(QStringLiteral(FLOW_SOURCE_DIR "/tests/fixtures")).filePath(relative);
}

}  // namespace flowtest
