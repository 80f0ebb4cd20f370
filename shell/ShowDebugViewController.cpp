/*
 * Lists the log database's records in a table and opens any one of them as an HTML page.
 * loadRecords fills dataArray_ once, in viewDidLoad, from the item source: a test's function, or
 * else the shared logger's rows. The table's data-source and delegate methods read that vector by
 * row index. A tap builds a page with pageForEntry and pushes it on a web view screen. The item
 * source is process-wide state, guarded by sourceMutex so that tests may replace it from any
 * thread.
 */
#include "shell/ShowDebugViewController.h"

#include <mutex>

#include "base/Routing.h"
#include "core/log/LogwrightHelper.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "shell/WebViewController.h"

namespace {

// Function-local statics are made on first use, so their construction does not depend on the order
// of other globals.
std::mutex& sourceMutex() {
  static std::mutex mutex;
  return mutex;
}

ShowDebugViewController::ItemSource& itemSource() {
  static ShowDebugViewController::ItemSource source;
  return source;
}

// A stored value as the page shows it: texts as they are, anything else by its description.
QString shown(const QVariant& value) { return value.isValid() ? kit::text::describe(value) : QString(); }

}  // namespace

void ShowDebugViewController::setItemSourceForTesting(ItemSource source) {
  std::lock_guard lock(sourceMutex());
  itemSource() = std::move(source);
}

void ShowDebugViewController::registerWithRouting() {
#ifndef NDEBUG
  // Registered only without NDEBUG, that is, in a debug build. Each navigation to the route gets a
  // new screen.
  Routing::sharedInstance().registerScreen(
      Routing::Route::DebugLog, [](const Routing::Params&) { return std::make_shared<ShowDebugViewController>(); });
#endif
}

ShowDebugViewController::ShowDebugViewController() = default;
ShowDebugViewController::~ShowDebugViewController() = default;

void ShowDebugViewController::loadView() {
  BaseViewController::loadView();
  tableView_ = std::make_shared<kit::TableView>(view()->bounds(), kit::TableView::Style::Plain);
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  view()->addSubview(tableView_);
}

void ShowDebugViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initNav();
  // The table gets this controller as its data source and delegate through its shared pointer.
  // Records are loaded before reloadData, so the first layout already has every row.
  const auto self = std::static_pointer_cast<ShowDebugViewController>(sharedController());
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  loadRecords();
  tableView_->reloadData();
}

void ShowDebugViewController::initNav() { setTitle(kTitle); }

void ShowDebugViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // On return from a record's page, the row tapped to open it is deselected with animation. Before
  // the first tap there is nothing to deselect.
  if (currentIndexPath_) tableView_->deselectRow(*currentIndexPath_, true);
}

void ShowDebugViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void ShowDebugViewController::loadRecords() {
  ItemSource source;
  {
    std::lock_guard lock(sourceMutex());
    // The source is copied under the lock and called after the lock is released. A slow source
    // then does not hold the lock, and a source that itself sets the source does not deadlock on
    // the non-recursive mutex.
    source = itemSource();
  }
  // An empty function, whether never set or cleared by a test, falls back to the shared logger.
  const QList<SQKVItem> items = source ? source() : LogwrightHelper::getItemsFromSQKVLogger();
  dataArray_.clear();
  dataArray_.reserve(size_t(items.size()));
  for (const SQKVItem& item : items) {
    // A row that is no JSON object (text that did not parse) still shows, with its id alone.
    QVariantMap fields = item.itemObject.typeId() == QMetaType::QVariantMap ? item.itemObject.toMap() : QVariantMap();
    // The item's id is inserted last, so it replaces any "id" the record object carried.
    fields.insert(QStringLiteral("id"), item.itemId);
    dataArray_.push_back(SQKVLogEntry::initWithLogDic(fields));
  }
}

long ShowDebugViewController::numberOfRows(kit::TableView&, long) { return long(dataArray_.size()); }

std::optional<double> ShowDebugViewController::heightForRow(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

std::shared_ptr<kit::TableViewCell> ShowDebugViewController::cellForRow(kit::TableView& tableView,
                                                                        const kit::IndexPath& indexPath) {
  std::shared_ptr<kit::TableViewCell> cell = tableView.dequeueReusableCell(kCellId);
  if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, kCellId);
  cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
  // at() throws for a row beyond the records instead of reading past them.
  const SQKVLogEntry& entry = dataArray_.at(size_t(indexPath.row));
  cell->textLabel()->setText(kit::text::format(QStringLiteral("%@-%@"), entry.message, entry.function));
  return cell;
}

void ShowDebugViewController::didSelectRow(kit::TableView&, const kit::IndexPath& indexPath) {
  currentIndexPath_ = indexPath;
  auto page = std::make_shared<WebViewController>();
  // The index path is kept so that viewWillAppear can deselect this row on return. Without a
  // navigation controller the page is made and then dropped.
  page->setHtmlString(pageForEntry(dataArray_.at(size_t(indexPath.row))));
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

QString ShowDebugViewController::pageForEntry(const SQKVLogEntry& entry) {
  // The units are in a fixed order, and a value that is an invalid variant shows as empty text.
  // For id "7" the first unit reads "<br>id  :  7 </br><br>--------------------------</br>".
  const std::pair<const char*, QString> units[] = {
      {"id", entry.keyId},
      {"message", entry.message},
      {"level", shown(entry.level)},
      {"flag", shown(entry.flag)},
      {"context", shown(entry.context)},
      {"file", entry.file},
      {"fileName", entry.fileName},
      {"func", entry.function},
      {"line", shown(entry.line)},
      {"options", shown(entry.options)},
      {"timestamp", shown(entry.timestamp)},
      {"threadId", entry.threadID},
      {"threadName", entry.threadName},
      {"queueLB", entry.queueLabel},
  };
  QString page;
  for (const auto& [label, value] : units) {
    // Escaped: a logged text (a server reply, say) must not become markup or script in the page.
    page += kit::text::format(QStringLiteral("<br>%@  :  %@ </br><br>--------------------------</br>"),
                              QString::fromLatin1(label), value.toHtmlEscaped());
  }
  return page;
}
