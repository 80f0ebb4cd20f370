/*
 * Keeps a scrolling grid where only the rows in view own buttons and only a window of nearby rows
 * holds thumbnails. Layout and scrolling both end in tile. tile works out the shown and wanted
 * index ranges, moves buttons to and from a spare pool, drops far thumbnails and calls decodeMore.
 * decodeMore keeps at most kDecodesAtOnce decodes on the global queue. Each decode posts its
 * result to the main queue, where decoded stores it and starts the next one. A shared Wanted
 * record, read atomically by the workers, lets a decode skip work for a replaced list or a row
 * that moved away.
 */
#include "platform/services/AlbumGrid.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"

namespace kit {

struct AlbumGrid::Wanted {
  std::atomic<unsigned long long> list{0};
  std::atomic<qsizetype> first{0};
  std::atomic<qsizetype> end{0};

  // A job counts only if it belongs to the current list number and its index is still inside
  // [first, end).
  [[nodiscard]] bool wants(unsigned long long job, qsizetype index) const {
    return job == list.load() && index >= first.load() && index < end.load();
  }
};

AlbumGrid::AlbumGrid(const Rect& frame) : ScrollView(frame), wanted_(std::make_shared<Wanted>()) {
  setBackgroundColor(Color::whiteColor());
}

AlbumGrid::~AlbumGrid() = default;

void AlbumGrid::setPictures(QStringList paths) {
  pictures_ = std::move(paths);
  // Bumping the list number makes queued decodes for the old list skip their work, and their
  // results are dropped on return.
  ++wanted_->list;
  letGoOfEverything();
  // Decodes in flight are forgotten here; their results no longer match the list number and are
  // ignored.
  decoding_.clear();
  // Forces layoutSubviews to recompute the content size even when the width has not changed.
  laidOutWidth_ = -1;
  setNeedsLayout();
  layoutIfNeeded();
}

std::vector<std::shared_ptr<Button>> AlbumGrid::thumbnailButtons() const {
  std::vector<std::shared_ptr<Button>> shown;
  shown.reserve(buttons_.size());
  for (const auto& [index, button] : buttons_) shown.push_back(button);
  return shown;
}

// Four squares and five gaps fill the width: at 322 wide, (322 − 10) / 4 = 78. The result is never
// below 1.
double AlbumGrid::side() const { return std::max(1.0, (bounds().width() - kGap * (kColumns + 1)) / kColumns); }

Rect AlbumGrid::squareFrame(qsizetype index) const {
  const double pitch = side() + kGap;
  // Squares run row by row. With side 78 (pitch 80), index 5 is in column 1, row 1, at (82, 82).
  return {kGap + double(index % kColumns) * pitch, kGap + double(index / kColumns) * pitch, side(), side()};
}

void AlbumGrid::layoutSubviews() {
  ScrollView::layoutSubviews();
  // Content size and button frames depend only on the width, so they are redone only when it
  // changes; tile runs every time.
  if (bounds().width() != laidOutWidth_) {
    laidOutWidth_ = bounds().width();
    // Rows are rounded up: 9 pictures make 3 rows.
    const qsizetype rows = (pictures_.size() + kColumns - 1) / kColumns;
    setContentSize(Size(bounds().width(), kGap + double(rows) * (side() + kGap)));
    for (const auto& [index, button] : buttons_) button->setFrame(squareFrame(index));
  }
  tile();
}

void AlbumGrid::contentOffsetDidChange() {
  ScrollView::contentOffsetDidChange();
  tile();
}

void AlbumGrid::willMoveToWindow(View* newWindow) {
  ScrollView::willMoveToWindow(newWindow);
  inWindow_ = newWindow != nullptr;
  if (inWindow_) {
    setNeedsLayout();
  } else {
    // Out of a window, buttons go to the spare pool and thumbnails are dropped. Entering a window
    // again sets up a layout, which tiles and decodes anew.
    letGoOfEverything();
  }
}

void AlbumGrid::letGoOfEverything() {
  for (auto& [index, button] : buttons_) {
    button->setHidden(true);
    // The image is cleared so a reused button never shows its old index's picture.
    button->setBackgroundImage(Image());
    spare_.push_back(button);
  }
  buttons_.clear();
  thumbnails_.clear();
  failed_.clear();
  shownFirst_ = shownEnd_ = wantedFirst_ = wantedEnd_ = 0;
  // An empty shared range makes queued decodes skip their work.
  wanted_->first = 0;
  wanted_->end = 0;
}

std::shared_ptr<Button> AlbumGrid::takeButton() {
  if (!spare_.empty()) {
    auto button = spare_.back();
    spare_.pop_back();
    button->setHidden(false);
    return button;
  }
  auto button = Button::make(Button::Type::Custom);
  // An empty square until its thumbnail comes (or for a file without one).
  button->setBackgroundColor(Color::fromWhite(0.92));
  // Weak references keep the button's action from holding the grid or the button alive.
  std::weak_ptr<AlbumGrid> weakSelf = std::static_pointer_cast<AlbumGrid>(sharedView());
  std::weak_ptr<Button> weakButton = button;
  button->addTarget(TouchUpInside, [weakSelf, weakButton](Control&) {
    auto self = weakSelf.lock();
    auto tapped = weakButton.lock();
    if (!self || !tapped) return;
    const PickHandler pick = self->pick_;  // a copy: the handler may replace itself
    if (pick) pick(tapped->tag());
  });
  addSubview(button);
  return button;
}

void AlbumGrid::tile() {
  // With nothing to show, everything held is released instead of tiled.
  if (!inWindow_ || pictures_.isEmpty() || bounds().width() <= 0) {
    if (!buttons_.empty() || !thumbnails_.empty()) letGoOfEverything();
    return;
  }
  const double pitch = side() + kGap;
  const qsizetype rows = (pictures_.size() + kColumns - 1) / kColumns;
  const Rect shown = bounds();
  // The bounds' vertical range is taken as the part in view. With pitch 80 and y 250, the first
  // row is floor(248 / 80) = 3. Clamping keeps both rows inside the rows that exist.
  const qsizetype firstRow = std::clamp<qsizetype>(qsizetype(std::floor((shown.y() - kGap) / pitch)), 0, rows - 1);
  const qsizetype lastRow =
      std::clamp<qsizetype>(qsizetype(std::floor((shown.maxY() - kGap) / pitch)), firstRow, rows - 1);
  shownFirst_ = firstRow * kColumns;
  shownEnd_ = std::min(pictures_.size(), (lastRow + 1) * kColumns);
  // The wanted range adds kRowsAround rows on each side. Rows 3–6 in view give indexes [0, 40),
  // cut at the list's size.
  wantedFirst_ = std::max<qsizetype>(0, firstRow - kRowsAround) * kColumns;
  wantedEnd_ = std::min(pictures_.size(), (lastRow + 1 + kRowsAround) * kColumns);
  wanted_->first = wantedFirst_;
  wanted_->end = wantedEnd_;

  // Views: the rows that left give theirs to the rows that came.
  for (auto it = buttons_.begin(); it != buttons_.end();) {
    if (it->first >= shownFirst_ && it->first < shownEnd_) {
      ++it;
      continue;
    }
    it->second->setHidden(true);
    it->second->setBackgroundImage(Image());
    spare_.push_back(it->second);
    it = buttons_.erase(it);
  }
  for (qsizetype index = shownFirst_; index < shownEnd_; ++index) {
    if (buttons_.count(index)) continue;
    auto button = takeButton();
    button->setTag(long(index));
    button->setFrame(squareFrame(index));
    const auto thumbnail = thumbnails_.find(index);
    // A reused button gets the thumbnail already held for its new index, or none.
    button->setBackgroundImage(thumbnail == thumbnails_.end() ? Image() : thumbnail->second);
    buttons_[index] = button;
  }
  // Thumbnails: those of rows far away go.
  const auto far = [this](qsizetype index) { return !isWanted(index); };
  // Failures outside the range are forgotten too, so such a picture is tried again when it comes
  // back near view.
  std::erase_if(thumbnails_, [&](const auto& entry) { return far(entry.first); });
  std::erase_if(failed_, far);
  decodeMore();
}

qsizetype AlbumGrid::nextToDecode() const {
  const auto needed = [this](qsizetype index) {
    return !thumbnails_.count(index) && !failed_.count(index) && !decoding_.count(index);
  };
  // The rows in view first, then those below (where a scroll mostly goes), then those above.
  for (qsizetype index = shownFirst_; index < shownEnd_; ++index) {
    if (needed(index)) return index;
  }
  for (qsizetype index = shownEnd_; index < wantedEnd_; ++index) {
    if (needed(index)) return index;
  }
  // Walks upward from just above the view, nearest rows first.
  for (qsizetype index = shownFirst_ - 1; index >= wantedFirst_; --index) {
    if (needed(index)) return index;
  }
  return -1;
}

void AlbumGrid::decodeMore() {
  // No bigger than its square on the screen.
  DecodeLimits limits;
  // Decodes at the square's size in device pixels: side 78 at scale 2 gives at most 156×156.
  const int pixels = std::max(1, int(std::ceil(side() * Screen::main().scale())));
  limits.mostPixels = QSize(pixels, pixels);
  limits.upright = true;
  // Keeps up to kDecodesAtOnce in flight; each finished decode calls back here to start the next.
  while (int(decoding_.size()) < kDecodesAtOnce) {
    const qsizetype index = nextToDecode();
    if (index < 0) return;
    decoding_.insert(index);
    // Captured for each job, so the worker and the trip back can tell whether the list has since
    // changed.
    const unsigned long long list = wanted_->list;
    std::weak_ptr<AlbumGrid> weakSelf = std::static_pointer_cast<AlbumGrid>(sharedView());
    globalQueue().async([wanted = wanted_, weakSelf, list, index, path = pictures_[index], limits] {
      // A row scrolled far away before its turn came: nothing to decode.
      const bool skipped = !wanted->wants(list, index);
      Image thumbnail;
      if (!skipped) {
        const DecodedImage decoded = Image::decodeFile(path, limits);
        thumbnail = decoded.image;
        if (thumbnail.isNull()) log(QStringLiteral("album: no thumbnail for %1").arg(QFileInfo(path).fileName()));
      }
      mainQueue().async([weakSelf, wanted, list, index, thumbnail = std::move(thumbnail), skipped]() mutable {
        auto self = weakSelf.lock();
        // Results for a replaced list, or for a grid that is gone, are dropped without touching
        // decoding_.
        if (self && list == wanted->list.load()) self->decoded(index, std::move(thumbnail), skipped);
      });
    });
  }
}

void AlbumGrid::decoded(qsizetype index, Image thumbnail, bool skipped) {
  decoding_.erase(index);
  // A skipped or unwanted result records nothing, so nextToDecode can pick that index again if it
  // is wanted later.
  if (!skipped && isWanted(index)) {
    if (thumbnail.isNull()) {
      failed_.insert(index);
    } else {
      const auto button = buttons_.find(index);
      // A button exists only while the row is in view; otherwise the thumbnail is kept for when
      // the row scrolls in.
      if (button != buttons_.end()) button->second->setBackgroundImage(thumbnail);
      thumbnails_[index] = std::move(thumbnail);
    }
  }
  decodeMore();
}

}  // namespace kit
