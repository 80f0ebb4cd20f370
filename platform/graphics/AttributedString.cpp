/*
 * Keeps the text and a vector of runs in ascending order. Every edit builds a new run vector and
 * passes it through normalize, which drops empty runs and merges touching runs with equal
 * attributes. edit splits the runs that straddle the range edges and applies a change function to
 * the covered pieces; setAttributes and addAttributes differ only in that function.
 * replaceCharacters is built from substring and append, so all its range cutting goes through
 * clamp.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>

namespace kit {

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes) : text_(text) {
  // Empty text gets no run, so an empty string has an empty run list.
  if (!text_.isEmpty()) runs_.push_back({{0, length()}, attributes});
}

AttributedString::Range AttributedString::clamp(Range r) const {
  const int start = std::clamp(r.location, 0, length());
  // Computed in long long so that a location plus a huge length cannot overflow int; a negative
  // length counts as 0. For length 5, {3, 10} gives {3, 2} and {-2, 4} gives {0, 2}.
  const long long end =
      std::clamp<long long>(static_cast<long long>(r.location) + std::max(0, r.length), start, length());
  return {start, int(end - start)};
}

TextAttributes AttributedString::attributesAt(int index, Range* effectiveRange) const {
  if (index < 0 || index >= length()) {
    if (effectiveRange) *effectiveRange = {};
    return {};
  }
  for (const Run& run : runs_) {
    // The first run containing the index wins, found by a linear scan.
    if (index >= run.range.location && index < run.range.location + run.range.length) {
      if (effectiveRange) *effectiveRange = run.range;
      return run.attributes;
    }
  }
  if (effectiveRange) *effectiveRange = {};
  return {};
}

void AttributedString::edit(Range range, const std::function<TextAttributes(const TextAttributes&)>& change) {
  range = clamp(range);
  if (range.length == 0) return;
  const int start = range.location;
  const int end = range.location + range.length;
  std::vector<Run> out;
  out.reserve(runs_.size() + 2);
  for (const Run& run : runs_) {
    const int rs = run.range.location;
    const int re = rs + run.range.length;
    // Runs wholly outside the range are copied unchanged.
    if (re <= start || rs >= end) {
      out.push_back(run);
      continue;
    }
    // The parts of a straddling run before and after the range keep the old attributes. For
    // example, a run {0,10} edited at {3,4} becomes {0,3}, then {3,4} changed, then {7,3}.
    if (rs < start) out.push_back({{rs, start - rs}, run.attributes});
    const int is = std::max(rs, start);
    const int ie = std::min(re, end);
    out.push_back({{is, ie - is}, change(run.attributes)});
    if (re > end) out.push_back({{end, re - end}, run.attributes});
  }
  runs_ = std::move(out);
  normalize();
}

void AttributedString::setAttributes(const TextAttributes& attributes, Range range) {
  edit(range, [&](const TextAttributes&) { return attributes; });
}

void AttributedString::addAttributes(const TextAttributes& attributes, Range range) {
  edit(range, [&](const TextAttributes& old) { return old.mergedWith(attributes); });
}

void AttributedString::append(const AttributedString& other) {
  const int offset = length();
  text_ += other.text_;
  for (Run run : other.runs_) {
    run.range.location += offset;
    runs_.push_back(run);
  }
  normalize();
}

void AttributedString::append(const QString& text, const TextAttributes& attributes) {
  append(AttributedString(text, attributes));
}

void AttributedString::replaceCharacters(Range range, const QString& text) {
  range = clamp(range);
  // The new text takes the attributes of the character it replaces (or the one before it).
  const int probe = range.length > 0 ? range.location : range.location - 1;
  // max keeps an insert at index 0 probing index 0. On an empty string, attributesAt gives the
  // empty attributes.
  const TextAttributes attrs = attributesAt(std::max(0, probe));
  AttributedString head = substring({0, range.location});
  // substring clamps the length, so passing length() reaches the end whatever the start.
  const AttributedString tail = substring({range.location + range.length, length()});
  head.append(text, attrs);
  head.append(tail);
  *this = std::move(head);
}

AttributedString AttributedString::substring(Range range) const {
  range = clamp(range);
  AttributedString out;
  out.text_ = text_.mid(range.location, range.length);
  const int end = range.location + range.length;
  for (const Run& run : runs_) {
    const int rs = std::max(run.range.location, range.location);
    const int re = std::min(run.range.location + run.range.length, end);
    // Shifts each run so the new string starts at 0.
    if (re > rs) out.runs_.push_back({{rs - range.location, re - rs}, run.attributes});
  }
  out.normalize();
  return out;
}

void AttributedString::normalize() {
  std::vector<Run> out;
  out.reserve(runs_.size());
  for (const Run& run : runs_) {
    if (run.range.length <= 0) continue;
    if (!out.empty() && out.back().attributes == run.attributes &&
        out.back().range.location + out.back().range.length == run.range.location) {
      // Touching runs with equal attributes merge, e.g. {0,3} and {3,2} become {0,5}.
      out.back().range.length += run.range.length;
    } else {
      out.push_back(run);
    }
  }
  runs_ = std::move(out);
}

bool operator==(const AttributedString& a, const AttributedString& b) {
  // Compares run by run, which relies on both sides being normalized so that equal content has
  // equal runs.
  if (a.text_ != b.text_ || a.runs_.size() != b.runs_.size()) return false;
  for (size_t i = 0; i < a.runs_.size(); ++i) {
    if (!(a.runs_[i].range == b.runs_[i].range) || !(a.runs_[i].attributes == b.runs_[i].attributes)) return false;
  }
  return true;
}

}  // namespace kit
