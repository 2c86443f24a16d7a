// Batched reads and writes of cells on the in-process application: the same
// formulas, writes and errors as one call per cell, whether the batched
// members serve or not (an older server, IDs past the 16-bit stream, cells
// that do not exist).
#include "drawing/cells.h"

#include <gmock/gmock.h>

#include <set>

using ::testing::ElementsAre;

#include "drawing/events.h"
#include "drawing/stencil.h"
#include "edited_drawing.h"
#include "failing_app.h"
#include "platform/automation/counting.h"

namespace tw::test {
namespace {

const std::vector<CellSRC> kRows123 = {{visSectionProp, RowSubdivision, visCustPropsValue},
                                       {visSectionProp, RowCode, visCustPropsValue},
                                       {visSectionProp, RowName, visCustPropsValue}};

// A page of four events with values in rows 1 to 3 and, between them, two
// connectors: shapes without Shape Data.
struct Page {
  std::unique_ptr<drawapp::DrawingApp> app = drawapp::DrawingApp::createNew();
  EditedDrawing edited;

  Page() {
    const AutoRef application = app->application();
    const AutoRef page = application.getRef("ActivePage");
    const AutoRef event = StencilMaster(application, EventMasterName);
    const AutoRef connector = StencilMaster(application, ConnectorMasterName);
    for (int i = 0; i < 6; ++i) {
      const bool isEvent = i != 1 && i != 4;
      const AutoRef s = page.getRef(
          "Drop", {(isEvent ? event : connector).asVariant(), std::int32_t{i}, std::int32_t{1}});
      if (!isEvent) continue;
      WritePropValue(s, RowSubdivision, "Отдел " + std::to_string(i));
      WritePropValue(s, RowCode, std::to_string(i));
      WritePropValue(s, RowName, "Событие \"" + std::to_string(i) + "\"");
    }
  }

  // The drawing again with some shapes' IDs past what 16 bits hold: shape
  // `index` gets 65,536 + `alias`, which 16 bits would cut down to `alias`,
  // another shape's ID (shape i has ID i + 1).
  void bigIds(const std::vector<std::pair<std::size_t, int>>& which) {
    edited = reloadEdited(*app, [&](std::vector<pugi::xml_node>& shapes) {
      for (const auto& [index, alias] : which)
        shapes.at(index).attribute("ID").set_value(65536 + alias);
    });
  }

  AutoRef application() const {
    return edited.app ? edited.app->application() : app->application();
  }

  std::vector<PageShape> shapes(const AutoRef& application) const {
    std::vector<PageShape> out;
    const AutoRef all = application.getRef("ActivePage").getRef("Shapes");
    for (std::int32_t i = 1, n = all.get("Count").toInt(); i <= n; ++i) {
      const AutoRef s = all.getRef("Item", {i});
      out.push_back({s, s.get("ID").toInt()});
    }
    return out;
  }
};

// What reading the cells one at a time gives: each formula, or the first
// error's text (and nothing after it).
std::vector<std::string> oneByOne(const std::vector<PageShape>& shapes,
                                  const std::vector<CellSRC>& cells, MissingCell missing) {
  std::vector<std::string> out;
  try {
    for (const PageShape& s : shapes)
      for (const CellSRC& c : cells)
        out.push_back(
            missing == MissingCell::ReadsEmpty
                ? ReadPropFormula(s.shape, c.row)
                : s.shape.getRef("CellsSRC", {c.section, c.row, c.cell}).get("FormulaU").toText());
  } catch (const Error& e) {
    out.push_back(std::string("error: ") + e.what());
  }
  return out;
}

std::vector<std::string> batched(const CellFormulas& read, std::size_t shapes, std::size_t cells) {
  std::vector<std::string> out;
  try {
    for (std::size_t s = 0; s < shapes; ++s)
      for (std::size_t c = 0; c < cells; ++c) out.push_back(read.at(s, c));
  } catch (const Error& e) {
    out.push_back(std::string("error: ") + e.what());
  }
  return out;
}

bool isEvent(const PageShape& s) {
  return IsEventName(s.shape.get("Name").toText());
}

struct ReadCase {
  const char* what;
  bool eventsOnly;                                  // no shape without the rows
  std::vector<std::pair<std::size_t, int>> bigIds;  // see Page::bigIds
  std::set<std::string, std::less<>> unknown;       // members the application does not know
  MissingCell missing;
  std::uint64_t maxCalls;
};

TEST(ReadCellFormulas, GivesWhatReadingOneByOneGives) {
  const std::set<std::string, std::less<>> none;
  const ReadCase cases[] = {
      {"every row there", true, {}, none, MissingCell::ReadsEmpty, 1},
      {"shapes without the rows, read as empty", false, {}, none, MissingCell::ReadsEmpty, 40},
      {"shapes without the rows, failing", false, {}, none, MissingCell::Fails, 40},
      {"IDs past 32,767", false, {{0, 3}, {3, 6}}, none, MissingCell::ReadsEmpty, 40},
      {"an older server", false, {}, kNewerMembers, MissingCell::ReadsEmpty, 60},
      {"only shape-level reads", false, {}, {"GetFormulasU"}, MissingCell::ReadsEmpty, 60},
  };
  for (const ReadCase& c : cases) {
    Page p;
    if (!c.bigIds.empty()) p.bigIds(c.bigIds);
    const AutoRef plain = p.application();
    std::vector<PageShape> shapes = p.shapes(plain);
    if (c.eventsOnly) std::erase_if(shapes, [](const PageShape& s) { return !isEvent(s); });
    const std::vector<std::string> expected = oneByOne(shapes, kRows123, c.missing);

    auto counter = std::make_shared<CallCounter>();
    const AutoRef app = without(AutoRef(countCalls(plain.ptr(), counter)), c.unknown);
    std::vector<PageShape> seen = shapes;
    for (PageShape& s : seen)
      s.shape = without(AutoRef(countCalls(s.shape.ptr(), counter)), c.unknown);
    const AutoRef page = app.getRef("ActivePage");
    counter->calls = 0;
    const CellFormulas read = ReadCellFormulas(page, seen, kRows123, c.missing);
    EXPECT_EQ(batched(read, shapes.size(), kRows123.size()), expected) << c.what;
    EXPECT_LE(counter->calls, c.maxCalls) << c.what;
  }
}

TEST(ReadCellFormulas, AllOnThePageTakeOneCall) {
  Page p;
  std::vector<PageShape> shapes = p.shapes(p.application());
  std::erase_if(shapes, [](const PageShape& s) { return !isEvent(s); });
  auto counter = std::make_shared<CallCounter>();
  const AutoRef page(countCalls(p.application().getRef("ActivePage").ptr(), counter));
  const CellFormulas read = ReadCellFormulas(page, shapes, kRows123, MissingCell::Fails);
  EXPECT_EQ(counter->calls, 1u);
  EXPECT_EQ(read.at(3, 2), "\"Событие \"\"5\"\"\"");
}

// A failure that is not the application's refusal (a lost connection) is
// the first shape's: reading one by one would meet it there first.
TEST(ReadCellFormulas, AnotherFailureIsRaisedAtTheFirstShape) {
  Page p;
  const std::vector<PageShape> shapes = p.shapes(p.application());
  auto gone = [](std::string_view member) {
    if (member == "GetFormulasU")
      throw Error("EOleSysError", "The drawing application stopped answering.");
  };
  const AutoRef page(interceptCalls(p.application().getRef("ActivePage").ptr(),
                                    std::make_shared<const CallHook>(gone)));
  const CellFormulas read = ReadCellFormulas(page, shapes, kRows123, MissingCell::Fails);
  try {
    read.at(0, 0);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "The drawing application stopped answering.");
  }
}

TEST(ReadShapeFormulas, OneCallOrOneByOne) {
  Page p;
  const std::vector<PageShape> shapes = p.shapes(p.application());
  for (const std::size_t which : {std::size_t{0}, std::size_t{1}}) {  // an event, a connector
    const std::vector<CellSRC> cells = {{visSectionProp, 0, 0}, {visSectionProp, RowName, 0}};
    auto counter = std::make_shared<CallCounter>();
    const AutoRef shape(countCalls(shapes[which].shape.ptr(), counter));
    const CellFormulas read = ReadShapeFormulas(shape, cells, MissingCell::ReadsEmpty);
    EXPECT_EQ(batched(read, 1, 2), oneByOne({shapes[which]}, cells, MissingCell::ReadsEmpty));
    EXPECT_EQ(counter->calls, which == 0 ? 1u : 3u) << "refused: then one existence check a row";
  }
}

// Writes in the order given; the first refusal (a shape without the row)
// stops them where writing one by one stops, with its error, the writes
// before it made.
TEST(WriteCellFormulas, StopsWhereWritingOneByOneStops) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, int>> bigIds;
    std::set<std::string, std::less<>> unknown;
    std::vector<std::size_t> order;  // of the writes; shapes 1 and 4 are connectors
  };
  const std::vector<std::size_t> events = {0, 2, 3, 5}, all = {0, 2, 3, 5, 1, 4};
  const Case cases[] = {
      {"batched", {}, {}, all},
      {"IDs past 32,767 among them", {{2, 1}, {3, 6}}, {}, events},
      {"IDs past 32,767, then a refusal", {{2, 1}, {3, 6}}, {}, all},
      {"an older server", {}, kNewerMembers, all},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> results;
    for (const bool batch : {true, false}) {
      Page p;
      if (!c.bigIds.empty()) p.bigIds(c.bigIds);
      const AutoRef app = without(p.application(), c.unknown);
      const std::vector<PageShape> shapes = p.shapes(app);
      std::vector<CellWrite> writes;
      for (std::size_t i : c.order)
        writes.push_back({shapes[i],
                          {visSectionProp, RowNumber, visCustPropsValue},
                          "\"P" + std::to_string(i) + "\""});
      std::vector<std::string> out;
      try {
        if (batch)
          WriteCellFormulas(app.getRef("ActivePage"), writes);
        else
          for (const CellWrite& w : writes)
            w.shape.shape.getRef("CellsSRC", {w.cell.section, w.cell.row, w.cell.cell})
                .put("FormulaU", w.formula);
      } catch (const Error& e) {
        out.push_back(std::string("error: ") + e.what());
      }
      for (const PageShape& s : shapes) out.push_back(ReadPropFormula(s.shape, RowNumber));
      results.push_back(out);
    }
    EXPECT_EQ(results[0], results[1]) << c.what;
    if (c.order == all) {
      EXPECT_THAT(results[0], ElementsAre("error: Unexpected end of file.", "\"P0\"", "", "\"P2\"",
                                          "\"P3\"", "", "\"P5\""))
          << c.what << ": the connectors have no Shape Data";
    }
  }
}

TEST(WriteCellFormulas, AllInOneCall) {
  Page p;
  std::vector<PageShape> shapes = p.shapes(p.application());
  std::erase_if(shapes, [](const PageShape& s) { return !isEvent(s); });
  std::vector<CellWrite> writes;
  for (const PageShape& s : shapes)
    writes.push_back({s, {visSectionProp, RowPercent, visCustPropsValue}, "\"50\""});
  auto counter = std::make_shared<CallCounter>();
  WriteCellFormulas(AutoRef(countCalls(p.application().getRef("ActivePage").ptr(), counter)),
                    writes);
  EXPECT_EQ(counter->calls, 1u);
  for (const PageShape& s : shapes) EXPECT_EQ(ReadPropFormula(s.shape, RowPercent), "\"50\"");
}

TEST(WriteShapeFormulas, RefusedPartWayWritesTheRowsBeforeAndRaisesAsOneByOne) {
  Page p;
  const AutoRef event = p.shapes(p.application())[0].shape;
  // Row 0 takes the text; a formula the application cannot parse stops row 1.
  const std::vector<CellSRC> cells = {
      {visSectionProp, 0, 0}, {visSectionProp, 1, 0}, {visSectionProp, 2, 0}};
  try {
    WriteShapeFormulas(event, cells, {"\"A\"", "\"B", "\"C\""});
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of file.");
  }
  EXPECT_EQ(ReadPropFormula(event, 0), "\"A\"");
  EXPECT_EQ(ReadPropFormula(event, 1), "\"Отдел 0\"");
  EXPECT_EQ(ReadPropFormula(event, 2), "\"0\"");
}

}  // namespace
}  // namespace tw::test
