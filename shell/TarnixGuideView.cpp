#include "shell/TarnixGuideView.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"

TarnixGuideView::TarnixGuideView() : kit::ScrollView(kit::Screen::main().bounds()) {}

std::shared_ptr<TarnixGuideView> TarnixGuideView::make() {
  auto guide = std::make_shared<TarnixGuideView>();
  guide->build();
  return guide;
}

void TarnixGuideView::build() {
  if (!pages_.empty()) return;
  const kit::Size screen = kit::Screen::main().size();
  setFrame(kit::Rect(0, 0, screen.width, screen.height));
  setContentSize(kit::Size(kPageCount * screen.width, screen.height));
  for (int i = 1; i <= kPageCount; ++i) {
    auto picture = std::make_shared<kit::ImageView>(kit::Rect((i - 1) * screen.width, 0, screen.width, screen.height));
    picture->setImage(kit::Image::named(QStringLiteral("launch_%1.jpg").arg(i)));
    addSubview(picture);
    pages_.push_back(picture);
  }
  setPagingEnabled(true);
  setShowsHorizontalScrollIndicator(false);
  setBounces(false);

  // Only the last page takes touches: a tap there ends the guide.
  const std::shared_ptr<kit::ImageView> last = page(kPageCount - 1);
  last->setUserInteractionEnabled(true);
  std::weak_ptr<TarnixGuideView> weakSelf = std::dynamic_pointer_cast<TarnixGuideView>(sharedView());
  auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer& recognizer) {
    if (recognizer.state() != kit::GestureRecognizer::Recognized) return;
    if (auto self = weakSelf.lock()) self->finishGuide();
  });
  last->addGestureRecognizer(tap);
}

void TarnixGuideView::finishGuide() {
  std::shared_ptr<kit::View> self = sharedView();
  // Weak: the fade lives on the guide's own layer, so holding the guide there would keep a guide
  // taken away meanwhile until the fade's end, and for ever when that end never runs.
  kit::ViewAnimation::animate(
      kFadeSeconds, [&] { self->setAlpha(0.01); },
      [weak = std::weak_ptr<kit::View>(self)](bool) {
        if (const auto guide = weak.lock()) guide->removeFromSuperview();
      });
}

std::shared_ptr<kit::ImageView> TarnixGuideView::page(int index) const {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<size_t>(index)];
}
