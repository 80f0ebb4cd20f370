/*
 * Sets up the spare screen: the base screen's setup, then the kTitle title and a white background.
 */
#include "shell/Welfare_ViewController.h"

#include "platform/graphics/Color.h"

void Welfare_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
}

void Welfare_ViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }
