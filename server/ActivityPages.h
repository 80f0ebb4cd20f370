#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The operator's activity pages as this server offers them: small HTML pages that call the app
// through the "jscall" script bridge (share, scan, open a screen, read the user's details). The
// video card offer also has a form of the page's own: a list, a date field and two text fields.
namespace ActivityPages {

// The page at path below /pages/ ("activity/sign.html", "download.html"), none for an unknown page.
std::optional<QByteArray> page(const QString& path);

}  // namespace ActivityPages
