#pragma once

class QElapsedTimer;

// Start-up timing for the start-up benchmark: launches the app headless on the real clock with
// whatever session the app home holds, and prints one line per milestone to stdout as soon as it
// is reached: "first-frame MS" when the home screen's first frame has been rendered (followed by
// "web-engine loaded" or "web-engine not-loaded"), then "home-data MS" once the home data (after
// the silent sign-in) has arrived and been rendered, followed by "rss-kib N", the resident memory
// at that moment.
// MS counts from main(); the benchmark times the lines from the process start.
//
// runInWindow does the same in a desktop window on the display, up to the first frame: it prints
// "toolkit MS" (the application object made), "launched MS" (the app's launch done), "shown MS"
// (the window shown), "first-paint MS" (the window's first paint begins) and "first-frame MS"
// (that paint done), then ends.
namespace StartupProbe {
int run(const QElapsedTimer& sinceStart);
int runInWindow(const QElapsedTimer& sinceStart, double toolkitMs);
}  // namespace StartupProbe
