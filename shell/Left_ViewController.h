#pragma once

#include <QString>

#include <array>
#include <memory>

#include "base/Routing.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace kit {
class ImageView;
class Label;
class TableView;
class View;
}  // namespace kit

// The drawer menu on the left of the home screen: the signed-in user (avatar, nickname, bean
// count) above six rows. A tap on a row or on the user opens the chosen screen on the centre
// navigation controller without animation and closes the drawer, so the drawer is seen sliding
// away from the new screen. The header follows the user each time the drawer is about to show,
// and at every sign-out and sign-in (AccountEnd), so that it never shows an account that went.
class Left_ViewController : public kit::ViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
  // One menu row: its title, its icon and the screen it opens.
  struct MenuRow {
    QString title;
    QString icon;
    Routing::Route route;
  };
  static constexpr long kRowCount = 6;
  static constexpr double kRowHeight = 50;
  // The row whose separator line shows.
  static constexpr long kLineRow = 2;
  static inline const QString kReuseIdentifier = QStringLiteral("cell");
  static inline const QString kPlaceholder = QStringLiteral("headBG");

  // The six rows in order.
  [[nodiscard]] static const std::array<MenuRow, kRowCount>& menuRows();
  // What a row opens: its route, with the stored new-user gift address for the gift row.
  [[nodiscard]] static Routing::Target targetForRow(long row);

  Left_ViewController();
  ~Left_ViewController() override;

  void viewDidLoad() override;
  // Refreshes the header from the signed-in user.
  void viewWillAppear(bool animated) override;
  // Builds the user header and makes it the table's header.
  void creatHeaderView();
  // The header's tap: the profile screen.
  void MyInfoBtnClick();
  void didReceiveMemoryWarning() override;

  // --- Table ---
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  // Pulling the menu down stretches the header's background.
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;

  // --- Parts (tests and the tour read them) ---
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return _tableView; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& backgroundImage() const { return _image; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& HeadView() const { return HeadView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& Tellab() const { return Tellab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& Doulab() const { return Doulab_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& headerButton() const { return headerButton_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& beanIcon() const { return beanIcon_; }

private:
  // Opens the target on the centre navigation controller, then closes the drawer.
  void openFromDrawer(const Routing::Target& target);
  // Nickname and bean count from the signed-in user; the bean count's width follows its text.
  void fillTexts();
  // The avatar and the texts of the signed-in user (none when signed out).
  void showSignedInUser();
  [[nodiscard]] double headerHeight() const;

  std::shared_ptr<kit::TableView> _tableView;
  std::shared_ptr<kit::ImageView> _image;
  std::shared_ptr<kit::ImageView> HeadView_;
  std::shared_ptr<kit::Label> Tellab_;
  std::shared_ptr<kit::Label> Doulab_;
  std::shared_ptr<kit::ImageView> beanIcon_;
  std::shared_ptr<kit::View> headerButton_;
  kit::ObserverHandle accountObserver_;
};
