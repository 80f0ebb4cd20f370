#pragma once

#include <QString>

#include <memory>

#include "platform/ui/View.h"

namespace kit {

class Button;
class ImageView;
class Label;

// A link shown as a QR code over a shade, for sharing to a phone-only platform: the phone's
// camera reads the code. "关闭" or a tap on the shade removes it. Main thread.
class ShareQrPanel : public View {
public:
  static constexpr double kCodeSide = 220;

  // None when the text does not fit in a QR code.
  [[nodiscard]] static std::shared_ptr<ShareQrPanel> make(const QString& text, const QString& heading);

  void showIn(const std::shared_ptr<View>& host);
  void close();

  [[nodiscard]] const QString& text() const { return text_; }
  [[nodiscard]] const std::shared_ptr<ImageView>& codeView() const { return code_; }
  [[nodiscard]] const std::shared_ptr<Label>& headingLabel() const { return heading_; }
  [[nodiscard]] const std::shared_ptr<Button>& closeButton() const { return close_; }

  void layoutSubviews() override;

  explicit ShareQrPanel(QString text);

private:
  QString text_;
  std::shared_ptr<View> card_;
  std::shared_ptr<ImageView> code_;
  std::shared_ptr<Label> heading_;
  std::shared_ptr<Label> link_;
  std::shared_ptr<Button> close_;
};

}  // namespace kit
