// The binary property-list form: files another library writes and reads (both ways), hand-made
// files that no writer would produce, and the inputs fuzzing found.
#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <malloc.h>
#include <memory>
#include <optional>
#include <plist/plist.h>
#include <random>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/plist_support.h"

using plisttest::expectSameTree;

namespace {

// ---- hand-made files ----

QByteArray bigEndian(quint64 value, int size) {
  // Writes the low `size` bytes of value, most significant first; for example, bigEndian(258, 2)
  // gives 01 02.
  QByteArray bytes;
  for (int i = size - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// One marker byte followed by the double's bit pattern in big-endian order; memcpy copies the bits
// without converting the value.
QByteArray realBytes(uchar marker, double value) {
  quint64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return QByteArray(1, static_cast<char>(marker)) + bigEndian(bits, 8);
}

// A binary property list assembled object by object, with every trailer field open to damage.
struct Handmade {
  // Object i in this list is stored at offset table index i, so references between objects are
  // list indexes.
  std::vector<QByteArray> objects;
  int refSize = 1;
  int offsetSize = 1;
  quint64 top = 0;
  // When set, count, tableOffset and firstOffset replace the values that bytes() would compute, to
  // damage the trailer on purpose.
  std::optional<quint64> count;
  std::optional<quint64> tableOffset;
  std::optional<quint64> firstOffset;
  // The first object's offset is the offset table's own.
  bool firstAtTable = false;
  QByteArray magic = "bplist00";

  // Layout: the 8-byte magic, so the first object starts at offset 8, then the objects, then one
  // offset per object. The 32-byte trailer follows: six zero bytes, offsetSize, refSize, then the
  // object count, root index and table offset in 8 bytes each.
  [[nodiscard]] QByteArray bytes() const {
    QByteArray out = magic;
    std::vector<quint64> offsets;
    for (const QByteArray& object : objects) {
      offsets.push_back(static_cast<quint64>(out.size()));
      out += object;
    }
    // Only the first object's offset can be overridden, and firstAtTable, applied after
    // firstOffset, takes precedence over it.
    if (firstOffset && !offsets.empty()) offsets[0] = *firstOffset;
    const auto table = static_cast<quint64>(out.size());
    if (firstAtTable && !offsets.empty()) offsets[0] = table;
    for (const quint64 offset : offsets) out += bigEndian(offset, offsetSize);
    out += QByteArray(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    out += bigEndian(count.value_or(objects.size()), 8);
    out += bigEndian(top, 8);
    out += bigEndian(tableOffset.value_or(table), 8);
    return out;
  }
};

// Builds the bytes from hexadecimal text.
QByteArray h(const char* hex) { return QByteArray::fromHex(hex); }

// A chain of `length` arrays, each holding the next, the last empty.
Handmade nestedArrays(int length) {
  // References and offsets use two bytes because the chain needs more than 255 objects; for
  // example, 257 objects need references up to 256.
  Handmade file;
  file.refSize = 2;
  file.offsetSize = 2;
  for (int i = 0; i < length - 1; ++i) file.objects.push_back(h("A1") + bigEndian(i + 1, 2));
  file.objects.push_back(h("A0"));
  return file;
}

// Each finding must read as its value and come back the same after toBinary and a second read.
TEST(BinaryPropertyList, FuzzingFindingsReadAsTheirValues) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QVariant value;
  };
  const Case cases[] = {
      // Aborted the process inside the former library.
      {"a dictionary key holding NUL",
       h("62706c6973743030d1010262006100001001080b100000000000000101000000000000000300000000000000000000000000000012"),
       QVariantMap{{QString::fromUtf16(u"a\0", 2), 1LL}}},
      // Leaked every element's wrapper in the former library.
      {"the array [1]",
       h("62706c6973743030a1011001080a000000000000010100000000000000020000000000000000000000000000000c"),
       QVariantList{1LL}},
      // Read back as a line feed through the former XML detour.
      {"a carriage return",
       h("62706c6973743030a101510d080a000000000000010100000000000000020000000000000000000000000000000c"),
       QVariantList{QStringLiteral("\r")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Error error;
    const auto value = kit::PropertyList::fromData(c.bytes, &error);
    ASSERT_TRUE(value.has_value()) << error.description.toStdString();
    expectSameTree(*value, c.value);
    // And each comes back the same through the binary form.
    const auto again = kit::PropertyList::fromData(*kit::PropertyList::toBinary(*value));
    ASSERT_TRUE(again.has_value());
    expectSameTree(*again, c.value);
  }
}

TEST(BinaryPropertyList, HandmadeFilesOfEveryObjectKindRead) {
  const QTimeZone utc = QTimeZone::utc();
  // The root array takes object 0 and holds one-byte references 1 to n, so member i becomes object
  // i+1. The count goes into the marker's low bits, which suits the small counts used here.
  auto array = [](std::vector<QByteArray> members) {
    Handmade file;
    QByteArray root = QByteArray(1, static_cast<char>(0xA0 | members.size()));
    for (size_t i = 0; i < members.size(); ++i) root += static_cast<char>(i + 1);
    file.objects.push_back(root);
    for (QByteArray& member : members) file.objects.push_back(member);
    return file;
  };
  // Offsets and references take 8 bytes each even though the values are tiny, so readers must
  // accept the widest size.
  Handmade wide;
  wide.objects = {h("A1") + bigEndian(1, 8), h("5161")};
  wide.refSize = 8;
  wide.offsetSize = 8;
  Handmade shared;  // [[7], [7]] with the inner array stored once
  shared.objects = {h("A20101"), h("A102"), h("1007")};
  struct Case {
    const char* name;
    QByteArray bytes;
    QVariant value;
  };
  const Case cases[] = {
      {"one-byte integer", array({h("10FF")}).bytes(), QVariantList{255LL}},
      {"two-byte integer", array({h("11FFFF")}).bytes(), QVariantList{65535LL}},
      {"four-byte integer", array({h("12FFFFFFFF")}).bytes(), QVariantList{4294967295LL}},
      {"eight-byte negative integer", array({h("13FFFFFFFFFFFFFFFE")}).bytes(), QVariantList{-2LL}},
      {"sixteen-byte unsigned integer", array({h("140000000000000000FFFFFFFFFFFFFFFF")}).bytes(),
       QVariantList{QVariant::fromValue(std::numeric_limits<qulonglong>::max())}},
      {"sixteen-byte small integer", array({h("14000000000000000000000000000000FF")}).bytes(), QVariantList{255LL}},
      {"sixteen-byte negative integer", array({h("14FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF")}).bytes(), QVariantList{-1LL}},
      {"four-byte real", array({h("223FC00000")}).bytes(), QVariantList{1.5}},
      {"eight-byte real", array({realBytes(0x23, -0.0)}).bytes(), QVariantList{-0.0}},
      {"true and false", array({h("09"), h("08")}).bytes(), QVariantList{true, false}},
      // The last byte before the offset table is the last an object may start at.
      {"a member in the last byte before the offset table", array({h("09")}).bytes(), QVariantList{true}},
      {"date", array({realBytes(0x33, 0.0)}).bytes(), QVariantList{QDateTime(QDate(2001, 1, 1), QTime(0, 0), utc)}},
      {"fractional date before 2001", array({realBytes(0x33, -0.5)}).bytes(),
       QVariantList{QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), utc)}},
      {"data", array({h("4300FF10")}).bytes(), QVariantList{QByteArray("\x00\xff\x10", 3)}},
      {"empty data and text", array({h("40"), h("50"), h("60")}).bytes(),
       QVariantList{QByteArray(), QStringLiteral(""), QStringLiteral("")}},
      {"length in a following integer", array({h("5F100F") + QByteArray(15, 'x')}).bytes(),
       QVariantList{QString(15, u'x')}},
      {"UTF-16 text with a lone surrogate", array({h("62D8000041")}).bytes(),
       QVariantList{QString(QChar(0xD800)) + QChar(u'A')}},
      {"uid", array({h("8105DC")}).bytes(), QVariantList{QVariantMap{{"CF$UID", 1500LL}}}},
      {"eight-byte offsets and references", wide.bytes(), QVariantList{QStringLiteral("a")}},
      {"a container shared by two references", shared.bytes(), QVariantList{QVariantList{7LL}, QVariantList{7LL}}},
      {"nested to the depth limit", nestedArrays(257).bytes(), std::invoke([] {
         QVariant value = QVariantList{};
         for (int i = 0; i < 256; ++i) value = QVariantList{value};
         return value;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Error error;
    const auto value = kit::PropertyList::fromData(c.bytes, &error);
    ASSERT_TRUE(value.has_value()) << error.description.toStdString();
    expectSameTree(*value, c.value);
  }
}

// Each damaged file must be refused with the PropertyList domain, code 1 and a description holding
// the given reason, instead of a value or a crash.
TEST(BinaryPropertyList, DamagedOrHostileFilesAreRefusedWithAReason) {
  auto single = [](const QByteArray& member) {
    Handmade file;
    file.objects = {h("A101"), member};
    return file;
  };
  Handmade selfHolding;
  selfHolding.objects = {h("A100")};
  Handmade loop;  // {"a": [<the dictionary>]}
  loop.objects = {h("D10102"), h("5161"), h("A100")};
  Handmade missing = single(h("5161"));
  missing.objects[0] = h("A105");
  Handmade keyNotText;
  keyNotText.objects = {h("D10102"), h("1001"), h("1002")};
  Handmade offsetPastTheEnd = single(h("5161"));
  offsetPastTheEnd.firstOffset = 200;
  // The root's offset is the table's own (9), whose first byte, read as an object, would be a true.
  Handmade offsetIntoTable;
  offsetIntoTable.objects = {h("A0")};
  offsetIntoTable.firstAtTable = true;
  Handmade offsetIntoHeader = single(h("5161"));
  offsetIntoHeader.firstOffset = 3;
  Handmade noObjects = single(h("5161"));
  noObjects.count = 0;
  Handmade rootPastEnd = single(h("5161"));
  rootPastEnd.top = 2;
  Handmade tableFarAway = single(h("5161"));
  // Set near the top of the 64-bit range, so that adding the table's length to this offset goes
  // past 64 bits.
  tableFarAway.tableOffset = std::numeric_limits<quint64>::max() - 4;
  Handmade countTooBig = single(h("5161"));
  // At this count, the offset table alone would need far more bytes than the file holds.
  countTooBig.count = std::numeric_limits<quint64>::max() / 2;
  Handmade zeroOffsetSize = single(h("5161"));
  zeroOffsetSize.offsetSize = 0;
  Handmade hugeRefSize = single(h("5161"));
  hugeRefSize.refSize = 9;
  Handmade textRoot;
  textRoot.objects = {h("5161")};
  Handmade otherVersion = single(h("5161"));
  otherVersion.magic = "bplist01";
  // Forty arrays, each holding the next twice: 2^40 values from a few hundred bytes.
  Handmade doubling;
  // With one-byte references, each array refers twice to the next. Expanding the 41 objects would
  // give 2^40 leaves, and the depth of 41 is well under the limit, so only the value count can
  // refuse the file.
  for (int i = 0; i < 40; ++i) doubling.objects.push_back(h("A2") + bigEndian(i + 1, 1) + bigEndian(i + 1, 1));
  doubling.objects.push_back(h("A0"));

  struct Case {
    const char* name;
    QByteArray bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"too short for a trailer", h("62706c697374303000"), "too short"},
      {"another format version", otherVersion.bytes(), "bplist00"},
      {"an array holding itself", selfHolding.bytes(), "holds itself"},
      {"a loop through a dictionary", loop.bytes(), "holds itself"},
      {"a reference past the objects", missing.bytes(), "missing object"},
      {"a dictionary key that is an integer", keyNotText.bytes(), "not a string"},
      {"an offset into the offset table", offsetIntoTable.bytes(), "outside the object area"},
      {"an offset past the end of the file", offsetPastTheEnd.bytes(), "outside the object area"},
      {"an offset into the header", offsetIntoHeader.bytes(), "outside the object area"},
      {"no objects", noObjects.bytes(), "no root"},
      {"a root past the objects", rootPastEnd.bytes(), "no root"},
      {"an offset table far past the end", tableFarAway.bytes(), "does not fit"},
      {"an object count beyond the data", countTooBig.bytes(), "does not fit"},
      {"offsets of no bytes", zeroOffsetSize.bytes(), "size out of range"},
      {"references of nine bytes", hugeRefSize.bytes(), "size out of range"},
      {"a root that is a text", textRoot.bytes(), "root"},
      {"a null", single(h("00")).bytes(), "null"},
      {"a fill byte", single(h("0F")).bytes(), "null"},
      {"a set", single(h("C0")).bytes(), "unknown kind"},
      {"ASCII text with a byte above 0x7F", single(h("51E9")).bytes(), "above 0x7F"},
      {"text longer than the data", single(h("5F10FF61")).bytes(), "past the object area"},
      {"a length that is not an integer", single(h("5F5161")).bytes(), "not an integer"},
      {"UTF-16 text cut in half", single(h("620041")).bytes(), "past the object area"},
      {"an integer beyond 64 bits", single(h("1400000000000000010000000000000000")).bytes(), "beyond 64 bits"},
      {"an integer of 32 bytes", single(h("15") + QByteArray(32, '\0')).bytes(), "unknown size"},
      {"a real of two bytes", single(h("210000")).bytes(), "unknown size"},
      {"a date past the year 9999", single(realBytes(0x33, 1e12)).bytes(), "outside the years"},
      {"a date that is not a number", single(realBytes(0x33, std::nan(""))).bytes(), "outside the years"},
      {"a uid beyond 64 bits", single(h("8F01") + QByteArray(15, '\0')).bytes(), "beyond 64 bits"},
      {"nested past the depth limit", nestedArrays(258).bytes(), "too deeply"},
      {"shared arrays that double forty times", doubling.bytes(), "too many values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Error error;
    EXPECT_FALSE(kit::PropertyList::fromData(c.bytes, &error).has_value());
    EXPECT_EQ(error.domainText(), "PropertyList");
    EXPECT_EQ(error.code, 1);
    EXPECT_TRUE(error.description.contains(c.reason)) << error.description.toStdString();
  }
}

TEST(BinaryPropertyList, WritesTheSmallestLayoutThatHoldsTheList) {
  // References and offsets grow from one byte to two and four as the object count and the file grow.
  struct Case {
    int elements;
    int refSize;
    int offsetSize;
  };
  // 3 elements plus the root fit one-byte references. 300 elements give 301 objects, past 255, so
  // references take 2 bytes. 70000 elements pass 65535, so they take 4. Trailer bytes 6 and 7 are
  // offsetSize and refSize, as in Handmade's layout.
  for (const Case& c : {Case{3, 1, 1}, Case{300, 2, 2}, Case{70000, 4, 4}}) {
    SCOPED_TRACE(c.elements);
    QVariantList list;
    for (int i = 0; i < c.elements; ++i) list.append(qlonglong(i) * 1000);
    const auto bytes = kit::PropertyList::toBinary(list);
    ASSERT_TRUE(bytes.has_value());
    const QByteArray trailer = bytes->right(32);
    EXPECT_EQ(trailer[6], c.offsetSize);
    EXPECT_EQ(trailer[7], c.refSize);
    expectSameTree(*kit::PropertyList::fromData(*bytes), list);
  }
  // Equal texts and numbers are stored once: a thousand equal items cost one reference each.
  const QVariantList same(1000, QStringLiteral("the same long text, repeated"));
  const auto compact = kit::PropertyList::toBinary(same);
  ASSERT_TRUE(compact.has_value());
  EXPECT_LT(compact->size(), 1000 * 4);
  expectSameTree(*kit::PropertyList::fromData(*compact), same);
}

// ---- the other library, both ways ----

struct PlistFree {
  // Lets unique_ptr free a tree of the other library (libplist) with its own release function.
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistFree>;

// Seconds since 2001 that the other library's dates (32-bit seconds) can hold.
constexpr qint64 kDateEpoch = 978307200;

// Builds the other library's tree for a value; a map {"CF$UID": n} becomes a uid.
plist_t toOther(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QVariantMap: {
      const QVariantMap map = value.toMap();
      if (map.size() == 1 && map.contains("CF$UID")) return plist_new_uid(map.value("CF$UID").toULongLong());
      plist_t dict = plist_new_dict();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        plist_dict_set_item(dict, it.key().toUtf8().constData(), toOther(it.value()));
      }
      return dict;
    }
    case QMetaType::QVariantList: {
      plist_t array = plist_new_array();
      for (const QVariant& item : value.toList()) plist_array_append_item(array, toOther(item));
      return array;
    }
    case QMetaType::QString: return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::LongLong: return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double: return plist_new_real(value.toDouble());
    case QMetaType::Bool: return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::QByteArray: {
      const QByteArray data = value.toByteArray();
      return plist_new_data(data.constData(), static_cast<uint64_t>(data.size()));
    }
    case QMetaType::QDateTime:
      return plist_new_date(static_cast<int32_t>(value.toDateTime().toSecsSinceEpoch() - kDateEpoch), 0);
    // The failure is recorded, but a node is still returned so the tree being built stays
    // complete.
    default: ADD_FAILURE() << "no form for " << value.typeName(); return plist_new_bool(0);
  }
}

// Reads the other library's tree back into a value. Its integers have no sign, so the expected
// value says whether to take one as signed.
QVariant fromOther(plist_t node, const QVariant& expected) {
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (!item) break;
        const QString name = QString::fromUtf8(key);
        free(key);
        map.insert(name, fromOther(item, expected.toMap().value(name)));
      }
      free(iter);
      return map;
    }
    case PLIST_ARRAY: {
      QVariantList list;
      const QVariantList want = expected.toList();
      for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
        list.append(fromOther(plist_array_get_item(node, i), want.value(i)));
      }
      return list;
    }
    case PLIST_STRING: {
      char* text = nullptr;
      plist_get_string_val(node, &text);
      const QString result = QString::fromUtf8(text);
      free(text);
      // An empty text is returned as an empty, non-null QString, as text() produces on its side.
      return result.isNull() ? QString(QLatin1String("")) : result;
    }
    case PLIST_UINT: {
      uint64_t number = 0;
      plist_get_uint_val(node, &number);
      if (expected.typeId() == QMetaType::ULongLong) return QVariant::fromValue(qulonglong(number));
      return static_cast<qlonglong>(number);
    }
    case PLIST_REAL: {
      double number = 0;
      plist_get_real_val(node, &number);
      return number;
    }
    case PLIST_BOOLEAN: {
      uint8_t flag = 0;
      plist_get_bool_val(node, &flag);
      return flag != 0;
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      const QByteArray data(bytes, static_cast<qsizetype>(length));
      free(bytes);
      return data;
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t micros = 0;
      plist_get_date_val(node, &seconds, &micros);
      // The microseconds are ignored; the random dates fall on whole seconds.
      return QDateTime::fromSecsSinceEpoch(seconds + kDateEpoch, QTimeZone::utc());
    }
    case PLIST_UID: {
      uint64_t uid = 0;
      plist_get_uid_val(node, &uid);
      // A uid comes back as the one-key "CF$UID" map that toOther takes as a uid.
      return QVariantMap{{"CF$UID", static_cast<qlonglong>(uid)}};
    }
    // Any other kind of node becomes a text, so the comparison reports a kind mismatch.
    default: return QStringLiteral("<node of another kind>");
  }
}

// Random trees of every kind both libraries share. Texts hold no NUL (the other library's C
// strings end there); dates keep to its 32-bit seconds.
class RandomTree {
public:
  // The same seed always gives the same trees, so a failing round can be reproduced.
  explicit RandomTree(unsigned start) : rng_(start) {}

  // The root is always a container, since a text root is refused.
  QVariant container(int depth) { return pick(2) ? QVariant(map(depth)) : QVariant(list(depth)); }

  // Unsigned integers above the signed range only where the other library writes them as such.
  bool unsignedAbove = true;
  // Uids only where the other library writes (we write them back as dictionaries).
  bool uids = false;

private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  QVariantMap map(int depth) {
    QVariantMap result;
    // The top level holds up to 19 entries and deeper levels up to 5. Duplicate keys from text()
    // collapse into one entry of the map.
    for (int i = 0, n = pick(depth == 0 ? 20 : 6); i < n; ++i) result.insert(text(), value(depth + 1));
    return result;
  }
  QVariantList list(int depth) {
    QVariantList result;
    for (int i = 0, n = pick(depth == 0 ? 20 : 6); i < n; ++i) result.append(value(depth + 1));
    return result;
  }

  QString text() {
    static const char16_t* const parts[] = {u"a",  u"key", u"智慧豆", u"\U0001F600", u" ",
                                            u"\r", u"\n",  u"<&>",    u"é",          u"0123456789abcdef"};
    QString out;
    // Zero to three parts; zero parts yields an empty text.
    for (int i = 0, n = pick(4); i < n; ++i) out += QString::fromUtf16(parts[pick(std::size(parts))]);
    return out.isNull() ? QString(QLatin1String("")) : out;
  }

  QVariant value(int depth) {
    // Below depth 4, pick(8) leaves out cases 8 and 9, the containers, so a tree stops growing
    // after a few levels.
    switch (pick(depth > 4 ? 8 : 10)) {
      case 0: return text();
      case 1: {
        static const qlonglong edges[] = {0,
                                          1,
                                          255,
                                          256,
                                          65535,
                                          65536,
                                          -1,
                                          -255,
                                          4294967296LL,
                                          std::numeric_limits<qlonglong>::max(),
                                          std::numeric_limits<qlonglong>::min()};
        return edges[pick(std::size(edges))];
      }
      case 2:
        // Values from 2^63 upwards, which fit only in a qulonglong.
        if (unsignedAbove && pick(2)) return QVariant::fromValue((qulonglong(1) << 63) + qulonglong(rng_()));
        // mt19937 yields 32-bit numbers, so the difference of two of them lies between about -2^32
        // and 2^32, with either sign.
        return static_cast<qlonglong>(rng_()) - static_cast<qlonglong>(rng_());
      case 3: {
        static const double edges[] = {0.5, 1.5, -2.25, 0.1, 1e300, -0.0, 3.0};
        return pick(2) ? edges[pick(std::size(edges))] : static_cast<double>(rng_()) / 7.0;
      }
      case 4: return pick(2) == 1;
      case 5: {
        QByteArray data;
        for (int i = 0, n = pick(40); i < n; ++i) data += static_cast<char>(rng_());
        return data;
      }
      // The cast to qint32 gives a signed offset, so dates fall on both sides of the epoch and
      // stay within the other library's 32-bit seconds.
      case 6: return QDateTime::fromSecsSinceEpoch(kDateEpoch + static_cast<qint32>(rng_()), QTimeZone::utc());
      case 7:
        if (uids) return QVariantMap{{"CF$UID", static_cast<qlonglong>(rng_() % 100000)}};
        return text();
      default: return container(depth);
    }
  }

  std::mt19937 rng_;
};

TEST(BinaryPropertyList, TheOtherLibraryReadsWhatWeWrite) {
  // Our bytes, parsed by the other library and converted back, must give the same tree.
  RandomTree random(20240611);
  for (int round = 0; round < 300; ++round) {
    const QVariant tree = random.container(0);
    const auto bytes = kit::PropertyList::toBinary(tree);
    ASSERT_TRUE(bytes.has_value());
    plist_t raw = nullptr;
    plist_from_bin(bytes->constData(), static_cast<uint32_t>(bytes->size()), &raw);
    const PlistNode node(raw);
    // A null node means that the other library refused the bytes.
    ASSERT_NE(node, nullptr) << "round " << round;
    SCOPED_TRACE(round);
    expectSameTree(fromOther(node.get(), tree), tree);
    // A fatal failure inside expectSameTree returns only from that helper, so the loop checks for
    // one and stops at the first bad round.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Trees written by the other library must read back unchanged through our reader.
TEST(BinaryPropertyList, WeReadWhatTheOtherLibraryWrites) {
  RandomTree random(20240612);
  // It writes an unsigned value above the signed range in eight bytes, which every reader takes
  // as negative; so those stay out, and uids come in.
  random.unsignedAbove = false;
  random.uids = true;
  for (int round = 0; round < 300; ++round) {
    const QVariant tree = random.container(0);
    const PlistNode node(toOther(tree));
    char* raw = nullptr;
    uint32_t length = 0;
    // The buffer comes from the library and is released with its own free function after copying.
    plist_to_bin(node.get(), &raw, &length);
    ASSERT_NE(raw, nullptr);
    const QByteArray bytes(raw, static_cast<qsizetype>(length));
    plist_to_bin_free(raw);
    SCOPED_TRACE(round);
    kit::Error error;
    const auto value = kit::PropertyList::fromData(bytes, &error);
    ASSERT_TRUE(value.has_value()) << error.description.toStdString();
    expectSameTree(*value, tree);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// ---- memory ----

TEST(BinaryPropertyList, ReadingAndWritingLeaveNoMemoryBehind) {
  // 1000 pairs of an integer and a text make 3000 values, counting the inner lists.
  QVariantList list;
  for (int i = 0; i < 1000; ++i) list.append(QVariantList{qlonglong(i), QStringLiteral("x%1").arg(i)});
  const QByteArray bytes = *kit::PropertyList::toBinary(list);
  auto cycle = [&] {
    for (int i = 0; i < 50; ++i) {
      EXPECT_TRUE(kit::PropertyList::fromData(bytes).has_value());
      EXPECT_TRUE(kit::PropertyList::toBinary(list).has_value());
    }
  };
  // The first round fills any caches that are built on first use, so they do not count as growth.
  cycle();  // caches of the first use settle
  // uordblks is the number of bytes malloc has handed out and not yet taken back.
  const size_t before = mallinfo2().uordblks;
  cycle();
  const size_t after = mallinfo2().uordblks;
  // Fifty rounds over 3000 values: a leak of even a few bytes per value shows as megabytes.
  EXPECT_LT(after, before + 256 * 1024) << "grew by " << (after - before) << " bytes";
}

}  // namespace
