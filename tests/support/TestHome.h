#pragma once

#include <QString>
#include <QTemporaryDir>

namespace flowtest {

// A fresh, private app home for one test: set on construction, the previous one restored after.
class TestHome {
public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  [[nodiscard]] QString path() const { return dir_.path(); }

private:
  QTemporaryDir dir_;
  QByteArray previous_;
};

// Path of a file under tests/fixtures.
QString fixturePath(const QString& relative);

}  // namespace flowtest
