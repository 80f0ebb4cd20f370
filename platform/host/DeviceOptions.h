#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "platform/graphics/Geometry.h"

namespace kit {

// The device screen a host shows, from the command line: "--device WxH" (or "--device=WxH")
// in points and "--scale N" (pixels per point); 375 x 667 at scale 2 unless given.
struct DeviceOptions {
  Size size{375, 667};
  double scale = 2;

  // None, with the reason in `error`, for a malformed or unusable value. Other arguments are
  // left for the caller.
  static std::optional<DeviceOptions> parse(const QStringList& arguments, QString* error = nullptr);
  // Makes the options the main screen's (before any view is built).
  void apply() const;
};

}  // namespace kit
