#pragma once

#include <QStringList>

#include <cstdint>
#include <vector>

#include "platform/graphics/TextAttributes.h"
#include "platform/ui/Label.h"

// Draws pairs of a pinyin syllable above its Chinese character, left to right with line
// wrapping, and tells the height such a sequence needs. Each column is as wide as the wider of
// the pair after a 10-point gap; the character stands 10 points below its syllable; the first
// line starts 30 points from the top and each further one the pair's height plus 10 lower.
class PinYHansLabel : public kit::Label {
public:
  // Where one pair is drawn.
  struct PairPlace {
    kit::Rect pinyin;
    kit::Rect han;
    std::int64_t row = 0;
  };

  explicit PinYHansLabel(const kit::Rect& frame = kit::Rect());
  PinYHansLabel(const kit::Rect& frame, const QStringList& pins, const QStringList& hans,
                const kit::TextAttributes& attributes);

  // Takes the pairs when both lists hold something (the counts are compared only when drawing);
  // otherwise nothing changes.
  void fillWithPinYins(const QStringList& pins, const QStringList& hans, const kit::TextAttributes& attributes);
  // The height the pairs need within the width: 0 when the counts differ or there are none.
  [[nodiscard]] static double heightForPins(const QStringList& pins, const QStringList& hans,
                                            const kit::TextAttributes& attributes, double width);
  // Where the pairs go within a drawing width (none when the counts differ or are 0).
  [[nodiscard]] std::vector<PairPlace> placesForWidth(double width) const;

  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;
  // The label's own text is not drawn.
  void paint(kit::DrawingContext&) const override {}
  [[nodiscard]] bool paintsContent() const override { return false; }

  [[nodiscard]] const QStringList& Pins() const { return pins_; }
  void setPins(const QStringList& pins) { pins_ = pins; }
  [[nodiscard]] const QStringList& hans() const { return hans_; }
  void setHans(const QStringList& hans) { hans_ = hans; }
  [[nodiscard]] const kit::TextAttributes& attDic() const { return attributes_; }
  void setAttDic(const kit::TextAttributes& attributes) { attributes_ = attributes; }
  [[nodiscard]] double ContentHeight() const { return contentHeight_; }
  void setContentHeight(double height) { contentHeight_ = height; }
  // 1 (align centres) once pairs are given.
  [[nodiscard]] int baselineAdjustment() const { return baselineAdjustment_; }
  [[nodiscard]] std::int64_t row() const { return row_; }

private:
  std::int64_t row_ = 0;
  std::int64_t col_ = 0;
  double contentHeight_ = 0;
  QStringList pins_;
  QStringList hans_;
  kit::TextAttributes attributes_;
  int baselineAdjustment_ = 0;
};
