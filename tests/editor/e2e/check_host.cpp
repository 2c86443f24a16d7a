// The network check's dialog over a drawing file, as the program shows it,
// with the drawing application left in reach: once the dialog is closed, the
// shapes selected in its window are printed, so that a test sees what a
// double-click selected.
//   check_host FILE.vsdx YYYY-MM-DD    prints "selected: ID ID ..."
#include <QApplication>
#include <cstdio>
#include <string>

#include "drawing/network.h"
#include "drawing/network_check.h"
#include "editor/network_check_dialog.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/error.h"
#include "platform/vsdx/package.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: check_host FILE.vsdx YYYY-MM-DD\n");
    return 2;
  }
  try {
    const std::optional<tw::Date> today = tw::ParseIsoDate(argv[2]);
    if (!today) throw tw::Error(tw::errkind::kGeneral, "not a date");
    auto app = tw::drawapp::DrawingApp::load(tw::vsdx::Package::load(argv[1]), argv[1]);
    const tw::AutoRef application = app->application();
    const tw::AutoRef page = application.getRef("ActivePage");
    tw::ShowNetworkCheck(application, page, tw::CheckNetwork(tw::ReadPageNetwork(page), *today));
    const tw::AutoRef selection = application.getRef("ActiveWindow").getRef("Selection");
    std::string ids;
    for (std::int32_t i = 1, n = selection.get("Count").toInt(); i <= n; ++i)
      ids += " " + std::to_string(selection.getRef("Item", {i}).get("ID").toInt());
    std::printf("selected:%s\n", ids.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "check_host: %s: %s\n", tw::errorKind(e).c_str(), e.what());
    return 1;
  }
}
