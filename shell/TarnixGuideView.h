#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace kit {
class ImageView;
}

// The first-run guide: four full-screen pictures ("launch_1.jpg" to "launch_4.jpg") paged
// sideways over the whole window; a tap on the last one fades the guide out and removes it.
// Start-up decides when to show it. Made with std::make_shared, then build() once.
class TarnixGuideView : public kit::ScrollView {
public:
  static constexpr int kPageCount = 4;
  static constexpr double kFadeSeconds = 0.66;

  TarnixGuideView();
  // The guide over the main screen's bounds, built.
  static std::shared_ptr<TarnixGuideView> make();

  // Adds the pages; the last one takes the tap that finishes the guide.
  void build();
  // Fades to alpha 0.01 over 0.66 s, then leaves its superview.
  void finishGuide();

  // Page 0 to 3 (none before build()).
  [[nodiscard]] std::shared_ptr<kit::ImageView> page(int index) const;

private:
  std::vector<std::shared_ptr<kit::ImageView>> pages_;
};
