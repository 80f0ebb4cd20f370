/*
 * Forwards each touch step, the cancel-all request and both queries unchanged to one GestureArena
 * built over the root view, adding no state or checks of its own.
 */
#include "platform/ui/TouchDispatcher.h"

#include "platform/ui/GestureArena.h"
#include "platform/ui/View.h"

namespace kit {

TouchDispatcher::TouchDispatcher(const std::shared_ptr<View>& root) : arena_(std::make_shared<GestureArena>(root)) {}

// Any fingers still down are cancelled through the arena before the dispatcher lets it go.
TouchDispatcher::~TouchDispatcher() { arena_->cancelAll(); }

void TouchDispatcher::touchBegan(int finger, Point location) { arena_->began(finger, location); }

void TouchDispatcher::touchMoved(int finger, Point location) { arena_->moved(finger, location); }

void TouchDispatcher::touchEnded(int finger, Point location) { arena_->ended(finger, location); }

void TouchDispatcher::touchCancelled(int finger) { arena_->cancelled(finger); }

void TouchDispatcher::cancelAllTouches() { arena_->cancelAll(); }

bool TouchDispatcher::isTouching() const { return arena_->isTouching(); }

std::shared_ptr<View> TouchDispatcher::touchedView(int finger) const { return arena_->touchedView(finger); }

}  // namespace kit
