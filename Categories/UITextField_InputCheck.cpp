/*
 * Tags text fields with an input type kept in a side table, configures fields by that type, and
 * checks or cleans their text. settingWithType stores the type and sets secure entry or the phone
 * keypad. It also installs a change block that, for mobile fields, sends every edit through
 * mobileTF_changeCharactersInRangeWithReplacementString. That function rewrites the text as digit
 * groups of 3 and then 4, and posts the text-change notification itself. The checks treat empty
 * text as failing before they call the regex helpers.
 */
#include "Categories/UITextField_InputCheck.h"

#include <unordered_map>

#include "core/util/CommonHelper.h"
#include "core/util/RegExHelper.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldBlocks.h"

namespace UITextField_InputCheck {

namespace {

// The owner is weak so the table does not keep fields alive; an expired owner marks an entry as
// stale.
struct Kept {
  std::weak_ptr<const kit::View> owner;
  QString type;
};

// The type lives with its field; entries of fields that have gone are dropped on each use.
std::unordered_map<const kit::TextField*, Kept>& types() {
  static std::unordered_map<const kit::TextField*, Kept> table;
  // Pruning runs on every access, so a field allocated at a freed field's address never finds the
  // old type.
  for (auto it = table.begin(); it != table.end();) it = it->second.owner.expired() ? table.erase(it) : std::next(it);
  return table;
}

constexpr QChar kBackspace(0x0008);

// Only digits and backspace are allowed; spaces are stripped before this check runs.
bool isAllowed(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == kBackspace; }

// Only spaces and tabs are trimmed; newlines and other white space stay.
QString trimSpacesAndTabs(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.mid(start, end - start);
}

// With the field as object, as the field itself posts it.
void postDidChange(kit::TextField& field) {
  kit::NotificationCenter::defaultCenter().post(kit::TextFieldTextDidChangeNotification,
                                                std::static_pointer_cast<kit::TextField>(field.sharedView()));
}

}  // namespace

void setTextFiledType(const kit::TextField& field, const QString& type) {
  // Any earlier type for the field is overwritten.
  types()[&field] = Kept{std::static_pointer_cast<const kit::View>(field.sharedView()), type};
}

QString textFiledType(const kit::TextField& field) {
  auto& table = types();
  const auto found = table.find(&field);
  return found == table.end() ? QString() : found->second.type;
}

void settingWithType(const std::shared_ptr<kit::TextField>& field, const QString& type) {
  if (!field) return;
  setTextFiledType(*field, type);
  // Password types turn secure entry on and every other type turns it off. Only the mobile type
  // changes the keyboard and clear button; other types keep the field's earlier settings.
  if (type == kPwd || type == kConfirmPwd) {
    field->setSecureTextEntry(true);
  } else {
    field->setSecureTextEntry(false);
    if (type == kMobile) {
      field->setKeyboardType(kit::KeyboardType::PhonePad);
      field->setClearButtonMode(kit::TextField::ViewMode::WhileEditing);
    }
  }
  // The block is captured weakly because it is stored with the field. Once the field is gone,
  // edits go through unchanged.
  std::weak_ptr<kit::TextField> weak = field;
  kit::textfieldblocks::setShouldChangeCharactersInRangeBlock(
      field, [weak](kit::TextField&, kit::TextRange range, const QString& replacement) {
        auto self = weak.lock();
        if (!self) return true;
        // The type is read again on each edit, so a later setTextFiledType changes the behaviour
        // without reinstalling the block.
        if (textFiledType(*self) == kMobile) {
          // The grouping applies (or refuses) the edit itself.
          mobileTF_changeCharactersInRangeWithReplacementString(*self, range, replacement);
          return false;
        }
        return true;
      });
}

QString trimString(const kit::TextField& field) { return trimSpacesAndTabs(field.text()); }

QString clearStringWithWhiteSpace(const kit::TextField& field) {
  return clearStringWithFormats(field, {QStringLiteral(" ")});
}

bool isEmpty(const kit::TextField& field) { return CommonHelper::stringIsEmpty(field.text()); }

bool isMobile(const kit::TextField& field) {
  if (isEmpty(field)) return false;
  QString text = field.text();
  if (textFiledType(field) == kMobile) text.remove(QLatin1Char(' '));
  return RegExHelper::isMatchPhone(text);
}

bool isPwd(const kit::TextField& field) { return !isEmpty(field) && checkPwd(field.text()); }

bool is_Number(const kit::TextField& field) { return !isEmpty(field) && RegExHelper::isMatch_num_Code(field.text()); }

bool is_Pos_Number(const kit::TextField& field) {
  return !isEmpty(field) && RegExHelper::isMatchAct_num_Code(field.text());
}

bool is_charactor_Number(const kit::TextField& field) {
  return !isEmpty(field) && RegExHelper::isMatchNormalCharacter(field.text());
}

bool checkPwd(const QString& text) {
  // The length is counted after CommonHelper::trimString, and 6 to 20 are both accepted.
  const auto length = CommonHelper::trimString(text).size();
  return length >= 6 && length <= 20;
}

QString clearStringWithFormats(const kit::TextField& field, const QStringList& formats) {
  // Empty text gives an empty string. Otherwise spaces and tabs are trimmed from the ends, then
  // each non-empty format is removed case-sensitively. Example: "138 0013 8000" with {" "} gives
  // "13800138000".
  if (isEmpty(field)) return QString();
  QString text = trimString(field);
  for (const auto& format : formats) {
    if (!format.isEmpty()) text.remove(format, Qt::CaseSensitive);
  }
  return text;
}

bool mobileTF_changeCharactersInRangeWithReplacementString(kit::TextField& field, kit::TextRange range,
                                                           const QString& replacement) {
  QString cleaned = replacement;
  cleaned.remove(QLatin1Char(' '));
  for (const QChar c : cleaned) {
    // One disallowed character refuses the whole edit, but the change is still posted.
    if (!isAllowed(c)) {
      postDidChange(field);
      return false;
    }
  }
  QString candidate = field.text();
  // The range is clamped to the text, so a location past the end appends and a negative one starts
  // at 0.
  const int location = std::clamp(range.location, 0, int(candidate.size()));
  const int length = std::clamp(range.length, 0, int(candidate.size()) - location);
  candidate.replace(location, length, cleaned);
  // Old grouping spaces are removed so only digits get regrouped; deleting just a space therefore
  // gives back the same grouping.
  candidate.remove(QLatin1Char(' '));

  QString grouped;
  qsizetype taken = 0;
  qsizetype groupSize = 3;
  // Example: "13800138000" builds "138 0013 8000 ". A space follows each full group only.
  while (taken < candidate.size()) {
    const QString group = candidate.mid(taken, groupSize);
    grouped += group;
    if (group.size() == groupSize) grouped += QLatin1Char(' ');
    taken += group.size();
    groupSize = 4;
  }
  qsizetype start = 0;
  qsizetype end = grouped.size();
  while (start < end && !isAllowed(grouped[start])) ++start;
  while (end > start && !isAllowed(grouped[end - 1])) --end;
  grouped = grouped.mid(start, end - start);

  // Under 14 characters (at most 11 digits) the field text is replaced here. At 14 or more the
  // text is left as it was; the installed block returns false either way, so the field does not
  // apply the raw edit.
  if (grouped.size() < 14) {
    field.setText(grouped);
    postDidChange(field);
    return false;
  }
  postDidChange(field);
  return true;
}

}  // namespace UITextField_InputCheck
