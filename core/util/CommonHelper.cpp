/*
 * Static helpers for the interface. They turn counts, byte sizes, phone numbers and picture sizes
 * into display form, list folders and open addresses. They also keep search history and image-seen
 * marks in the standard user defaults, and every write there is followed by synchronize().
 */
#include "core/util/CommonHelper.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/util/RegExHelper.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/host/Application.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/ViewController.h"

namespace {

QString fixed(const char* format, double value) { return QString::asprintf(format, value); }

// The desktop's file-size style: decimal units, "Zero KB", bytes spelt out, whole KB, then one
// decimal for MB and two for GB and above.
QString fileStyleByteCount(qint64 bytes) {
  if (bytes == 0) return QStringLiteral("Zero KB");
  if (bytes == 1) return QStringLiteral("1 byte");
  if (bytes < 1000) return QStringLiteral("%1 bytes").arg(bytes);
  // For example, 1500 bytes gives llround(1.5) = 2, which is "2 KB". 999999 bytes stays in this
  // branch and gives "1000 KB".
  if (bytes < 1000 * 1000) return QStringLiteral("%1 KB").arg(std::llround(double(bytes) / 1e3));
  if (bytes < 1000LL * 1000 * 1000) return fixed("%.1f MB", double(bytes) / 1e6);
  return fixed("%.2f GB", double(bytes) / 1e9);
}

}  // namespace

kit::DateFormatter& CommonHelper::sharedDateFormmater() {
  // Never destroyed: request workers may still format while the process exits.
  static kit::NoDestructor<kit::DateFormatter> formatter(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return *formatter;
}

bool CommonHelper::getPhotoesAndVideosFromLibrayWithController(const std::shared_ptr<kit::ViewController>& controller) {
  // A null controller or an unavailable library gives false before the layout is touched.
  if (!controller || !isPhotoLibraryAvailable()) return false;
  controller->setEdgesForExtendedLayout(kit::RectEdgeNone);
  return CommonUtil::getPhotoesAndVideosFromLibrayWithController(controller);
}

QString CommonHelper::noPicturesDetail() {
  const QString folder = kit::ImagePickerController::photoLibraryPath();
  // The folder it names is made, so that the user finds it.
  if (!QFileInfo::exists(folder) && !kit::Paths::ensurePrivateDirectory(folder)) {
    kit::log(QStringLiteral("the album's folder %1 cannot be made").arg(folder));
  }
  return kit::Paths::requestNamingPath(QStringLiteral("请把图片放入这个文件夹后再选取"), folder);
}

void CommonHelper::removeStringWithKey(const QString& key) {
  kit::UserDefaults::standard().removeObjectForKey(key);
  kit::UserDefaults::standard().synchronize();
}

// ---- Counts and sizes ----

QString CommonHelper::getPrettySize(int bytes) {
  // The tests are strict, so an exact 1048576 falls through to "1024.00K". Exactly 1024 gives
  // "1024B", and 1025 gives "1.00K".
  if (bytes > 1073741824) return fixed("%.2fG", float(bytes) / 1073741824.0f);
  if (bytes > 1048576) return fixed("%.2fM", float(bytes) / 1048576.0f);
  if (bytes <= 1024) return QStringLiteral("%1B").arg(bytes);
  return fixed("%.2fK", float(bytes) / 1024.0f);
}

QString CommonHelper::getPrettyCount(long count) {
  // 15000 gives "1.5万". An exact 100000000 falls through and gives "10000.0万".
  if (count > 100000000) return fixed("%.1f亿", float(count) / 100000000.0f);
  if (count <= 10000) return QString::number(count);
  return fixed("%.1f万", float(count) / 10000.0f);
}

QString CommonHelper::getPrettyCountUti99(long count) {
  return count < 1000000 ? QString::number(count) : QStringLiteral("99W+");
}

QString CommonHelper::getPrettyCountWith_K_W(long count) {
  if (count <= 999) return QString::number(count);
  if (count <= 9999) {
    const long q = count / 1000;
    // A "+" marks a remainder: 1500 gives "1K+" and 2000 gives "2K". The same holds for tens of
    // thousands: 10000 gives "1W" and 25000 gives "2W+".
    return QStringLiteral("%1K%2").arg(q).arg(count == q * 1000 ? QString() : QStringLiteral("+"));
  }
  const long q = count / 10000;
  return QStringLiteral("%1W%2").arg(q).arg(count == q * 10000 ? QString() : QStringLiteral("+"));
}

QString CommonHelper::getCountStringWith9999_K_W(long count) {
  // The "+" is always added, so 10000 gives "1W+".
  if (count <= 9999) return QString::number(count);
  return QStringLiteral("%1W+").arg(count / 10000);
}

QString CommonHelper::formatNumWithComma(const QString& number) {
  // The digit count comes from the parsed value, and commas go every three characters from the
  // right of the text while more than three digits remain. For "1234567" that is ",567", then
  // ",234", giving "1,234,567". A value of 0 leaves the text as it is.
  qlonglong value = kit::text::longLongValue(number);
  int digits = 0;
  for (; value != 0; value /= 10) ++digits;
  QString remaining = number;
  QString result;
  while (digits > 3 && remaining.size() >= 3) {
    result = QStringLiteral(",") + remaining.right(3) + result;
    remaining.chop(3);
    digits -= 3;
  }
  return remaining + result;
}

QString CommonHelper::fileSize(const QString& path) {
  std::error_code error;
  const std::filesystem::path item(path.toStdString());
  const auto status = std::filesystem::status(item, error);
  // A missing path or a status error gives "0". An existing folder or other non-regular file
  // counts 0 bytes and gives "Zero KB".
  if (error || !std::filesystem::exists(status)) return QStringLiteral("0");
  qint64 bytes = 0;
  if (std::filesystem::is_regular_file(status)) {
    bytes = qint64(std::filesystem::file_size(item, error));
    if (error) return QStringLiteral("0");
  }
  return fileStyleByteCount(bytes);
}

int CommonHelper::statWordsCount(const QString& text) { return stringIsEmpty(text) ? 0 : int(kit::text::length(text)); }

kit::AttributedString CommonHelper::getTFPlaceHolder(const QString& text, const kit::Color& color) {
  kit::TextAttributes attributes;
  attributes.foregroundColor = color;
  return kit::AttributedString(text, attributes);
}

bool CommonHelper::openURLInSafari(const QString& url) {
  const QUrl address(url, QUrl::StrictMode);
  if (!kit::Application::canOpenURL(address)) return false;
  return kit::Application::openURL(address);
}

std::optional<QStringList> CommonHelper::getContentFromFile(const QString& directory) {
  if (stringIsEmpty(directory)) return std::nullopt;
  std::error_code error;
  std::filesystem::directory_iterator entries(directory.toStdString(), error);
  if (error) return std::nullopt;
  QStringList names;
  // Only the entry names of files and folders are kept, sorted by QStringList::sort.
  for (const auto& entry : entries) names.append(QString::fromStdString(entry.path().filename().string()));
  names.sort();
  return names;
}

// ---- Search history ----

QVariant CommonHelper::getSearchHistoryArrayFromLoacal() {
  return kit::UserDefaults::standard().objectForKey(kSearchHistoryKey);
}

void CommonHelper::saveSearchHistoryArray(const QVariantList& entries) {
  // An empty list removes the key instead of storing an empty list.
  if (entries.isEmpty()) {
    clearSearchHistory();
    return;
  }
  // Only the first 10 entries are kept.
  kit::UserDefaults::standard().setObject(entries.mid(0, 10), kSearchHistoryKey);
  kit::UserDefaults::standard().synchronize();
}

void CommonHelper::clearSearchHistory() {
  kit::UserDefaults::standard().removeObjectForKey(kSearchHistoryKey);
  kit::UserDefaults::standard().synchronize();
}

// ---- Image-seen marks ----

bool CommonHelper::isFirstLoadImgWithURL(const QString& url) {
  const QString key = CommonUtil::md5(url);
  // The key is the MD5 text of the URL, and the mark stores that same text as its value. The first
  // call stores the mark and gives true; later calls give false.
  if (kit::UserDefaults::standard().objectForKey(key).isValid()) return false;
  checkImgWithMd5_URL(key);
  return true;
}

void CommonHelper::checkImgWithMd5_URL(const QString& md5Text) {
  kit::UserDefaults::standard().setObject(md5Text, md5Text);
  kit::UserDefaults::standard().synchronize();
}

// ---- Phone numbers and sizes ----

std::optional<QString> CommonHelper::phoneNumFormater(const QVariant& text) {
  if (stringIsEmpty(text) || !RegExHelper::isMatchPhone(text)) return std::nullopt;
  QString digits = text.toString();
  digits.remove(u' ');
  QString grouped;
  qsizetype position = 0;
  qsizetype groupLength = 3;
  // Only ASCII blanks are removed first. Groups of 3, then 4, get a blank after each full group:
  // "13812345678" gives "138 1234 5678 ", and "1381234" gives "138 1234 ". The trim below removes
  // the trailing blank.
  while (position < digits.size()) {
    const QString group = digits.mid(position, groupLength);
    grouped += group;
    if (group.size() == groupLength) grouped += u' ';
    position += groupLength;
    groupLength = 4;
  }
  // Trim everything but digits and backspace from both ends: the last group's blank goes.
  auto kept = [](QChar c) { return (c >= u'0' && c <= u'9') || c == QChar(0x08); };
  qsizetype begin = 0;
  qsizetype end = grouped.size();
  while (begin < end && !kept(grouped[begin])) ++begin;
  while (end > begin && !kept(grouped[end - 1])) --end;
  return grouped.mid(begin, end - begin);
}

kit::Size CommonHelper::fitMinSize(kit::Size size, kit::Size maximum) {
  if (size == maximum) return maximum;
  // An empty picture has no aspect to keep: it gets the width and no height.
  const double height = size.width > 0 ? maximum.width * size.height / size.width : 0;
  return kit::Size(std::round(float(maximum.width)), std::round(float(height)));
}
