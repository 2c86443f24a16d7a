// Makes the small plan the editor's end-to-end tests open, and prints what a
// saved drawing holds, for the test script to check.
//   editor_plan_tool make OUT.vsdx    prints "A=<id> B=<id> E=<id>"
//   editor_plan_tool check OUT.vsdx   a plan with something of every kind
//                                     for the network check to find; prints
//                                     "A=<id> ... G=<id> L=<id>"
//   editor_plan_tool dump FILE.vsdx   prints one line per event and connector
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "drawing/events.h"
#include "drawing/predecessors.h"
#include "drawing/stencil.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/vsdx/package.h"

namespace {

using tw::AutoRef;

// Drops the event master at page point (x, y) and writes row i of its properties from values[i];
// values must hold at least EventRowCount strings, since each row indexes it unchecked.
AutoRef dropEvent(const AutoRef& app, std::int32_t x, std::int32_t y,
                  const std::vector<std::string>& values) {
  const AutoRef master = tw::StencilMaster(app, tw::EventMasterName);
  AutoRef s = app.getRef("ActivePage").getRef("Drop", {master.asVariant(), x, y});
  for (std::int32_t row = 0; row < tw::EventRowCount; ++row)
    tw::WritePropValue(s, row, values[static_cast<std::size_t>(row)]);
  return s;
}

// A cell's result in internal units, as a double; dump uses it for pins, connection points and
// connector ends.
double result(const AutoRef& shape, const char* cell) {
  return shape.getRef("Cells", {cell}).get("ResultIU").toDouble();
}

// A new drawing with three events where only A is linked to E, so B is an event without links; the
// IDs are printed so the script can find each shape in the saved file.
int make(const std::string& out) {
  auto app = tw::drawapp::DrawingApp::createNew("plan.vsdx");
  // The global is set for the run and cleared before the function returns, so it does not outlive
  // the application held by app.
  tw::VisioApp = app->application();
  const AutoRef a =
      dropEvent(tw::VisioApp, 1, 6,
                {"P1", "Отдел главного конструктора", "1.1.1", "Разработка технического задания",
                 "100", "", "10.01.2026", "12.01.2026"});
  // B is 40 percent done and its extra text holds quotes, which are written as they stand.
  const AutoRef b =
      dropEvent(tw::VisioApp, 1, 3,
                {"P2", "Цех № 1 механообработки", "1.6.2", "Изготовление опытного образца", "40",
                 "Материал \"Ст3\"", "01.03.2026", ""});
  const AutoRef e = dropEvent(tw::VisioApp, 5, 5,
                              {"P3", "Отдел технического контроля", "1.10.3",
                               "Приёмочные испытания", "0", "", "15.04.2026", ""});
  // The one connector, from A to E; B is left without any link.
  tw::DropConnector(tw::VisioApp, a, e);
  // The drawing is stored into a fresh package first and only then saved to out.
  tw::vsdx::Package package;
  app->store(package);
  package.save(out);
  std::printf("A=%d B=%d E=%d\n", a.get("ID").toInt(), b.get("ID").toInt(), e.get("ID").toInt());
  tw::VisioApp.reset();
  return 0;
}

// With --today 2026-03-10 the network check finds: the loop F-G; C planned
// before its predecessor B, E done while B is not; B and C late; B and C
// numbered alike, E without a number; the connector L glued only at A; D's
// planned date unreadable.
int makeCheck(const std::string& out) {
  // Each event below is made to trip one finding at the date given above; for example B is planned
  // for 01.03.2026, before 10.03, at 50 percent.
  auto app = tw::drawapp::DrawingApp::createNew("check.vsdx");
  tw::VisioApp = app->application();
  const AutoRef a =
      dropEvent(tw::VisioApp, 1, 6,
                {"P1", "ОГК", "1.1", "Техническое задание", "100", "", "10.01.2026", "12.01.2026"});
  const AutoRef b = dropEvent(tw::VisioApp, 4, 6,
                              {"P2", "ОГК", "1.2", "Эскизный проект", "50", "", "01.03.2026", ""});
  // C shares the number P2 with B and is planned for 15.02, before B's 01.03.
  const AutoRef c = dropEvent(tw::VisioApp, 7, 6,
                              {"P2", "КБ-1", "1.3", "Рабочий проект", "0", "", "15.02.2026", ""});
  // 31.02.2026 is no real day, so D's planned date cannot be read.
  const AutoRef d =
      dropEvent(tw::VisioApp, 4, 3,
                {"P4", "Цех № 1", "2.1", "Закупка материалов", "10", "", "31.02.2026", ""});
  // E has no number and is 100 percent done with an actual date, while its predecessor B is only
  // half done.
  const AutoRef e = dropEvent(tw::VisioApp, 7, 3,
                              {"", "ОТК", "2.2", "Входной контроль", "100", "", "", "05.03.2026"});
  const AutoRef f =
      dropEvent(tw::VisioApp, 1, 1, {"P6", "ОГТ", "3.1", "Технология", "", "", "", ""});
  const AutoRef g = dropEvent(tw::VisioApp, 4, 1, {"P7", "ОГТ", "3.2", "Оснастка", "", "", "", ""});
  tw::DropConnector(tw::VisioApp, a, b);
  tw::DropConnector(tw::VisioApp, b, c);
  tw::DropConnector(tw::VisioApp, b, e);
  tw::DropConnector(tw::VisioApp, a, d);
  // F to G and then G to F close a loop of two events.
  tw::DropConnector(tw::VisioApp, f, g);
  tw::DropConnector(tw::VisioApp, g, f);
  // L is a bare connector dropped at (2, 8) whose begin alone is glued, to A's first connection
  // point; its end stays free.
  const AutoRef l =
      tw::VisioApp.getRef("ActivePage")
          .getRef("Drop", {tw::StencilMaster(tw::VisioApp, tw::ConnectorMasterName).asVariant(),
                           std::int32_t{2}, std::int32_t{8}});
  l.getRef("Cells", {"BeginX"}).call("GlueTo", {a.getRef("Cells", {"Connections.X1"}).asVariant()});
  tw::vsdx::Package package;
  app->store(package);
  package.save(out);
  // Pairs each letter with its shape so the IDs print in this order.
  const std::pair<const char*, const AutoRef*> named[] = {
      {"A", &a}, {"B", &b}, {"C", &c}, {"D", &d}, {"E", &e}, {"F", &f}, {"G", &g}, {"L", &l}};
  for (const auto& [name, shape] : named)
    std::printf("%s%s=%d", name[0] == 'A' ? "" : " ", name, shape->get("ID").toInt());
  std::printf("\n");
  tw::VisioApp.reset();
  return 0;
}

// event ID|row0|...|row7
// connector ID|BeginX->ID.Cell|EndX->ID.Cell|ends on their points: yes/no
int dump(const std::string& file) {
  auto app = tw::drawapp::DrawingApp::load(tw::vsdx::Package::load(file), file);
  tw::VisioApp = app->application();
  // Events are recognised by name; every other shape on the page is printed as a connector.
  const AutoRef shapes = tw::VisioApp.getRef("ActivePage").getRef("Shapes");
  for (std::int32_t i = 1, n = shapes.get("Count").toInt(); i <= n; ++i) {
    const AutoRef s = shapes.getRef("Item", {i});
    if (tw::IsEventName(s.get("Name").toText())) {
      std::cout << "event " << s.get("ID").toInt();
      for (std::int32_t row = 0; row < tw::EventRowCount; ++row)
        std::cout << '|' << tw::StripQuotes(tw::ReadPropFormula(s, row));
      std::cout << "|pin=" << result(s, "PinX") << ',' << result(s, "PinY") << '\n';
      continue;
    }
    std::cout << "connector " << s.get("ID").toInt();
    const AutoRef connects = s.getRef("Connects");
    // Stays yes for a connector with no connects at all.
    bool onPoints = true;
    for (std::int32_t j = 1, m = connects.get("Count").toInt(); j <= m; ++j) {
      const AutoRef c = connects.getRef("Item", {j});
      // FromCell is the connector's own end cell, ToCell the connection point cell on the target
      // shape.
      const std::string from = c.getRef("FromCell").get("Name").toText();
      const AutoRef toCell = c.getRef("ToCell");
      const std::string to = toCell.get("Name").toText();
      const AutoRef target = toCell.getRef("Shape");
      std::cout << '|' << from << "->" << target.get("ID").toInt() << '.' << to;
      // Where the end is drawn against where the point is on the page.
      const std::string yCell = to.substr(0, to.size() - 2) + "Y" + to.substr(to.size() - 1);
      // Page position of the point is the target's pin less its local pin plus the point's local
      // X: PinX 4, LocPinX 0.5, X1 0.25 gives 3.75.
      const double px =
          result(target, "PinX") - result(target, "LocPinX") + toCell.get("ResultIU").toDouble();
      const double py =
          result(target, "PinY") - result(target, "LocPinY") + result(target, yCell.c_str());
      // Any end other than BeginX is compared against the End cells.
      const std::string end = from == "BeginX" ? "Begin" : "End";
      const double ex = result(s, (end + "X").c_str()), ey = result(s, (end + "Y").c_str());
      // A gap over 1e-6 on either axis marks the connector as not on its points.
      if (std::fabs(px - ex) > 1e-6 || std::fabs(py - ey) > 1e-6) onPoints = false;
    }
    std::cout << "|ends on points: " << (onPoints ? "yes" : "no") << '\n';
  }
  tw::VisioApp.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // argc must exceed 2 before argv[2] is read; with fewer arguments the empty string matches no
    // command and the usage is shown. Arguments after the file are ignored.
    const std::string what = argc > 2 ? argv[1] : "";
    if (what == "make") return make(argv[2]);
    if (what == "check") return makeCheck(argv[2]);
    if (what == "dump") return dump(argv[2]);
    std::cerr << "usage: editor_plan_tool make|check|dump FILE.vsdx\n";
    return 2;
  } catch (const std::exception& e) {
    // Any error thrown while making or reading a drawing ends the run with code 1 and its message.
    std::cerr << "editor_plan_tool: " << e.what() << '\n';
    return 1;
  }
}
