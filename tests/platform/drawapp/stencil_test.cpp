// The project's stencil as the in-process application opens it and as the
// stencil writer ships it: the name it answers to, and the Visio actions its
// event master carries.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/automation/visio.h"
#include "platform/vsdx/package.h"
#include "platform/vsdx/schema.h"

namespace tw::drawapp::testing {
namespace {

// A document answers to the name it really has, in any case, and to no other:
// Visio does not take "Tarnwick.vss" for the "Tarnwick.vssx" file.
TEST(Documents, TheStencilAnswersOnlyToTheNameItIsOpenUnder) {
  // The name the stencil is opened under, the names that must find it, and the names that must
  // not.
  struct Case {
    std::string openAs;
    std::vector<std::string> finds;
    std::vector<std::string> fails;
  };
  // The first case opens the stencil under its .vssx file name and the second under the .vss
  // stencil name. Each one must match its own name in any case and nothing else.
  const Case cases[] = {
      {std::string(StencilFileName),
       {"Tarnwick.vssx", "TARNWICK.VSSX"},
       {"Tarnwick.vss", "Tarnwick", "Tarnwick.vssxx"}},
      {std::string(StencilName),
       {"Tarnwick.vss", "tarnwick.VSS"},
       {"Tarnwick.vssx", "Tarnwick.vs"}},
  };
  for (const Case& c : cases) {
    DrawingAppOptions options;
    options.stencilName = c.openAs;
    // The stencil name is set in the options before createNew, so the stencil document opens under
    // that name.
    auto app = DrawingApp::createNew("Plan.vsdx", options);
    const AutoRef docs = app->application().getRef("Documents");
    for (const std::string& name : c.finds) {
      const AutoRef doc = docs.getRef("Item", {name});
      // Whatever spelling found it, the document reports the exact name it was opened under.
      EXPECT_EQ(doc.get("Name").toText(), c.openAs) << name;
      EXPECT_EQ(doc.getRef("Masters").getRef("ItemU", {"Событие"}).get("Name").toText(), "Событие");
    }
    for (const std::string& name : c.fails) {
      std::string kind;
      // A failed lookup must raise an error whose message equals kObjectNameNotFound and whose
      // kind is EOleException.
      EXPECT_EQ(errorOf([&] { docs.getRef("Item", {name}); }, &kind),
                visio_error::kObjectNameNotFound)
          << c.openAs << " as " << name;
      EXPECT_EQ(kind, "EOleException") << name;
    }
    // The drawing itself also matches its name regardless of case.
    EXPECT_EQ(docs.getRef("Item", {"plan.VSDX"}).get("Name").toText(), "Plan.vsdx");
  }
}

// What a planner finds on the context menu of an event, and what the
// double-click runs: the program as an add-on, the command as its argument.
struct ActionRow {
  const char* row;
  const char* menu;
  const char* action;
  bool beginGroup;
};
// The event master's rows, in the order they must appear. NewEvent starts a group here but not on
// the page menu.
const ActionRow kEventActions[] = {
    {"EditEvent", "Изменить событие...", R"(RUNADDONWARGS("tarnwick.exe","6"))", false},
    {"NewEvent", "Новое событие", R"(RUNADDONWARGS("tarnwick.exe","7"))", true},
    {"Renumber", "Перенумеровать события", R"(RUNADDONWARGS("tarnwick.exe","2"))", false},
    {"CheckNetwork", "Проверить сеть...", R"(RUNADDONWARGS("tarnwick.exe","--check --dialog"))",
     false},
    {"About", "О программе...", R"(RUNADDONWARGS("tarnwick.exe","1"))", false},
};
const ActionRow kPageActions[] = {
    {"NewEvent", "Новое событие", R"(RUNADDONWARGS("tarnwick.exe","7"))", false},
    {"Renumber", "Перенумеровать события", R"(RUNADDONWARGS("tarnwick.exe","2"))", false},
    {"CheckNetwork", "Проверить сеть...", R"(RUNADDONWARGS("tarnwick.exe","--check --dialog"))",
     false},
    {"About", "О программе...", R"(RUNADDONWARGS("tarnwick.exe","1"))", false},
};
// The same command as the EditEvent action.
const char* kDoubleClick = R"(RUNADDONWARGS("tarnwick.exe","6"))";

// Returns the first Cell child whose N matches. When there is none, the empty node gives an empty
// attribute value, so a missing cell fails the comparison instead of crashing.
pugi::xml_node cellOf(pugi::xml_node holder, const char* name) {
  return holder.find_child_by_attribute("Cell", "N", name);
}

// The rows of an Actions section as written, checked against `expected`.
void expectActions(pugi::xml_node holder, const ActionRow* expected, std::size_t count,
                   const std::string& where) {
  // Compares rows by position. ASSERT_LT stops at a row beyond the expected list, and the final
  // check catches too few rows.
  const pugi::xml_node sec = holder.find_child_by_attribute("Section", "N", "Actions");
  ASSERT_TRUE(sec) << where;
  std::size_t i = 0;
  for (pugi::xml_node row : sec.children("Row")) {
    ASSERT_LT(i, count) << where;
    const ActionRow& e = expected[i++];
    EXPECT_STREQ(row.attribute("N").value(), e.row) << where;
    EXPECT_STREQ(cellOf(row, "Menu").attribute("V").value(), e.menu) << where << " " << e.row;
    EXPECT_STREQ(cellOf(row, "Action").attribute("F").value(), e.action) << where << " " << e.row;
    // A missing BeginGroup cell reads as 0, so only group starts need the cell.
    EXPECT_EQ(cellOf(row, "BeginGroup").attribute("V").as_int(0), e.beginGroup ? 1 : 0)
        << where << " " << e.row;
  }
  EXPECT_EQ(i, count) << where;
}

// A parse failure is recorded, but the empty document is still returned, so the checks that follow
// fail on empty nodes.
pugi::xml_document partXml(const vsdx::Package& pkg, const std::string& part) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(pkg.part(part).bytes.c_str())) << part;
  return doc;
}

// Finds the event master through the masters index by NameU, resolves its Rel to the master part,
// and checks the double-click formula and the action rows on the master's first shape. The
// connector master must have neither.
TEST(StencilActions, TheShippedEventMasterRunsTheProgram) {
  vsdx::Package written;
  writeStencil(written);
  const vsdx::Package pkg = vsdx::Package::fromBytes(written.toBytes(), "Tarnwick.vssx");
  const std::string doc = *pkg.target("/", vsdx::rel::kDocument);
  const std::string masters = *pkg.target(doc, vsdx::rel::kMasters);
  const pugi::xml_document index = partXml(pkg, masters);
  const pugi::xml_node entry =
      index.document_element().find_child_by_attribute("Master", "NameU", "Событие");
  ASSERT_TRUE(entry);
  // The r:id is resolved against the masters index part, which owns the relationship.
  const std::string part = *pkg.targetById(masters, entry.child("Rel").attribute("r:id").value());
  const pugi::xml_document master = partXml(pkg, part);
  const pugi::xml_node shape = master.document_element().child("Shapes").child("Shape");
  EXPECT_STREQ(cellOf(shape, "EventDblClick").attribute("F").value(), kDoubleClick);
  expectActions(shape, kEventActions, std::size(kEventActions), "master");

  // The connector master has no actions of ours.
  const pugi::xml_node other =
      index.document_element().find_child_by_attribute("Master", "NameU", "Velmar Connector");
  const pugi::xml_document connector =
      partXml(pkg, *pkg.targetById(masters, other.child("Rel").attribute("r:id").value()));
  const pugi::xml_node cshape = connector.document_element().child("Shapes").child("Shape");
  EXPECT_FALSE(cshape.find_child_by_attribute("Section", "N", "Actions"));
  EXPECT_FALSE(cellOf(cshape, "EventDblClick"));
}

// A drawing made here, with an event dropped, stored and read back: the
// event inherits the actions from the drawing's copy of the master, and the
// page offers the page-wide items.
TEST(StencilActions, ADroppedEventAndTheDrawingsPageCarryThem) {
  vsdx::Package pkg;
  {
    // The model exists only for the drop and the store. Everything below works on the reread
    // bytes.
    auto app = DrawingApp::createNew("plan.vsdx");
    const AutoRef vis = app->application();
    const AutoRef master = vis.getRef("Documents", {std::string(StencilFileName)})
                               .getRef("Masters")
                               .getRef("ItemU", {std::string(EventMasterName)});
    vis.getRef("ActivePage").call("Drop", {master.asVariant(), 2, 9});
    app->store(pkg);
  }
  const vsdx::Package reread = vsdx::Package::fromBytes(pkg.toBytes(), "plan.vsdx");
  auto app = DrawingApp::load(reread, "plan.vsdx");
  const AutoRef e = app->application().getRef("ActivePage").getRef("Shapes").getRef("Item", {1});
  EXPECT_EQ(e.getRef("Cells", {"EventDblClick"}).get("FormulaU").toText(), kDoubleClick);
  for (const ActionRow& row : kEventActions) {
    const std::string name = std::string("Actions.") + row.row;
    EXPECT_EQ(e.getRef("Cells", {name + ".Action"}).get("FormulaU").toText(), row.action);
    // The row name alone, without a cell suffix, gives the same Action formula.
    EXPECT_EQ(e.getRef("Cells", {name}).get("FormulaU").toText(), row.action);
    // Menu text is stored as a string formula, so it reads back in quotes.
    EXPECT_EQ(e.getRef("Cells", {name + ".Menu"}).get("FormulaU").toText(),
              std::string("\"") + row.menu + "\"");
    // With the local-only flag, the Menu cell does not exist on the instance, so the value above
    // came from the drawing's copy of the master.
    EXPECT_EQ(e.get("CellExists", {name + ".Menu", 1}).toInt(), 0) << "inherited, not local";
  }
  // A row the master lacks does not exist even when inherited rows are counted.
  EXPECT_EQ(e.get("CellExists", {"Actions.Nothing.Menu", 0}).toInt(), 0);

  const std::string doc = *reread.target("/", vsdx::rel::kDocument);
  // The page's sheet is inside the pages index part, so its actions are read from there, not from
  // the page part.
  const pugi::xml_document pages = partXml(reread, *reread.target(doc, vsdx::rel::kPages));
  const pugi::xml_node sheet = pages.document_element().child("Page").child("PageSheet");
  expectActions(sheet, kPageActions, std::size(kPageActions), "page");
}

}  // namespace
}  // namespace tw::drawapp::testing
