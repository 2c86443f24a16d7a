// Drawings through the whole path: container, drawing model, automation
// seam, and back to disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <pugixml.hpp>
#include <sstream>

#include "drawing/events.h"
#include "drawing/renumber.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/error.h"
#include "platform/vsdx/package.h"
#include "platform/vsdx/schema.h"
#include "tools/plan.h"
#include "zip_fixture.h"
#include "samples.h"

using tw::AutoRef;
using tw::vsdx::Package;
using namespace tw::vsdx::testing;

namespace {

using tw::test::kSamples;
// These three relationship types lead from the package root to the document, from the document to
// its page index, and from the page index to single pages; firstPagePart follows them in that
// order.
const char* kPageRel = tw::vsdx::rel::kPage;
const char* kPagesRel = tw::vsdx::rel::kPages;
const char* kDocRel = tw::vsdx::rel::kDocument;

// The part of the drawing's first page, as pages.xml lists them.
std::string firstPagePart(const Package& pkg) {
  // Both optional targets are dereferenced without a check, so the sample must have a document
  // relationship from the root and a page-index relationship from the document.
  const std::string doc = *pkg.target("/", kDocRel);
  const std::string pages = *pkg.target(doc, kPagesRel);
  pugi::xml_document xml;
  xml.load_string(pkg.part(pages).bytes.c_str());
  // Only the first Page element's Rel child is read. Its relationship ID is whichever attribute
  // name ends in ":id", whatever prefix the file uses, so r:id="rId3" is resolved through the page
  // index's relationships to that page's part.
  const pugi::xml_node rel = xml.document_element().child("Page").child("Rel");
  for (const pugi::xml_attribute a : rel.attributes())
    if (std::string_view(a.name()).ends_with(":id")) return *pkg.targetById(pages, a.value());
  // If the first Page has no such attribute, the first relationship of the page type from the page
  // index is used instead.
  return *pkg.target(pages, kPageRel);
}

// IDs of the page's top-level shapes whose position renumbering can read:
// not the connectors, whose pins are formulas of their ends.
std::set<std::string> placedShapes(const Package& pkg, const std::string& sample) {
  // The IDs are read from a model loaded from the same package, so they are the shapes that the
  // automation seam shows, not those in the raw XML.
  auto app = tw::drawapp::DrawingApp::load(pkg, sample);
  const AutoRef shapes = app->application().getRef("ActivePage").getRef("Shapes");
  std::set<std::string> ids;
  // Shape collections are indexed from 1 to Count inclusive.
  for (std::int32_t i = 1; i <= shapes.get("Count").toInt(); ++i) {
    const AutoRef s = shapes.getRef("Item", {i});
    // FormulaToInt is called only to see whether it throws. If PinX or PinY does not read as a
    // whole number, tw::Error skips the insert and the shape is left out.
    try {
      for (std::int32_t cell : {tw::visXFormPinX, tw::visXFormPinY})
        tw::FormulaToInt(s.getRef("CellsSRC", {tw::visSectionObject, tw::visRowXFormOut, cell})
                             .get("FormulaU")
                             .toText());
      // IDs are kept as decimal text so that turnIntoEvents can compare them directly with the ID
      // attributes in the page XML.
      ids.insert(std::to_string(s.get("ID").toInt()));
    } catch (const tw::Error&) {
    }
  }
  return ids;
}

// Those shapes become events: named after the master, with eight Shape Data
// rows in place of any they had.
std::string turnIntoEvents(const std::string& pageXml, const std::set<std::string>& ids) {
  // The page XML is edited here, not the model, so the prepared package differs from the sample
  // only in this one part.
  pugi::xml_document xml;
  xml.load_string(pageXml.c_str());
  int n = 0;
  // Only direct Shape children of Shapes are visited, which matches the top-level shapes that
  // placedShapes collected.
  for (pugi::xml_node shape : xml.document_element().child("Shapes").children("Shape")) {
    if (ids.count(shape.attribute("ID").value()) == 0) continue;
    // A shape with ID 7 gets "Событие.7" as both NameU and Name: the Событие prefix, a dot, then
    // its own ID.
    const std::string name = "Событие." + std::string(shape.attribute("ID").value());
    for (const char* attr : {"NameU", "Name"}) {
      // The attribute is appended first because in pugixml, assigning to a missing attribute's
      // empty handle has no effect.
      if (!shape.attribute(attr)) shape.append_attribute(attr);
      shape.attribute(attr) = name.c_str();
    }
    // Every existing Property section is removed, not only the first, so the shape ends up with
    // exactly one section, built below.
    while (pugi::xml_node old = shape.find_child_by_attribute("Section", "N", "Property"))
      shape.remove_child(old);
    pugi::xml_node section = shape.append_child("Section");
    section.append_attribute("N") = "Property";
    // Each of the eight rows gets an empty STR Value cell and a Label cell. Row 0 is the row
    // renumberSample later reads for the assigned number.
    for (int row = 0; row < 8; ++row) {
      pugi::xml_node r = section.append_child("Row");
      r.append_attribute("N") = ("Row_" + std::to_string(row)).c_str();
      pugi::xml_node value = r.append_child("Cell");
      value.append_attribute("N") = "Value";
      value.append_attribute("V") = "";
      value.append_attribute("U") = "STR";
      pugi::xml_node label = r.append_child("Cell");
      label.append_attribute("N") = "Label";
      label.append_attribute("V") = ("Поле " + std::to_string(row)).c_str();
    }
    ++n;
  }
  std::ostringstream out;
  // format_raw writes the tree without added indentation or line breaks.
  xml.save(out, "", pugi::format_raw);
  return out.str();
}

// Keying by entry name allows lookup by name when two containers are compared. An entry name that
// appears twice would keep only its last bytes.
std::map<std::string, std::string> entries(const std::string& zip) {
  std::map<std::string, std::string> m;
  for (auto& [name, bytes] : readZip(zip)) m[name] = bytes;
  return m;
}

// What a planner sees of a page: each shape's ID, name, event values and
// the shapes its connections lead to, in the page's order.
std::string snapshot(const AutoRef& app) {
  // Two snapshots are compared: one from a model before storing and one from the same drawing
  // loaded back. So the snapshot holds only what a round trip must preserve.
  std::ostringstream out;
  const AutoRef shapes = app.getRef("ActivePage").getRef("Shapes");
  const std::int32_t count = shapes.get("Count").toInt();
  // Lines follow the Shapes collection order, so a reordering of shapes shows up as a difference.
  for (std::int32_t i = 1; i <= count; ++i) {
    const AutoRef s = shapes.getRef("Item", {i});
    const std::string name = s.get("Name").toText();
    out << s.get("ID").toInt() << " " << name << ":";
    // Property rows are printed only for shapes whose name IsEventName accepts; other shapes show
    // just their ID and name.
    if (tw::IsEventName(name))
      for (std::int32_t row = 0; row < tw::EventRowCount; ++row)
        out << " [" << tw::ReadPropFormula(s, row) << "]";
    // Connects gives the shapes this shape's connections lead to (printed as "->ID"). FromConnects
    // gives the shapes whose connections end on it (printed as "<-ID"). A connector glued to
    // shapes 2 and 5 prints " ->2 ->5", and each of those shapes prints "<-" with the connector's
    // ID.
    const std::int32_t connects = s.getRef("Connects").get("Count").toInt();
    for (std::int32_t j = 1; j <= connects; ++j)
      out << " ->"
          << s.getRef("Connects")
                 .getRef("Item", {j})
                 .getRef("ToCell")
                 .getRef("Shape")
                 .get("ID")
                 .toInt();
    const std::int32_t from = s.getRef("FromConnects").get("Count").toInt();
    for (std::int32_t j = 1; j <= from; ++j)
      out << " <-"
          << s.getRef("FromConnects")
                 .getRef("Item", {j})
                 .getRef("FromCell")
                 .getRef("Shape")
                 .get("ID")
                 .toInt();
    out << "\n";
  }
  return out.str();
}

// numbers holds the row-0 values of the event shapes, in Shapes order, with their quotes stripped.
struct Renumbered {
  std::string before;  // the prepared copy
  std::string after;   // the copy after renumbering and saving
  std::vector<std::string> numbers;
};

Renumbered renumberSample(const std::string& sample) {
  // Each sample is loaded from disk afresh, so earlier cases in the loop cannot affect it.
  Package pkg = Package::load(kSamples + "/" + sample);
  const std::string page = firstPagePart(pkg);
  // The IDs are taken from the untouched sample, before any shape is renamed.
  const std::set<std::string> ids = placedShapes(pkg, sample);
  // Fewer than three shapes is recorded as a failure, but the case goes on with whatever shapes
  // were found.
  EXPECT_GE(ids.size(), 3u);
  // The page keeps the content type it had; only its bytes are replaced.
  pkg.setPart(page, pkg.part(page).contentType, turnIntoEvents(pkg.part(page).bytes, ids));
  Renumbered r;
  // These bytes are the baseline for after, so any entry that differs later was changed by
  // renumbering and storing alone.
  r.before = pkg.toBytes();

  // The model works on a package rebuilt from those bytes, so storing into it leaves r.before as
  // it was.
  Package copy = Package::fromBytes(r.before, sample);
  auto app = tw::drawapp::DrawingApp::load(copy, sample);
  // RenumberEvents works on the global tw::VisioApp. It is set just before the call and reset
  // before storing, so no later code sees this model through the global.
  tw::VisioApp = app->application();
  tw::RenumberEvents();
  const AutoRef shapes = tw::VisioApp.getRef("ActivePage").getRef("Shapes");
  for (std::int32_t i = 1; i <= shapes.get("Count").toInt(); ++i)
    if (tw::IsEventName(shapes.getRef("Item", {i}).get("Name").toText()))
      r.numbers.push_back(tw::StripQuotes(tw::ReadPropFormula(shapes.getRef("Item", {i}), 0)));
  tw::VisioApp.reset();
  // store writes the model's edits back into copy; only then does toBytes include the new numbers.
  app->store(copy);
  r.after = copy.toBytes();
  return r;
}

}  // namespace

// For each sample, renumbering must give every event a number and must change exactly one zip
// entry: the first page.
TEST(DrawingFile, RenumberingSampleShapesChangesOnlyTheirPage) {
  for (const char* sample :
       {"dh__test4_connectors.vsdx", "lv__testfile3.vsdx", "poi__60489.vsdx"}) {
    SCOPED_TRACE(sample);
    const Renumbered r = renumberSample(sample);
    // With an empty list, the format checks below would pass without checking anything.
    ASSERT_FALSE(r.numbers.empty());
    // "P" and digits (gtest's regular expressions differ between Linux and Windows).
    for (const auto& n : r.numbers)
      EXPECT_TRUE(n.size() > 1 && n[0] == 'P' &&
                  n.find_first_not_of("0123456789", 1) == std::string::npos)
          << n;
    // Both containers must have the same entry names; before.at throws if after has an entry that
    // before lacks.
    const auto before = entries(r.before);
    const auto after = entries(r.after);
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : after)
      if (before.at(name) != bytes) changed.push_back(name);
    const Package prepared = Package::fromBytes(r.before, sample);
    // Part names begin with "/" and zip entry names do not, hence substr(1). The expected list has
    // exactly one element, so any other changed entry fails the check.
    EXPECT_EQ(changed, std::vector<std::string>{firstPagePart(prepared).substr(1)});
  }
}

// Loading a sample, reading every shape, and storing without edits must leave every entry
// identical. Neither the model nor the package may report a change.
TEST(DrawingFile, SamplesThroughTheModelAreSavedUnchanged) {
  for (const char* sample :
       {"dh__test1.vsdx", "dh__test3_house.vsdx", "dh__test6_shape_properties.vsdx",
        "lv__tdf136564-WhiteTextBackground.vsdx", "poi__60973.vsdx", "poi__github260.vsdx"}) {
    SCOPED_TRACE(sample);
    const std::string original = readFile(kSamples + "/" + sample);
    Package pkg = Package::fromBytes(original, sample);
    auto app = tw::drawapp::DrawingApp::load(pkg, sample);
    // Reading every shape, cell and connection for the snapshot must not count as a change.
    const std::string seen = snapshot(app->application());
    EXPECT_FALSE(app->changed());
    app->store(pkg);
    EXPECT_FALSE(pkg.changed());
    // Lists of decoded entries are compared, order included, rather than the archive bytes.
    EXPECT_EQ(readZip(pkg.toBytes()), readZip(original));
    // An empty snapshot would mean the page showed no shapes, making the checks above trivial.
    EXPECT_FALSE(seen.empty());
  }
}

TEST(DrawingFile, AProjectDrawingReadsBackAsItWasMade) {
  std::vector<tw::plan::PlanEvent> events(4);
  // There are eight values per event. Together they cover XML metacharacters, both quote kinds, a
  // percent sign, both line-break forms, a value made only of quotes, and leading and trailing
  // spaces; all must survive storing and loading.
  const std::array<std::string, 8> tricky = {"P1",   "Цех №5",
                                             "A&B",  "Монтаж \"опор\" <ЛЭП> & 'прочее'",
                                             "50%",  "строка 1\nстрока 2\r\nстрока 3",
                                             "\"\"", "  пробелы  "};
  for (std::size_t i = 0; i < events.size(); ++i) {
    // The events sit at x = 1, 4, 7, 10 on y = 5. Value 0 becomes P1 to P4, so no two events are
    // alike.
    events[i].x = static_cast<std::int32_t>(1 + 3 * i);
    events[i].y = 5;
    events[i].values = tricky;
    events[i].values[0] = "P" + std::to_string(i + 1);
  }
  auto app = tw::drawapp::DrawingApp::createNew("made.vsdx");
  const AutoRef application = app->application();
  // Edges are index pairs into events: four connections, including one from the first event to the
  // last.
  const auto shapes = tw::plan::build(application, events, {{0, 1}, {1, 2}, {2, 3}, {0, 3}});
  // One connector and one event go again; a value is rewritten.
  const AutoRef page = application.getRef("ActivePage");
  AutoRef connector;
  // The loop keeps the last shape whose name is not an event name, so the connector deleted is the
  // last one in Shapes order.
  for (std::int32_t i = 1; i <= page.getRef("Shapes").get("Count").toInt(); ++i) {
    const AutoRef s = page.getRef("Shapes").getRef("Item", {i});
    if (!tw::IsEventName(s.get("Name").toText())) connector = s;
  }
  connector.call("Delete");
  shapes[2].call("Delete");
  // The new name contains guillemets, which must come back exactly as written.
  tw::WritePropValue(shapes[3], tw::RowName, "Ввод в эксплуатацию «объекта»");

  // The snapshot is taken after the deletions and the rewrite, so they are part of what must read
  // back.
  const std::string made = snapshot(application);
  // Storing into an empty package must create every part the drawing needs.
  Package pkg;
  app->store(pkg);
  const std::string bytes = pkg.toBytes();

  Package loaded = Package::fromBytes(bytes, "made.vsdx");
  auto back = tw::drawapp::DrawingApp::load(loaded, "made.vsdx");
  EXPECT_EQ(snapshot(back->application()), made);
  const AutoRef backShapes = back->application().getRef("ActivePage").getRef("Shapes");
  // The last shape read back must still hold tricky[5], with its "\n" and "\r\n" line breaks
  // intact.
  const AutoRef last = backShapes.getRef("Item", {backShapes.get("Count").toInt()});
  EXPECT_EQ(tw::StripQuotes(tw::ReadPropFormula(last, tw::RowExtraInfo)),
            "строка 1\nстрока 2\r\nстрока 3");
  // Loaded and stored with no change, every entry stays as it was.
  back->store(loaded);
  EXPECT_EQ(readZip(loaded.toBytes()), readZip(bytes));
}

TEST(DrawingFile, EventsDroppedIntoASampleBringTheirMasters) {
  for (const char* sample : {"dh__test1.vsdx", "dh__test4_connectors.vsdx"}) {
    SCOPED_TRACE(sample);
    const std::string original = readFile(kSamples + "/" + sample);
    Package pkg = Package::fromBytes(original, sample);
    auto app = tw::drawapp::DrawingApp::load(pkg, sample);
    // Only x and the name row are set; every other field keeps its default.
    std::vector<tw::plan::PlanEvent> events(2);
    events[0].x = 1;
    events[0].values[tw::RowName] = "Первое";
    events[1].x = 4;
    events[1].values[tw::RowName] = "Второе";
    // The samples have no masters for events or connectors, so building must copy those masters
    // into the package.
    tw::plan::build(app->application(), events, {{0, 1}});
    const std::string made = snapshot(app->application());
    app->store(pkg);
    const std::string saved = pkg.toBytes();

    const Package back = Package::fromBytes(saved, sample);
    auto again = tw::drawapp::DrawingApp::load(back, sample);
    EXPECT_EQ(snapshot(again->application()), made);
    // The copied masters are parts of their own, with their content type.
    const std::string doc = *back.target("/", kDocRel);
    const auto masters = back.target(doc, tw::vsdx::rel::kMasters);
    ASSERT_TRUE(masters.has_value());
    int ours = 0;
    // Every master the index lists, old or copied, must carry the master content type.
    for (const auto& r : back.relationships(*masters)) {
      EXPECT_EQ(back.part(r.target).contentType, tw::vsdx::ctype::kMaster) << r.target;
      // Copied masters are recognised by a name their bytes contain; at least two must be found,
      // one for events and one for connectors.
      if (back.part(r.target).bytes.find("Событие") != std::string::npos ||
          back.part(r.target).bytes.find("Velmar Connector") != std::string::npos)
        ++ours;
    }
    EXPECT_GE(ours, 2);
    // Parts that neither the drop nor the masters touch stay as they were.
    const auto before = entries(original);
    const auto after = entries(saved);
    for (const auto& [name, bytes] : before) {
      // The entries skipped are those the drop may rewrite: pages, masters, content types, the
      // document and its relationships, and docProps/app.xml. Every other entry must be
      // byte-identical.
      if (name.find("pages/") != std::string::npos || name.find("masters") != std::string::npos ||
          name == "[Content_Types].xml" || name == "visio/_rels/document.xml.rels" ||
          name == "visio/document.xml" || name.rfind("docProps/app.xml", 0) == 0)
        continue;
      EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
    }
  }
}

TEST(DrawingFile, StencilFileIsAStencilWithTheTwoMasters) {
  Package pkg;
  // writeStencil fills an empty package. The result is serialised and loaded again, so the checks
  // see what a reader would see.
  tw::drawapp::writeStencil(pkg);
  const Package stencil = Package::fromBytes(pkg.toBytes(), "Tarnwick.vssx");
  const std::string doc = *stencil.target("/", kDocRel);
  EXPECT_EQ(stencil.part(doc).contentType, tw::vsdx::ctype::kStencil);
  const auto masters = stencil.target(doc, tw::vsdx::rel::kMasters);
  ASSERT_TRUE(masters.has_value());
  pugi::xml_document index;
  index.load_string(stencil.part(*masters).bytes.c_str());
  std::vector<std::string> names;
  // Names are collected in index order, so the check below also fixes the order of the masters.
  for (const pugi::xml_node m : index.document_element().children("Master"))
    names.push_back(m.attribute("NameU").value());
  EXPECT_EQ(names, (std::vector<std::string>{"Событие", "Velmar Connector"}));
  // Each of the two masters is reached by exactly one relationship from the index.
  EXPECT_EQ(stencil.relationships(*masters).size(), 2u);
  // Given as a drawing, it is refused.
  EXPECT_THROW(tw::drawapp::DrawingApp::load(stencil, "Tarnwick.vssx"), tw::Error);
}
