/*
 * Passes the load and memory-warning callbacks straight to the base screen.
 */
#include "shell/CommonProViewController.h"

void CommonProViewController::viewDidLoad() { BaseViewController::viewDidLoad(); }

void CommonProViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }
