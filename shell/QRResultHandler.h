#pragma once

#include <QString>

// What the in-app web view does with a code the QR scanner read for its page: the payload's
// prefix, tested on a lower-cased copy in the order "encrypt://", "page://", "custom://",
// "flowcard://", decides; the rest after the prefix keeps the case it was scanned in. The web
// view screen carries the decision out (WebViewController::QR_codeCheckWithString).
class QRResultHandler {
public:
  QRResultHandler() = delete;

  enum class Kind {
    Encrypt,      // "encrypt://": nothing for the page; the scanner closes
    Page,         // "page://" with a page id and a parameter: opened by page routing
    Answer,       // "custom://", "flowcard://": the page's callback gets the rest
    Unsupported,  // anything else, or a "page://" that is not exactly two parts
  };

  struct Decision {
    Kind kind = Kind::Unsupported;
    // The text after the prefix (Encrypt, Page, Answer).
    QString rest;
    // Page: the two parts of the rest around its one ";".
    QString pageId;
    QString paramStr;
    // Answer: "(callback)('rest')", the rest escaped as a script string.
    QString script;
  };

  [[nodiscard]] static Decision decide(const QString& scanned, const QString& callback);

  // The error toast for a code the app does not take.
  static inline const QString kUnsupportedText = QStringLiteral("不支持你扫描的二维码格式!");
  // Seconds between closing the scanner and answering the page.
  static constexpr double kAnswerDelay = 0.8;
};
