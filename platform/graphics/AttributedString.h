#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "platform/graphics/TextAttributes.h"

namespace kit {

// Text with runs of attributes (font, colour, paragraph style ...). Ranges are in UTF-16 units,
// like the platform's string lengths. Runs always cover the whole text; neighbouring runs with
// equal attributes are merged.
class AttributedString {
public:
  struct Range {
    int location = 0;
    int length = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  struct Run {
    Range range;
    TextAttributes attributes;
  };

  AttributedString() = default;
  explicit AttributedString(const QString& text, const TextAttributes& attributes = {});

  [[nodiscard]] const QString& string() const { return text_; }
  [[nodiscard]] int length() const { return int(text_.size()); }
  [[nodiscard]] bool isEmpty() const { return text_.isEmpty(); }
  [[nodiscard]] const std::vector<Run>& runs() const { return runs_; }

  // The attributes at an index and the run around it; an index outside the text gives the
  // empty attributes and an empty range.
  [[nodiscard]] TextAttributes attributesAt(int index, Range* effectiveRange = nullptr) const;

  // Edits. A range outside the text is cut to the text; an empty range changes nothing.
  void setAttributes(const TextAttributes& attributes, Range range);
  void addAttributes(const TextAttributes& attributes, Range range);
  void append(const AttributedString& other);
  void append(const QString& text, const TextAttributes& attributes = {});
  void replaceCharacters(Range range, const QString& text);
  [[nodiscard]] AttributedString substring(Range range) const;

  friend bool operator==(const AttributedString& a, const AttributedString& b);

private:
  Range clamp(Range r) const;
  void edit(Range range, const std::function<TextAttributes(const TextAttributes&)>& change);
  void normalize();

  QString text_;
  std::vector<Run> runs_;
};

}  // namespace kit
