// Build step: writes the header that gives the browser engine's version numbers to the app
// without loading the engine (its user agent is made from them at start-up).
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: webengine_versions HEADER\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out,
               "#pragma once\n"
               "// Written by the build (cmake/WebEngineVersions.cpp) from the engine it links.\n"
               "#define FLOW_QTWEBENGINE_VERSION \"%s\"\n"
               "#define FLOW_CHROMIUM_VERSION \"%s\"\n",
               qWebEngineVersion(), qWebEngineChromiumVersion());
  return std::fclose(out) == 0 ? 0 : 1;
}
