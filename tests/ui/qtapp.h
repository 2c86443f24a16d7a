#pragma once
// One QApplication for a whole test program (run offscreen by ctest).
#include <QApplication>

#include "recording_boxes.h"

namespace tw::test {

inline QApplication& qtApp() {
  static int argc = 1;
  static char arg0[] = "tw_test";
  static char* argv[] = {arg0, nullptr};
  // Never destroyed: Qt's input devices (made by the test clicks) must not
  // outlive it at exit, and it stays reachable for leak checkers.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace tw::test
