#include "ui/Tip.h"

#include <QVariant>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace {

std::mutex& providerMutex() {
  static std::mutex mutex;
  return mutex;
}

Tip::WindowProvider& provider() {
  static Tip::WindowProvider windowProvider;
  return windowProvider;
}

// Every show is numbered when it is queued. An immediate hide marks its view with the last
// number given out, so shows queued before it but not yet run are dropped instead of putting
// an overlay back that nothing would hide.
std::atomic<std::uint64_t> gShowTicket{0};

struct HideMark {
  std::weak_ptr<kit::View> view;
  std::uint64_t ticket = 0;
};

// Main thread only.
std::vector<HideMark>& hideMarks() {
  static std::vector<HideMark> marks;
  return marks;
}

void markImmediateHide(const std::shared_ptr<kit::View>& view) {
  auto& marks = hideMarks();
  std::erase_if(marks, [](const HideMark& m) { return m.view.expired(); });
  const std::uint64_t ticket = gShowTicket.load();
  for (HideMark& mark : marks) {
    if (mark.view.lock() == view) {
      mark.ticket = ticket;
      return;
    }
  }
  marks.push_back({view, ticket});
}

bool droppedByImmediateHide(const kit::View* view, std::uint64_t ticket) {
  for (const HideMark& mark : hideMarks()) {
    if (mark.view.lock().get() == view) return ticket <= mark.ticket;
  }
  return false;
}

bool isShort(const QString& text) { return kit::text::length(text) < Tip::kShortTextLimit; }

// "%@" shows "(null)" for a missing text.
QVariant logArgument(const QString& text) { return text.isNull() ? QVariant() : QVariant(text); }

std::shared_ptr<kit::View> resolve(std::shared_ptr<kit::View> view) {
  return view ? std::move(view) : Tip::applicationWindow();
}

// Runs the block on the main queue with the view to show on: the given view while it lives (the
// call is dropped once it is gone), or else the application window, which only the main thread
// may look up.
void onHost(std::shared_ptr<kit::View> view, std::function<void(const std::shared_ptr<kit::View>& host)> block) {
  if (view) {
    MainThread::post(view, [block = std::move(block)](kit::View& host) { block(host.sharedView()); });
    return;
  }
  kit::mainQueue().async([block = std::move(block)] {
    if (const auto window = Tip::applicationWindow()) block(window);
  });
}

// Puts the overlay in front of what its view holds. On a window, a note (a message, a success or
// an error) stands at the alert level, above the dialogs, the sheets and the keyboard: it says what
// concerns no screen in front, and a dialog up then must not hide it. A spinner stays below them,
// so that a question asked meanwhile can still be answered.
void putInFront(kit::View& host, const std::shared_ptr<ProgressOverlay>& overlay, bool note) {
  auto* window = dynamic_cast<kit::Window*>(&host);
  if (window && note) {
    window->addSubviewAtAlertLevel(overlay);
    return;
  }
  if (window && window->isAtAlertLevel(overlay.get())) {
    // Down from the alert level, where a note left it.
    overlay->removeFromSuperview();
    window->addSubview(overlay);
    return;
  }
  host.bringSubviewToFront(overlay.get());
}

// Queues the show on the main queue; `configure` sets the overlay up before it shows. A note is a
// message, a success or an error, which hides in its time.
void queueShow(std::shared_ptr<kit::View> view, bool note, std::function<void(ProgressOverlay&)> configure) {
  const std::uint64_t ticket = ++gShowTicket;
  onHost(std::move(view), [configure = std::move(configure), ticket, note](const std::shared_ptr<kit::View>& host) {
    if (droppedByImmediateHide(host.get(), ticket)) return;
    const auto overlay = Tip::getCreateHudForView(host);
    if (!overlay) return;
    // A reused overlay may have had views put over it since it was made (a screen's error panel
    // goes up as the load fails): what shows now goes on top of them.
    if (overlay->superviewPointer() == host.get()) putInFront(*host, overlay, note);
    configure(*overlay);
  });
}

std::shared_ptr<kit::View> pictureView(const QString& name) {
  return std::make_shared<kit::ImageView>(kit::Image::named(name));
}

// Short text in the label and no details, or the other way round.
void splitText(ProgressOverlay& overlay, const QString& text) {
  if (isShort(text)) {
    overlay.setLabelText(text);
    overlay.setDetailsText(QString());
  } else {
    overlay.setDetailsText(text);
    overlay.setLabelText(QString());
  }
}

}  // namespace

void Tip::setApplicationWindowProvider(WindowProvider windowProvider) {
  std::lock_guard lock(providerMutex());
  provider() = std::move(windowProvider);
}

std::shared_ptr<kit::View> Tip::applicationWindow() {
  WindowProvider current;
  {
    std::lock_guard lock(providerMutex());
    current = provider();
  }
  if (current) return current();
  return kit::Window::keyWindow();
}

std::shared_ptr<ProgressOverlay> Tip::getCreateHudForView(std::shared_ptr<kit::View> view) {
  const auto host = resolve(std::move(view));
  if (!host) {
    kit::log(QStringLiteral("Tip: no view and no application window for the overlay"));
    return nullptr;
  }
  if (auto existing = ProgressOverlay::overlayForView(*host)) return existing;
  auto overlay = std::make_shared<ProgressOverlay>(*host);
  overlay->setRemoveFromSuperViewOnHide(true);
  host->addSubview(overlay);
  return overlay;
}

void Tip::tipProgress(const QString& text, std::shared_ptr<kit::View> view) {
  queueShow(std::move(view), false, [text](ProgressOverlay& overlay) {
    if (!text.isNull()) overlay.setLabelText(text);
    overlay.setMode(ProgressOverlay::Mode::Indeterminate);
    overlay.setCustomView(nullptr);
    overlay.setRemoveFromSuperViewOnHide(true);
    overlay.show(true);
  });
}

void Tip::tipHideOnView(std::shared_ptr<kit::View> view) {
  onHost(std::move(view), [](const std::shared_ptr<kit::View>& host) {
    if (auto overlay = ProgressOverlay::overlayForView(*host)) overlay->hide(true);
  });
}

void Tip::tipImmediateHideOnView(const std::shared_ptr<kit::View>& view) {
  if (!view) return;
  markImmediateHide(view);
  if (auto overlay = ProgressOverlay::overlayForView(*view)) overlay->hide(false);
}

void Tip::showTip(const QString& text, std::shared_ptr<kit::View> view) {
  queueShow(std::move(view), false, [text](ProgressOverlay& overlay) {
    overlay.setMode(ProgressOverlay::Mode::Text);
    overlay.setCustomView(nullptr);
    overlay.setLabelText(text);
    overlay.show(true);
  });
}

void Tip::tipMsg(const QString& text, std::shared_ptr<kit::View> view) {
  queueShow(std::move(view), true, [text](ProgressOverlay& overlay) {
    overlay.setMode(ProgressOverlay::Mode::Text);
    overlay.setCustomView(nullptr);
    splitText(overlay, text);
    overlay.show(true);
    overlay.hide(true, kMessageSeconds);
  });
  kit::log(QStringLiteral("tip msg :%@"), logArgument(text));
}

void Tip::tipError(const QString& text, std::shared_ptr<kit::View> view) {
  if (!isShort(text)) {
    tipErrorTitle(QString(), text, std::move(view));
    return;
  }
  queueShow(std::move(view), true, [text](ProgressOverlay& overlay) {
    overlay.setMode(ProgressOverlay::Mode::CustomView);
    overlay.setCustomView(pictureView(QStringLiteral("tipError")));
    overlay.setLabelText(text);
    overlay.show(true);
    overlay.hide(true, kMessageSeconds);
  });
  kit::log(QStringLiteral("tip error :%@"), logArgument(text));
}

void Tip::tipErrorTitle(const QString& title, const QString& detail, std::shared_ptr<kit::View> view) {
  queueShow(std::move(view), true, [title, detail](ProgressOverlay& overlay) {
    overlay.setMode(ProgressOverlay::Mode::CustomView);
    overlay.setCustomView(pictureView(QStringLiteral("tipError")));
    overlay.setLabelText(title);
    overlay.setDetailsText(detail);
    overlay.show(true);
    overlay.hide(true, kMessageSeconds);
  });
  kit::log(QStringLiteral("tip error title:%@, detail:%@"), logArgument(title), logArgument(detail));
}

void Tip::tipSuccess(const QString& text, std::shared_ptr<kit::View> view) {
  queueShow(std::move(view), true, [text](ProgressOverlay& overlay) {
    overlay.setMode(ProgressOverlay::Mode::CustomView);
    overlay.setCustomView(pictureView(QStringLiteral("tipSuccess")));
    splitText(overlay, text);
    overlay.show(true);
    overlay.hide(true, kMessageSeconds);
  });
  kit::log(QStringLiteral("tip success :%@"), logArgument(text));
}
