// The read-only listing of a page's events for planners without Visio.
#include <ostream>
#include <string>
#include <vector>

#include "backends.h"
#include "drawing/events.h"
#include "drawing/page_events.h"
#include "drawing/predecessors.h"
#include "platform/error.h"

namespace tw {

namespace {

// One line per event: tabs and line breaks inside a value are shown escaped.
std::string oneLine(const std::string& text) {
  std::string r;
  for (const char c : text) {
    switch (c) {
      case '\t':
        r += "\\t";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\r':
        r += "\\r";
        break;
      case '\\':
        r += "\\\\";
        break;
      default:
        r += c;
    }
  }
  return r;
}

}  // namespace

int ListEvents(const FileMode& mode, std::ostream& out, std::ostream& err) {
  // A listing reads what is there; only a command may create a drawing.
  auto backend = makeFileBackend(mode, MissingDrawing::Refuse);
  try {
    const AutoRef app = backend->attach();
    const AutoRef page = app.getRef("ActivePage");
    std::vector<std::string> lines;
    for (PageEvents e(page.getRef("Shapes")); e.next();) {
      const AutoRef& shape = e.shape();
      const std::int32_t id = shape.get("ID").toInt();
      std::string line = std::to_string(id) + "\t" + oneLine(e.name());
      for (std::int32_t row = 0; row < EventRowCount; ++row)
        line += "\t" + oneLine(ReadPropText(shape, row));
      std::string preds;
      for (const LinkedEvent& p : LinkedPredecessors(shape, id)) {
        std::string number = ReadPropText(p.shape, RowNumber);
        if (number.empty()) number = "#" + std::to_string(p.id);
        preds += (preds.empty() ? "" : ",") + oneLine(number);
      }
      lines.push_back(line + "\t" + preds);
    }
    out << "# " << mode.drawing << ", page \"" << page.get("Name").toText()
        << "\": " << lines.size() << " events\n"
        << "ID\tShape\tНомер\tПодразделение\tКод\tНаименование\tПроцент\tДоп. информация\t"
           "Плановая дата\tФактическая дата\tПредшествующие\n";
    for (const auto& l : lines) out << l << "\n";
    out.flush();
    return 0;
  } catch (const std::exception& e) {
    err << errorLine(e);
    return 1;
  }
}

}  // namespace tw
