// The data layer's warnings as the program shows them: each as one box, with
// the icon its level asks for; an error as the application reports errors.
#include "ui/warning_boxes.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "qtapp.h"

namespace tw {
namespace {

TEST(WarningBoxes, EachWarningIsOneBoxWithItsIconAndAnErrorIsTheApplicationsReport) {
  test::qtApp();
  test::RecordingBoxes boxes;
  setMessageBoxes(&boxes);
  installWarningBoxes();
  warnings().warn(WarningLevel::Warning, QStringLiteral("Warning"), QStringLiteral("no base"));
  warnings().warn(WarningLevel::Information, QStringLiteral("tarnwick"), QStringLiteral("no row"));
  warnings().error(Error(errkind::kDatabase, "I/O error"));
  setWarnings(nullptr);
  setMessageBoxes(nullptr);

  struct Expected {
    MsgIcon icon;
    const char* caption;
    const char* text;
  };
  const Expected expected[] = {
      {MsgIcon::Warning, "Warning", "no base"},
      {MsgIcon::Information, "tarnwick", "no row"},
      {MsgIcon::Error, "Application Error", "EFIBInterBaseError: I/O error"},
  };
  ASSERT_EQ(boxes.shown.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(boxes.shown[i].icon, expected[i].icon) << i;
    EXPECT_EQ(boxes.shown[i].caption, QString::fromUtf8(expected[i].caption)) << i;
    EXPECT_EQ(boxes.shown[i].text, QString::fromUtf8(expected[i].text)) << i;
  }
}

}  // namespace
}  // namespace tw
