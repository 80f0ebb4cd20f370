#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"

namespace kit {

class Button;

// The photo library's grid of thumbnails, four a row. Only the rows in view have views, and only
// they and the rows near them have thumbnails: decoded on workers a few at a time (the rows in view
// first), upright and no larger than their squares. A thumbnail whose row moves far out of view is
// let go, and nothing is decoded while the grid is out of a window, so that neither the main
// thread's work nor the memory held grows with the number of pictures. Main thread.
class AlbumGrid : public ScrollView {
public:
  using PickHandler = std::function<void(qsizetype index)>;

  static constexpr int kColumns = 4;
  static constexpr double kGap = 2;
  // Rows beyond those in view, on either side, whose thumbnails are decoded ahead and kept.
  static constexpr int kRowsAround = 3;
  // Thumbnails decoded at once: a row.
  static constexpr int kDecodesAtOnce = kColumns;

  explicit AlbumGrid(const Rect& frame);
  ~AlbumGrid() override;

  // The picture files, in the order shown. A new list lets go of everything the old one held.
  void setPictures(QStringList paths);
  [[nodiscard]] const QStringList& pictures() const { return pictures_; }
  // Told the picture's index when its square is tapped.
  void setPickHandler(PickHandler handler) { pick_ = std::move(handler); }

  // The squares of the rows in view, in the pictures' order; each one's tag is its picture's index.
  [[nodiscard]] std::vector<std::shared_ptr<Button>> thumbnailButtons() const;

  void layoutSubviews() override;
  void willMoveToWindow(View* newWindow) override;

protected:
  void contentOffsetDidChange() override;

private:
  // What the workers read: which pictures are still wanted (a decode that lost its row is skipped).
  struct Wanted;

  [[nodiscard]] double side() const;
  [[nodiscard]] Rect squareFrame(qsizetype index) const;
  // Gives views to the rows in view, lets go of what moved far away, starts decodes.
  void tile();
  void letGoOfEverything();
  [[nodiscard]] std::shared_ptr<Button> takeButton();
  void decodeMore();
  [[nodiscard]] qsizetype nextToDecode() const;
  void decoded(qsizetype index, Image thumbnail, bool skipped);
  [[nodiscard]] bool isWanted(qsizetype index) const { return index >= wantedFirst_ && index < wantedEnd_; }

  QStringList pictures_;
  PickHandler pick_;
  double laidOutWidth_ = -1;
  bool inWindow_ = false;
  // The rows in view and the pictures wanted, as picture indexes [first, end).
  qsizetype shownFirst_ = 0;
  qsizetype shownEnd_ = 0;
  qsizetype wantedFirst_ = 0;
  qsizetype wantedEnd_ = 0;
  std::map<qsizetype, std::shared_ptr<Button>> buttons_;
  std::vector<std::shared_ptr<Button>> spare_;
  std::map<qsizetype, Image> thumbnails_;
  // Decoded without a picture (not a picture, or no room): not tried again while still wanted.
  std::set<qsizetype> failed_;
  std::set<qsizetype> decoding_;
  std::shared_ptr<Wanted> wanted_;
};

}  // namespace kit
