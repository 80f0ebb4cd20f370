#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

#include "base/ImageSizeProbe.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

namespace kit {
class Timer;
class View;
}  // namespace kit

// The common base of the app's screens: the navigation bar's look and back button, the share
// entry, page-id and advertisement routing, the remote image size probe and the disclaimer
// banner. Screens are made with std::make_shared and call the base viewDidLoad first.
class BaseViewController : public kit::ViewController {
public:
  BaseViewController();
  ~BaseViewController() override;

  // --- Navigation bar ---
  // Puts the "back" image button on the left, except on a screen whose showsBackButton() is false
  // (the home screen and its subclasses).
  void initBaseNav();
  // Pops this screen off its navigation controller, animated. The right drawer and the
  // profile screen override it.
  virtual void back();
  void showNavLoadingOnRight();
  void hideNavLoadingOnRight();

  // --- Lifecycle ---
  // Styles the navigation bar (white bold 17 pt title, tint 19/183/246, opaque) and the view's
  // "#FBFBFB" background; subclasses call it first from their own viewDidLoad.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

  // --- Hooks (empty here) ---
  virtual void assureLoginSuccessed(std::function<void()> block);
  virtual void loginTaped(const QVariant& sender);
  // Called after every successful share made through shareWithSourceId.
  virtual void onShareSuccess();
  virtual void loginChangedRefresh();
  [[nodiscard]] virtual bool needCustomNavBar();
  // False on the home screen, which is the root of the app and has nothing to go back to.
  [[nodiscard]] virtual bool showsBackButton() const;

  // --- Share entry ---
  // Hands the share to the share coordinator with this screen; its success calls onShareSuccess.
  void shareWithSourceId(std::int32_t sourceId, std::int32_t objId, const QString& objName, const QString& title,
                         const QString& imageUrl, const QString& content, const QString& url);

  // --- Routing ---
  // pageId: anything with an integer value (the script bridge passes text). paramStr: JSON text
  // of the page's parameters, or empty.
  void goPageId(const QVariant& pageId, const QString& paramStr);
  // adId, title and image are not used; they are kept so callers pass the advertisement whole.
  void JumpToPageByAdInfoWithId(qint64 adId, const QString& title, qint64 openType, qint64 clientRedirect,
                                const QString& image, const QString& url, qint64 objId);

  // --- Outside the app ---
  // What a web address that nothing on this computer opens shows.
  static inline const QString kBrowserFailedText = QStringLiteral("打开失败，请确定已安装浏览器");
  // Hands the address to the system (a desktop's program for its kind); when nothing takes it,
  // says so in an error toast on this screen, where the tap would otherwise seem to do nothing.
  // True when it was handed on.
  bool openOutside(const QString& url, const QString& failureText = kBrowserFailedText);

  // --- Remote image size probe ---
  // Pixel size of a remote image (a QUrl or its text); zero when unknown. Blocks the calling
  // thread for up to two requests (ranged read, then the whole image).
  [[nodiscard]] kit::Size getImageSizeWithURL(const QVariant& url);
  // Each adds its "Range" header to the request, sends it synchronously and reads the header
  // bytes; zero size when the reply does not fit. (The probe itself is ImageSizeProbe, which the
  // earning screens use as well.)
  [[nodiscard]] kit::Size getPNGImageSizeWithRequest(ImageSizeProbe::Request& request);
  [[nodiscard]] kit::Size getGIFImageSizeWithRequest(ImageSizeProbe::Request& request);
  [[nodiscard]] kit::Size getJPGImageSizeWithRequest(ImageSizeProbe::Request& request);
  // The same probe on a worker thread; completion runs on the main queue while this screen is
  // still alive. For callers that need not block the main thread. `cancelled` (asked on the
  // worker) stops the probe's requests; the completion then gets the zero size.
  void getImageSizeWithURLAsync(const QVariant& url, std::function<void(kit::Size)> completion,
                                std::function<bool()> cancelled = {});

  // --- Disclaimer banner ---
  // Slides in "所有活动与苹果公司无关" above the bottom and removes it at the sixth tick of a
  // one-second timer. A second call while one is up restarts it (one banner, one timer).
  void showAppleStatement();
  void timerCloseBtn(kit::Timer& timer);
  void removeAppleStatament();

  // --- For tests and subclasses ---
  [[nodiscard]] const std::shared_ptr<kit::View>& appleStatementView() const { return appleStatementView_; }
  [[nodiscard]] bool isAppleStatementTimerRunning() const { return timer != nullptr; }
  [[nodiscard]] qint64 appleStatementTimeCount() const { return TimeCount; }
  // This screen as a shared pointer of its own kind (null while not held by one).
  [[nodiscard]] std::shared_ptr<BaseViewController> sharedBase();

private:
  void styleNavigationBar();
  void pushRouted(const std::shared_ptr<kit::ViewController>& screen);

  std::shared_ptr<kit::View> appleStatementView_;
  std::shared_ptr<kit::Timer> timer;
  qint64 TimeCount = 0;
};
