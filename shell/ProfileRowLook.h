#pragma once

#include <QString>

#include <memory>

namespace kit {
class Label;
class TableViewCell;
class View;
}  // namespace kit

// What the profile's fixed rows share: the white 50-point panel added to the row itself, the
// title label and the divider (whose width is the screen's height less 30, as the rows have always
// drawn it).
namespace ProfileRowLook {

constexpr double kRowHeight = 50;

// Adds the panel to the row and the title label and divider to the panel; answers the panel.
std::shared_ptr<kit::View> addPanel(kit::TableViewCell& row, const QString& title,
                                    std::shared_ptr<kit::Label>* titleLab);

}  // namespace ProfileRowLook
