#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace kit {

// What happened to a control (the platform's bits).
enum ControlEvent : unsigned {
  TouchDown = 1u << 0,
  TouchDownRepeat = 1u << 1,
  TouchDragInside = 1u << 2,
  TouchDragOutside = 1u << 3,
  TouchDragEnter = 1u << 4,
  TouchDragExit = 1u << 5,
  TouchUpInside = 1u << 6,
  TouchUpOutside = 1u << 7,
  TouchCancel = 1u << 8,
  ValueChanged = 1u << 12,
  PrimaryActionTriggered = 1u << 13,
  EditingDidBegin = 1u << 16,
  EditingChanged = 1u << 17,
  EditingDidEnd = 1u << 18,
  EditingDidEndOnExit = 1u << 19,
  AllTouchEvents = 0x00000FFFu,
  AllEditingEvents = 0x000F0000u,
  AllEvents = 0xFFFFFFFFu,
};

// The state of a control (the platform's bits; Normal is none of them).
enum ControlState : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into events (touch down, up inside or outside, value changed ...)
// and calls the handlers registered for them. It is highlighted while a touch is down on it,
// and takes part in no touches while disabled (they pass to the next responder). A touch
// counts as inside up to 70 points beyond the bounds, as on the platform.
class Control : public View {
public:
  using Action = std::function<void(Control& sender)>;
  using ActionToken = std::uint64_t;

  explicit Control(const Rect& frame = Rect());

  // --- State ---
  [[nodiscard]] bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  [[nodiscard]] bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  [[nodiscard]] bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // Highlighted, Disabled and Selected bits.
  [[nodiscard]] unsigned state() const;
  [[nodiscard]] bool isTracking() const { return tracking_; }
  [[nodiscard]] bool isTouchInside() const { return touchInside_; }
  [[nodiscard]] ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a);
  [[nodiscard]] ContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a);

  // --- Target-action ---
  // Calls the action whenever one of the events happens; the token removes it again.
  ActionToken addTarget(unsigned events, Action action);
  void removeTarget(ActionToken token);
  // Removes every action registered for any of the events.
  void removeTargets(unsigned events);
  // Calls the actions of the events, in the order they were added.
  void sendActionsForControlEvents(unsigned events);
  [[nodiscard]] unsigned allControlEvents() const;
  [[nodiscard]] size_t actionCount(unsigned events) const;

  // --- Touches ---
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
  // Tracking hooks for subclasses: returning false from begin or continue ends the tracking.
  virtual bool beginTracking(const Touch& touch, const Event& event) { return true; }
  virtual bool continueTracking(const Touch& touch, const Event& event) { return true; }
  virtual void endTracking(const Touch* touch, const Event* event) {}
  virtual void cancelTracking(const Event* event) {}
  // Called after enabled, selected or highlighted changed.
  virtual void stateDidChange() {}
  // Inside with the platform's tolerance.
  [[nodiscard]] bool isInsideForTracking(Point point) const;

private:
  struct Registration {
    ActionToken token;
    unsigned events;
    Action action;
  };
  std::vector<Registration> actions_;
  ActionToken nextToken_ = 1;
  ContentHorizontalAlignment horizontal_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vertical_ = ContentVerticalAlignment::Center;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
};

}  // namespace kit
