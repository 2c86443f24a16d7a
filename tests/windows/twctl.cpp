// twctl: drives the drawing application over COM from the tests' scripts.
//   twctl quit                 the running application saves and ends
//   twctl text TEXT            writes TEXT into the first event's name cell
//                              and prints what reading it back gives
//   twctl raise                makes the application fail; prints the error
//   twctl select ID            selects the shape with that ID in the window
//   twctl selection            prints the IDs of the selected shapes, one a line
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drawing/events.h"
#include "platform/com/com_backend.h"
#include "platform/com/console.h"
#include "platform/error.h"

namespace {

void print(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

tw::AutoRef firstEvent(const tw::AutoRef& app) {
  const tw::AutoRef shapes = app.getRef("ActivePage").getRef("Shapes");
  const std::int32_t n = shapes.get("Count").toInt();
  for (std::int32_t i = 1; i <= n; ++i) {
    tw::AutoRef s = shapes.getRef("Item", {i});
    if (tw::IsEventName(s.get("Name").toText())) return s;
  }
  throw tw::Error(tw::errkind::kGeneral, "no event on the page");
}

}  // namespace

int main() {
  const std::vector<std::string> args = tw::com::startUtf8Console();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: twctl quit | text TEXT | raise | select ID | selection\n");
    return 2;
  }
  auto backend = tw::com::makeComBackend();
  try {
    tw::AutoRef app = backend->attach();
    if (args[1] == "quit") {
      app.call("Quit");
    } else if (args[1] == "text" && args.size() == 3) {
      const tw::AutoRef cell = firstEvent(app).getRef(
          "CellsSRC", {tw::visSectionProp, std::int32_t{3}, tw::visCustPropsValue});
      std::string quoted = "\"";
      for (char c : args[2]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      cell.put("FormulaU", quoted + "\"");
      print(cell.get("FormulaU").toText() + "\n");
      print(tw::StripQuotes(cell.get("FormulaU").toText()) + "\n");
    } else if (args[1] == "select" && args.size() == 3) {
      const tw::AutoRef shape =
          app.getRef("ActivePage").getRef("Shapes").getRef("ItemFromID", {std::stoi(args[2])});
      app.getRef("ActiveWindow").call("Select", {shape.asVariant(), tw::visSelect});
    } else if (args[1] == "selection") {
      const tw::AutoRef selection = app.getRef("ActiveWindow").getRef("Selection");
      for (std::int32_t i = 1, n = selection.get("Count").toInt(); i <= n; ++i)
        print(std::to_string(selection.getRef("Item", {i}).get("ID").toInt()) + "\n");
    } else if (args[1] == "raise") {
      app.getRef("Documents").get("Item", {"No such stencil.vss"});
    } else {
      std::fprintf(stderr, "twctl: unknown request\n");
      return 2;
    }
  } catch (const std::exception& e) {
    print("error " + tw::errorKind(e) + ": " + e.what() + "\n");
    return 1;
  }
  return 0;
}
