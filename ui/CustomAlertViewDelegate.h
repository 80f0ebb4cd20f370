#pragma once

class CustomAlertView;

// Told which button dismissed the custom alert.
class CustomAlertViewDelegate {
public:
  virtual ~CustomAlertViewDelegate() = default;
  virtual void customAlertViewDidDismissWithButtonIndex(CustomAlertView& alertView, long index) = 0;
};
