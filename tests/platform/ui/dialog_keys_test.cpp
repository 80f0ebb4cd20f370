// The one rule by which every overlay and sheet answers Return and Escape (DialogKeys): Escape is
// the cancel control, else the close action, else a notice's only button; Return is the one
// confirming control, and nothing where there are several or none. Only what a tap could press
// counts. The window knows the dialog in front, and says when one has left it.
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

using kit::Button;
using kit::DialogKeys;
using kit::Rect;

// An overlay with a cancel button, two confirming buttons in a row of their own, and a close
// action; each press is recorded by name.
struct Overlay {
  Overlay() {
    view->addSubview(cancel);
    view->addSubview(row);
    row->addSubview(ok);
    row->addSubview(other);
    for (const auto& [button, name] : {std::pair{cancel, "cancel"}, {ok, "ok"}, {other, "other"}}) {
      button->addTarget(kit::TouchUpInside,
                        [this, name = QString::fromLatin1(name)](kit::Control&) { pressed << name; });
    }
  }
  // The key's answer and what it pressed.
  QString press(const DialogKeys& keys, const char* key) {
    pressed.clear();
    const bool taken = QByteArray(key) == "Escape" ? keys.escape(*view) : keys.confirm(*view);
    return (taken ? QStringLiteral("taken:") : QStringLiteral("left:")) + pressed.join(u',');
  }
  DialogKeys declared(bool withCancel, const std::vector<int>& confirming, bool withClose) {
    DialogKeys keys;
    if (withCancel) keys.cancel = cancel;
    for (int i : confirming) keys.confirming.push_back(i == 0 ? ok : other);
    if (withClose) keys.close = [this] { pressed << QStringLiteral("close"); };
    return keys;
  }
  [[nodiscard]] QString nameOf(const std::shared_ptr<kit::Control>& control) const {
    if (!control) return {};
    return control == cancel ? "cancel" : control == ok ? "ok" : control == other ? "other" : "?";
  }

  std::shared_ptr<kit::View> view = std::make_shared<kit::View>(Rect(0, 0, 300, 200));
  std::shared_ptr<kit::View> row = std::make_shared<kit::View>(Rect(0, 150, 300, 50));
  std::shared_ptr<Button> cancel = std::make_shared<Button>(Rect(0, 100, 100, 40));
  std::shared_ptr<Button> ok = std::make_shared<Button>(Rect(0, 0, 100, 40));
  std::shared_ptr<Button> other = std::make_shared<Button>(Rect(150, 0, 100, 40));
  QStringList pressed;
};

}  // namespace

TEST(DialogKeysTest, EscapeCancelsOrClosesAndReturnPressesTheOneConfirmingControl) {
  using Prepare = std::function<DialogKeys(Overlay&)>;
  const auto declared = [](bool withCancel, std::vector<int> confirming, bool withClose) -> Prepare {
    return [=](Overlay& o) { return o.declared(withCancel, confirming, withClose); };
  };
  struct Case {
    const char* what;
    Prepare prepare;
    const char* escape;
    const char* ret;
  };
  const Case cases[] = {
      {"cancel and one confirming", declared(true, {0}, false), "taken:cancel", "taken:ok"},
      {"cancel and two choices", declared(true, {0, 1}, false), "taken:cancel", "left:"},
      {"cancel alone", declared(true, {}, false), "taken:cancel", "left:"},
      {"a notice's only button", declared(false, {0}, false), "taken:ok", "taken:ok"},
      {"two choices and nothing to give up with", declared(false, {0, 1}, false), "left:", "left:"},
      {"a close action and one confirming", declared(false, {0}, true), "taken:close", "taken:ok"},
      {"the cancel control before the close action", declared(true, {}, true), "taken:cancel", "left:"},
      {"nothing declared", declared(false, {}, false), "left:", "left:"},
      {"a hidden cancel, a close action",
       [](Overlay& o) {
         o.cancel->setHidden(true);
         return o.declared(true, {}, true);
       },
       "taken:close", "left:"},
      // Nothing else to give up with: the one button closes it as a notice's does.
      {"a disabled cancel and one confirming",
       [](Overlay& o) {
         o.cancel->setEnabled(false);
         return o.declared(true, {0}, false);
       },
       "taken:ok", "taken:ok"},
      // Of two choices only one can be pressed: it is the one.
      {"a hidden choice",
       [](Overlay& o) {
         o.other->setHidden(true);
         return o.declared(true, {0, 1}, false);
       },
       "taken:cancel", "taken:ok"},
      {"a disabled choice",
       [](Overlay& o) {
         o.ok->setEnabled(false);
         return o.declared(true, {0, 1}, false);
       },
       "taken:cancel", "taken:other"},
      {"choices in a hidden row",
       [](Overlay& o) {
         o.row->setHidden(true);
         return o.declared(true, {0, 1}, false);
       },
       "taken:cancel", "left:"},
      {"a choice in a row that takes no touches",
       [](Overlay& o) {
         o.row->setUserInteractionEnabled(false);
         return o.declared(true, {0}, false);
       },
       "taken:cancel", "left:"},
      {"a choice in a clear row",
       [](Overlay& o) {
         o.row->setAlpha(0);
         return o.declared(true, {0}, false);
       },
       "taken:cancel", "left:"},
      {"a cancel taken out of the overlay",
       [](Overlay& o) {
         o.cancel->removeFromSuperview();
         return o.declared(true, {0}, false);
       },
       "taken:ok", "taken:ok"},
      {"a cancel let go",
       [](Overlay& o) {
         DialogKeys keys = o.declared(true, {0}, true);
         o.cancel->removeFromSuperview();
         o.cancel.reset();
         return keys;
       },
       "taken:close", "taken:ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Overlay o;
    const DialogKeys keys = c.prepare(o);
    EXPECT_EQ(o.press(keys, "Escape").toStdString(), c.escape);
    EXPECT_EQ(o.press(keys, "Return").toStdString(), c.ret);
    // What the keys would press, without pressing it: the same controls.
    const QByteArray escape(c.escape);
    const QByteArray ret(c.ret);
    EXPECT_EQ(o.nameOf(keys.escapeControl(*o.view)).toStdString(),
              escape == "taken:close" ? "" : escape.mid(escape.indexOf(':') + 1).toStdString());
    EXPECT_EQ(o.nameOf(keys.confirmControl(*o.view)).toStdString(), ret.mid(ret.indexOf(':') + 1).toStdString());
  }
}

// The dialog in front is the frontmost view with dialog keys that a tap could reach; what leaves the
// window holding one (itself or deeper) is told to whoever waits for the window's dialogs to go.
TEST(DialogKeysTest, TheWindowKnowsItsDialogInFrontAndSaysWhenOneLeaves) {
  const auto window = kit::Window::make(Rect(0, 0, 375, 667));
  const auto screen = std::make_shared<kit::View>(window->bounds());
  window->addSubview(screen);
  std::vector<std::shared_ptr<kit::View>> told;
  const kit::ObserverHandle observer = kit::NotificationCenter::defaultCenter().observe(
      kit::WindowDialogDidCloseNotification, [&](const kit::Notification& n) {
        if (const auto* view = std::any_cast<std::shared_ptr<kit::View>>(&n.object)) told.push_back(*view);
      });
  const auto dialog = [] {
    auto view = std::make_shared<kit::View>(Rect(50, 200, 275, 200));
    DialogKeys keys;
    keys.close = [] {};
    view->setDialogKeys(keys);
    return view;
  };
  EXPECT_EQ(window->frontDialog(), nullptr);

  // A card on the screen, then a sheet over the window: the sheet is in front.
  const auto card = dialog();
  screen->addSubview(card);
  EXPECT_EQ(window->frontDialog(), card);
  const auto holder = std::make_shared<kit::View>(window->bounds());
  const auto sheet = dialog();
  holder->addSubview(sheet);
  window->addSubviewAtAlertLevel(holder);
  EXPECT_EQ(window->frontDialog(), sheet);
  // Hidden, it stands in front of nothing; its holder, covering the window, takes the taps meant for
  // the card meanwhile.
  sheet->setHidden(true);
  EXPECT_EQ(window->frontDialog(), nullptr);
  holder->setHidden(true);
  EXPECT_EQ(window->frontDialog(), card);
  holder->setHidden(false);
  sheet->setHidden(false);

  // A view without dialog keys leaves: nothing is told.
  const auto plain = std::make_shared<kit::View>(Rect(0, 0, 10, 10));
  window->addSubview(plain);
  plain->removeFromSuperview();
  EXPECT_TRUE(told.empty());
  // The sheet's holder leaves with it, then the card moves to a view outside any window.
  holder->removeFromSuperview();
  EXPECT_EQ(told, std::vector<std::shared_ptr<kit::View>>{window});
  EXPECT_EQ(window->frontDialog(), card);
  const auto elsewhere = std::make_shared<kit::View>(window->bounds());
  elsewhere->addSubview(card);
  EXPECT_EQ(told, (std::vector<std::shared_ptr<kit::View>>{window, window}));
  EXPECT_EQ(window->frontDialog(), nullptr);
  // Leaving a view that is in no window tells nothing.
  card->removeFromSuperview();
  EXPECT_EQ(told.size(), 2u);
}
