/*
 * Implements what every capture device shares: choosing the default video device, and the
 * configuration lock, zoom and focus state kept under one mutex. Each setter checks the lock, and
 * for focus the device's support, then stores the value. Only after releasing mu_ does it call the
 * device's apply hook, so a hook may read the getters without deadlocking.
 */
#include "platform/services/CaptureDevice.h"

#include <QDir>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/services/ImageFileFrameSource.h"
#include "platform/services/MediaLibrary.h"

namespace kit {
namespace {

// Guards gProvider, which the testing setter writes and defaultVideoDevice reads.
std::mutex gProviderMutex;
CaptureDevice::Provider gProvider;

}  // namespace

CaptureDevice::~CaptureDevice() = default;

std::shared_ptr<CaptureDevice> CaptureDevice::defaultVideoDevice() {
  // The provider is copied under the mutex and called outside it, so a provider that itself sets a
  // new provider does not deadlock.
  Provider provider;
  {
    std::lock_guard lock(gProviderMutex);
    provider = gProvider;
  }
  // A set provider's answer is final, even when it is null; the camera and picture fallbacks are
  // reached only without a provider.
  if (provider) return provider();
  if (auto camera = MediaLibrary::makeDefaultCamera()) return camera;
  QString pictures = qEnvironmentVariable("FLOWAPP_SCANNER_IMAGES");
  // An unset or empty variable falls back to the folder in the app home.
  if (pictures.isEmpty()) pictures = QDir(Paths::home()).filePath(QStringLiteral("scanner"));
  return ImageFileFrameSource::make(pictures);
}

void CaptureDevice::setDefaultVideoDeviceProviderForTesting(Provider provider) {
  std::lock_guard lock(gProviderMutex);
  gProvider = std::move(provider);
}

bool CaptureDevice::lockForConfiguration(Error* error) {
  // The lock is a plain flag with no count: taking it twice needs only one unlock to release it.
  if (!canLockForConfiguration(error)) return false;
  std::lock_guard lock(mu_);
  locked_ = true;
  return true;
}

void CaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mu_);
  locked_ = false;
}

bool CaptureDevice::isLockedForConfiguration() const {
  std::lock_guard lock(mu_);
  return locked_;
}

double CaptureDevice::videoZoomFactor() const {
  std::lock_guard lock(mu_);
  return zoom_;
}

void CaptureDevice::setVideoZoomFactor(double factor) {
  // The upper bound is never below 1, so std::clamp always gets a valid range; a device reporting
  // a maximum of 0.5 gets clamp(factor, 1, 1) = 1.
  const double limit = std::max(1.0, maxVideoZoomFactor());
  double applied = 0;
  {
    std::lock_guard lock(mu_);
    if (!locked_) {
      log(QStringLiteral("capture device %1: zoom change without the configuration lock, ignored")
              .arg(localizedName()));
      return;
    }
    // NaN or infinity keeps the current zoom. With a maximum of 4, a factor of 6 stores 4 and a
    // factor of 0.3 stores 1.
    zoom_ = std::isfinite(factor) ? std::clamp(factor, 1.0, limit) : zoom_;
    applied = zoom_;
  }
  // Runs outside mu_ with the value just stored, even for a non-finite factor, which passes the
  // unchanged zoom.
  applyVideoZoomFactor(applied);
}

CaptureDevice::FocusMode CaptureDevice::focusMode() const {
  std::lock_guard lock(mu_);
  return focus_;
}

void CaptureDevice::setFocusMode(FocusMode mode) {
  // Support is checked before the lock, so an unsupported mode is logged as such even when the
  // lock is not held.
  if (!isFocusModeSupported(mode)) {
    log(QStringLiteral("capture device %1: focus mode %2 not supported, ignored")
            .arg(localizedName(), QString::number(int(mode))));
    return;
  }
  {
    std::lock_guard lock(mu_);
    if (!locked_) {
      log(QStringLiteral("capture device %1: focus change without the configuration lock, ignored")
              .arg(localizedName()));
      return;
    }
    focus_ = mode;
  }
  applyFocusMode(mode);
}

}  // namespace kit
