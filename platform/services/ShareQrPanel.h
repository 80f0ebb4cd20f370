#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {

class Button;
class ImageView;
class Label;

// A link shown as a QR code over a shade, for sharing to a phone-only platform: the phone's
// camera reads the code. "已分享" says the user shared it from the phone; "关闭" or a tap on the
// shade gives up. Either removes the panel and tells the callback once. Main thread.
class ShareQrPanel : public View {
public:
  static constexpr double kCodeSide = 220;
  // Told once, when the panel goes: true after "已分享", false when closed otherwise.
  using Ended = std::function<void(bool shared)>;

  // None when the text does not fit in a QR code.
  [[nodiscard]] static std::shared_ptr<ShareQrPanel> make(const QString& text, const QString& heading);

  void setEnded(Ended ended) { ended_ = std::move(ended); }
  void showIn(const std::shared_ptr<View>& host);
  // Removes the panel as not shared.
  void close();
  // Removes the panel as shared.
  void confirmShared();

  [[nodiscard]] const QString& text() const { return text_; }
  [[nodiscard]] const std::shared_ptr<ImageView>& codeView() const { return code_; }
  [[nodiscard]] const std::shared_ptr<Label>& headingLabel() const { return heading_; }
  [[nodiscard]] const std::shared_ptr<Button>& closeButton() const { return close_; }
  [[nodiscard]] const std::shared_ptr<Button>& sharedButton() const { return shared_; }

  void layoutSubviews() override;

  explicit ShareQrPanel(QString text);

private:
  void end(bool shared);

  QString text_;
  std::shared_ptr<View> card_;
  std::shared_ptr<ImageView> code_;
  std::shared_ptr<Label> heading_;
  std::shared_ptr<Label> link_;
  std::shared_ptr<Button> close_;
  std::shared_ptr<Button> shared_;
  Ended ended_;
};

}  // namespace kit
