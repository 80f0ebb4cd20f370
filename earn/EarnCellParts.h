#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// Small builders the earning rows share: labels in the app's colours and the task icons.
namespace EarnCellParts {

inline kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

inline std::shared_ptr<kit::Label> label(double size, const char* color, bool bold = false,
                                         kit::TextAlignment alignment = kit::TextAlignment::Left) {
  auto made = std::make_shared<kit::Label>();
  made->setFont(bold ? kit::Font::boldSystemFont(size) : kit::Font::systemFont(size));
  made->setTextColor(hex(color));
  made->setTextAlignment(alignment);
  return made;
}

// The task's icon into the view with the "placeHoldSqure" placeholder meanwhile and after a
// failed load; without an address the view keeps what it shows.
inline void loadIcon(const std::shared_ptr<kit::ImageView>& view, const std::optional<QString>& address) {
  if (!address) return;
  kit::ImageLoader::shared().setImage(view, *address, QStringLiteral("placeHoldSqure"));
}

}  // namespace EarnCellParts
