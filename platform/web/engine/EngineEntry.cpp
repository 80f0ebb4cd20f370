// What the engine library hands to WebEngine when it is loaded.
#include "platform/web/WebEngine.h"
#include "platform/web/engine/EngineProfile.h"
#include "platform/web/engine/WebViewCore.h"

namespace {

// Wraps WebViewCore::make so it can go into the entry table as a plain function pointer.
std::shared_ptr<kit::WebViewEngine> makeEngine(kit::WebView& owner) { return kit::WebViewCore::make(owner); }

QString systemUserAgent() { return kit::EngineProfile::systemUserAgent(); }

}  // namespace

// extern "C" with default visibility keeps the symbol findable by this plain name; the static
// table is built once and the returned pointer stays valid for the whole process.
extern "C" __attribute__((visibility("default"))) const kit::WebEngineEntry* flow_web_engine_entry() {
  static const kit::WebEngineEntry entry{kit::WebEngineEntry::kVersion, &kit::EngineProfile::registerSchemes,
                                         &makeEngine, &systemUserAgent, &kit::EngineProfile::forgetBrowsingData};
  return &entry;
}
