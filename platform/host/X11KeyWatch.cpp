#include "platform/host/X11KeyWatch.h"

#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "platform/foundation/Log.h"
#include "platform/host/KeyPressLog.h"

namespace kit {

namespace {

constexpr std::uint32_t kNoSymbol = 0;

// The text of a keysym: a character of the Unicode keysyms or of Latin-1; empty for any other (the
// toolkit's reading of it stands).
QString textOf(std::uint32_t keysym) {
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
    const char32_t c = char32_t(keysym - 0x01000000);
    return QString::fromUcs4(&c, 1);
  }
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return QString(QChar(char16_t(keysym)));
  return {};
}

}  // namespace

struct X11KeyWatch::State {
  xcb_connection_t* connection = nullptr;
  int stopPipe[2] = {-1, -1};
  std::thread thread;
  // The keymap as the watcher last read it: keysymsPerKey symbols for each key from minKey on.
  std::uint8_t minKey = 0;
  std::uint8_t maxKey = 0;
  std::uint8_t keysymsPerKey = 0;
  std::vector<std::uint32_t> keysyms;

  ~State() {
    if (thread.joinable()) {
      const char stop = 1;
      [[maybe_unused]] const auto written = ::write(stopPipe[1], &stop, 1);
      thread.join();
    }
    for (const int fd : stopPipe) {
      if (fd >= 0) ::close(fd);
    }
    if (connection) xcb_disconnect(connection);
  }

  void readKeymap() {
    const auto cookie = xcb_get_keyboard_mapping(connection, minKey, std::uint8_t(maxKey - minKey + 1));
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(connection, cookie, nullptr);
    if (!reply) return;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
    keysymsPerKey = reply->keysyms_per_keycode;
    keysyms.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(reply));
    std::free(reply);
  }

  // What the key meant with the modifiers held: a command's key (Control or Alt held) and a level the
  // key has no symbol for mean no text.
  [[nodiscard]] QString textOfKey(std::uint8_t keycode, std::uint16_t modifiers) const {
    if (modifiers & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1)) return {};
    if (keycode < minKey || keycode > maxKey || keysymsPerKey == 0) return {};
    const std::size_t level = (modifiers & XCB_MOD_MASK_SHIFT) ? 1 : 0;
    if (level >= keysymsPerKey) return {};
    const std::size_t at = std::size_t(keycode - minKey) * keysymsPerKey + level;
    const std::uint32_t keysym = at < keysyms.size() ? keysyms[at] : kNoSymbol;
    return keysym == kNoSymbol ? QString() : textOf(keysym);
  }

  void run() {
    KeyPressLog& log = KeyPressLog::shared();
    pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    while (true) {
      // Events already read by a reply's wait are handled before waiting again.
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        switch (event->response_type & ~0x80) {
          case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            log.pressed(press->time, press->detail, textOfKey(press->detail, press->state));
            break;
          }
          case XCB_MAPPING_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
            if (notify->request == XCB_MAPPING_KEYBOARD) {
              log.remapped(notify->first_keycode, notify->count);
              readKeymap();
            }
            break;
          }
          default: break;
        }
        std::free(event);
      }
      if (xcb_connection_has_error(connection)) return;
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
    }
  }
};

X11KeyWatch::X11KeyWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11KeyWatch::~X11KeyWatch() = default;

std::unique_ptr<X11KeyWatch> X11KeyWatch::start(unsigned long window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || window == 0) return nullptr;
  auto state = std::make_unique<State>();
  state->connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(state->connection) || ::pipe(state->stopPipe) != 0) {
    log(QStringLiteral("key watch: the display cannot be reached; keys are read as the toolkit reads them"));
    return nullptr;
  }
  const xcb_setup_t* setup = xcb_get_setup(state->connection);
  state->minKey = setup->min_keycode;
  state->maxKey = setup->max_keycode;
  // Each client chooses its own events of a window: the toolkit's stay as they are.
  const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
  xcb_change_window_attributes(state->connection, xcb_window_t(window), XCB_CW_EVENT_MASK, &events);
  state->readKeymap();
  State* running = state.get();
  state->thread = std::thread([running] { running->run(); });
  return std::make_unique<X11KeyWatch>(std::move(state));
}

}  // namespace kit
