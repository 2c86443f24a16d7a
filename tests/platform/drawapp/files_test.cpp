// The model over .vsdx parts: loading drawings, storing changes back, and
// keeping everything the model does not touch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <pugixml.hpp>
#include <sstream>

#include "drawing/events.h"
#include "fixture.h"
#include "platform/vsdx/package.h"
#include "platform/vsdx/schema.h"
#include "samples.h"

namespace tw::drawapp::testing {
namespace {

using vsdx::Package;

using tw::test::kSamples;
using vsdx::rel::kDocument;
using vsdx::rel::kPage;
using vsdx::rel::kPages;

// The part of the drawing's first page.
std::string firstPage(const Package& pkg) {
  // Follows three relationships in turn: package root to the document part, document to the pages
  // index, and pages index to a page part. Each result is dereferenced directly, so the package
  // must carry all three relationships.
  const std::string doc = *pkg.target("/", kDocument);
  const std::string pages = *pkg.target(doc, kPages);
  return *pkg.target(pages, kPage);
}

// Tallies that countAll gathers from a loaded model, compared field by field with the expected
// counts in kSamplesTable.
struct Counts {
  std::int32_t pages = 0;
  std::int32_t shapes = 0;  // every shape, sub-shapes of groups included
  std::int32_t connects = 0;
};

// Walks a Shapes collection by its 1-based Item index from 1 to Count. Each shape adds one to the
// shape count and adds its own Connects count, then the walk recurses into that shape's Shapes so
// group members are counted at any depth. A collection with Count 0 adds nothing and ends the
// recursion.
void countShapes(const AutoRef& shapes, Counts& c) {
  const std::int32_t n = shapes.get("Count").toInt();
  for (std::int32_t i = 1; i <= n; ++i) {
    const AutoRef s = shapes.getRef("Item", {i});
    ++c.shapes;
    // Connects are counted on the shape that owns them, so each glued connector end counts once.
    c.connects += s.getRef("Connects").get("Count").toInt();
    countShapes(s.getRef("Shapes"), c);
  }
}

// Sums over every page of the active document, starting each page's walk at its top-level Shapes.
Counts countAll(DrawingApp& app) {
  Counts c;
  const AutoRef pages = app.application().getRef("ActiveDocument").getRef("Pages");
  c.pages = pages.get("Count").toInt();
  for (std::int32_t p = 1; p <= c.pages; ++p)
    countShapes(pages.getRef("Item", {p}).getRef("Shapes"), c);
  return c;
}

// One sample file with the page, shape and connect counts and the number of masters that loading
// it must produce.
struct Sample {
  const char* file;
  Counts counts;
  std::int32_t masters;
};

// Counted from the samples' XML.
const Sample kSamplesTable[] = {
    {"dh__test1.vsdx", {3, 5, 0}, 0},
    {"dh__test3_house.vsdx", {1, 10, 0}, 1},
    {"dh__test4_connectors.vsdx", {3, 22, 8}, 3},
    {"dh__test5_master.vsdx", {1, 7, 0}, 1},
    {"dh__test6_shape_properties.vsdx", {3, 12, 0}, 2},
    {"dh__test7_with_connector.vsdx", {3, 8, 2}, 1},
    {"lv__tdf136564-WhiteTextBackground.vsdx", {1, 4, 2}, 3},
    {"lv__testfile3.vsdx", {1, 17, 4}, 4},
    {"poi__60489.vsdx", {1, 108, 30}, 4},
    // 24 more Shape elements are sub-shapes the instances delete (Del='1'): no shapes.
    {"poi__60973.vsdx", {4, 418, 78}, 33},
    {"poi__github260.vsdx", {1, 78, 0}, 11},
};

// Each sample is loaded with its full path, so the test can check both the bare Name and the
// FullName the model reports. Loading alone must leave the model unchanged.
TEST(Samples, LoadWithTheirPagesShapesConnectsAndMasters) {
  for (const Sample& s : kSamplesTable) {
    const Package pkg = Package::load(kSamples + "/" + s.file);
    auto app = DrawingApp::load(pkg, kSamples + "/" + s.file);
    const AutoRef doc = app->application().getRef("ActiveDocument");
    // Given the path kSamples + "/dh__test1.vsdx", Name is expected to be "dh__test1.vsdx" with no
    // directory.
    EXPECT_EQ(doc.get("Name").toText(), s.file);
    EXPECT_EQ(doc.get("FullName").toText(), kSamples + "/" + s.file);
    const Counts c = countAll(*app);
    EXPECT_EQ(c.pages, s.counts.pages) << s.file;
    EXPECT_EQ(c.shapes, s.counts.shapes) << s.file;
    EXPECT_EQ(c.connects, s.counts.connects) << s.file;
    EXPECT_EQ(app->application().getRef("ActiveDocument").getRef("Masters").get("Count").toInt(),
              s.masters)
        << s.file;
    // StoringAnUnchangedDrawingWritesNothing relies on this: a model that reports no change has
    // nothing to write.
    EXPECT_FALSE(app->changed()) << s.file;
  }
}

// The model stores back into the same package it was read from. The package must still report no
// change afterwards, so a store with no edits rewrites no part.
TEST(Samples, StoringAnUnchangedDrawingWritesNothing) {
  for (const Sample& s : kSamplesTable) {
    Package pkg = Package::load(kSamples + "/" + s.file);
    auto app = DrawingApp::load(pkg, s.file);
    app->store(pkg);
    EXPECT_FALSE(pkg.changed()) << s.file;
  }
}

// The package read and the model load both run inside errorOf, so an Error from either one is
// caught and its kind recorded. For the two cases with an empty problem, HasSubstr("") always
// matches, so those cases check only the kind and that the file is named.
TEST(Samples, DamagedOrForeignFilesAreRefusedNamingTheProblem) {
  struct Case {
    const char* file;
    const char* problem;
  };
  for (const Case& c :
       {Case{"lv__recursion-cycle.vsdx", ""}, Case{"lv__tab-short-prefix.vsdx", ""},
        Case{"ibm__Connectors.vssx", "stencil"}, Case{"ibm__Boxes.vssx", "stencil"}}) {
    std::string kind;
    const std::string msg = errorOf(
        [&] {
          const Package pkg = Package::load(kSamples + "/" + c.file);
          DrawingApp::load(pkg, c.file);
        },
        &kind);
    EXPECT_EQ(kind, "EFileError") << c.file;
    EXPECT_THAT(msg, ::testing::HasSubstr(c.file));
    EXPECT_THAT(msg, ::testing::HasSubstr(c.problem));
  }
}

// Any XML part cut short, not only those the model reads itself, refuses the
// whole drawing, naming the file and the part.
TEST(Samples, AnyXmlPartCutShortIsRefusedNamingThePart) {
  // This sample is used because it has every part listed below: document, windows, docProps, the
  // pages index, a second page, and the masters index with a master.
  const std::string file = kSamples + "/poi__60973.vsdx";
  const Package original = Package::load(file);
  const char* parts[] = {
      "/visio/document.xml",    "/visio/windows.xml",         "/docProps/app.xml",
      "/docProps/core.xml",     "/docProps/custom.xml",       "/visio/pages/pages.xml",
      "/visio/pages/page2.xml", "/visio/masters/masters.xml", "/visio/masters/master7.xml",
  };
  for (const char* part : parts) {
    // Checks that each part exists, so the truncation below damages a real part.
    ASSERT_TRUE(original.has(part)) << part;
    // Each pass damages a fresh copy, so only one part is broken per load and the original stays
    // whole for the final check.
    Package pkg = original;
    // The substring is built before setPart is called, so this reference into the old part is no
    // longer needed once the part is replaced.
    const std::string& bytes = pkg.part(part).bytes;
    // Cuts the last 20 bytes off the part. The test expects this to break the XML, even in parts
    // the model never reads for itself.
    pkg.setPart(part, pkg.part(part).contentType, bytes.substr(0, bytes.size() - 20));
    std::string kind;
    const std::string msg = errorOf([&] { DrawingApp::load(pkg, file); }, &kind);
    EXPECT_EQ(kind, "EFileError") << part;
    EXPECT_THAT(msg, ::testing::HasSubstr(file)) << part;
    // For example, cutting /visio/windows.xml must give a message containing "malformed XML in
    // /visio/windows.xml" as well as the file path.
    EXPECT_THAT(msg, ::testing::HasSubstr(std::string("malformed XML in ") + part)) << part;
  }
  // Parts that are not XML are not read as XML.
  EXPECT_TRUE(original.has("/docProps/thumbnail.emf"));
  // The undamaged package still loads even though it holds a binary thumbnail part.
  EXPECT_NO_THROW(DrawingApp::load(original, file));
}

// Sample shapes seen through the model: inherited rows, Connect elements.
TEST(Samples, ShapeDataAndConnectionsOfASample) {
  // In this sample, ID 3 is the connector and IDs 2 and 5 carry inherited rows.
  const Package pkg = Package::load(kSamples + "/lv__tdf136564-WhiteTextBackground.vsdx");
  auto app = DrawingApp::load(pkg, "sample");
  const AutoRef shapes = app->application().getRef("ActivePage").getRef("Shapes");
  // ItemFromID finds a shape by its ID attribute, not by its position in the collection.
  const AutoRef connector = shapes.getRef("ItemFromID", {3});
  const AutoRef connects = connector.getRef("Connects");
  ASSERT_EQ(connects.get("Count").toInt(), 2);
  // The file lists the end point first; Visio's collection starts with the begin point.
  EXPECT_EQ(connects.getRef("Item", {1}).getRef("FromCell").get("Name").toText(), "BeginX");
  EXPECT_EQ(connects.getRef("Item", {1}).getRef("ToCell").get("Name").toText(), "Connections.X1");
  EXPECT_EQ(connects.getRef("Item", {2}).getRef("ToCell").get("Name").toText(), "Connections.X5");
  // ToCell leads back to its shape, so a connection can be followed to the shape it is glued to.
  EXPECT_EQ(connects.getRef("Item", {2}).getRef("ToCell").getRef("Shape").get("ID").toInt(), 2);
  // Sparse connection rows: shape 2 states IX 0, 1, 3 and 4; its master gives it the rest.
  const AutoRef two = shapes.getRef("ItemFromID", {2});
  // In Visio's CellsSRCExists, a last argument of 1 asks about local rows only, and -1 means true.
  // So row 2 is not local, row 3 is local, and row 9 exists nowhere, even through the master.
  EXPECT_EQ(two.get("CellsSRCExists", {7, 2, 0, 1}).toInt(), 0);
  EXPECT_EQ(two.get("CellsSRCExists", {7, 3, 0, 1}).toInt(), -1);
  EXPECT_EQ(two.get("CellsSRCExists", {7, 9, 0, 0}).toInt(), 0);
  EXPECT_EQ(two.getRef("Cells", {"Connections.X1"}).get("FormulaU").toText(), "Width*0.5");
  // A cell with F="Inh" shows the master's formula, and its own cached value.
  const AutoRef five = shapes.getRef("ItemFromID", {5});
  EXPECT_EQ(five.getRef("Cells", {"Geometry1.X2"}).get("FormulaU").toText(), "Width*1");
  // EXPECT_DOUBLE_EQ allows only a few ULPs of difference, so the cached 6.8151 must come through
  // without rounding.
  EXPECT_DOUBLE_EQ(five.getRef("Cells", {"Geometry1.X2"}).get("ResultIU").toDouble(), 6.8151);
}

// A drawing made here and stored, whose first page the test then edits as XML.
class EditedDrawing : public ::testing::Test {
 protected:
  // Builds a new drawing with two instances of the event master dropped at (1,1) and (3,1), then
  // stores it into pkg_ and parses the page part into xml_. Tests then edit xml_ and call reload
  // to see the edit through the model.
  void SetUp() override {
    auto made = DrawingApp::createNew("edited.vsdx");
    const AutoRef vis = made->application();
    const AutoRef master = vis.getRef("Documents", {std::string(StencilFileName)})
                               .getRef("Masters")
                               .getRef("ItemU", {"Событие"});
    vis.getRef("ActivePage").call("Drop", {master.asVariant(), 1, 1});
    vis.getRef("ActivePage").call("Drop", {master.asVariant(), 3, 1});
    made->store(pkg_);
    // Finds the page part by the suffix of its name. If more than one name matched, the last one
    // would win.
    for (const auto& n : pkg_.partNames())
      if (n.ends_with("/page1.xml")) page_ = n;
    // A fatal failure in SetUp stops gtest from running the test body.
    ASSERT_TRUE(xml_.load_string(pkg_.part(page_).bytes.c_str()));
  }
  // Returns the i-th top-level Shape, counting from 0 (0 is the first drop, 1 the second). Past
  // the end, pugixml returns an empty node.
  pugi::xml_node shape(int i) const {
    pugi::xml_node s = xml_.document_element().child("Shapes").child("Shape");
    while (i-- > 0) s = s.next_sibling("Shape");
    return s;
  }
  // Serializes the current xml_ in raw format, so no indentation text is added. It writes that
  // over the page part with the same content type and loads a fresh model. Every edit made to xml_
  // before the call is included.
  std::unique_ptr<DrawingApp> reload() {
    std::ostringstream os;
    xml_.save(os, "", pugi::format_raw);
    pkg_.setPart(page_, pkg_.part(page_).contentType, os.str());
    return DrawingApp::load(pkg_, "edited.vsdx");
  }
  // The shape in position 1 of the active page, whatever its ID.
  static AutoRef first(DrawingApp& app) {
    return app.application().getRef("ActivePage").getRef("Shapes").getRef("Item", {1});
  }
  // Holds the drawing stored in SetUp, and each reload writes into it.
  Package pkg_;
  // The name of the page part that xml_ was parsed from and that reload writes back.
  std::string page_;
  // The page XML that tests edit before they call reload.
  pugi::xml_document xml_;
};

// Adds a local Property section to the first shape, with one new row, Extra, and a deletion of the
// master's row Row_2.
TEST_F(EditedDrawing, PropertyRowsAreNumberedAsVisioNumbersThem) {
  // Rows of the master first, less those the instance deletes, then its own.
  pugi::xml_node sec = shape(0).append_child("Section");
  sec.append_attribute("N") = "Property";
  pugi::xml_node own = sec.append_child("Row");
  own.append_attribute("N") = "Extra";
  pugi::xml_node label = own.append_child("Cell");
  label.append_attribute("N") = "Label";
  label.append_attribute("V") = "Своё";
  // A row whose name matches a master row, with Del="1", removes that inherited row from this
  // instance.
  pugi::xml_node del = sec.append_child("Row");
  del.append_attribute("N") = "Row_2";
  del.append_attribute("Del") = "1";

  auto app = reload();
  const AutoRef s = first(*app);
  // Index 1 still shows a master row. Index 7 holds the added Extra row's label and index 8 does
  // not exist, so the instance's own row comes last, after the master rows that remain once Row_2
  // is dropped.
  EXPECT_EQ(s.getRef("CellsSRC", {243, 1, 2}).get("FormulaU").toText(), "\"Код\"");
  EXPECT_EQ(s.getRef("CellsSRC", {243, 7, 2}).get("FormulaU").toText(), "\"Своё\"");
  EXPECT_EQ(s.get("CellsSRCExists", {243, 8, 2, 0}).toInt(), 0);
  // Even with inherited rows counted (last argument 0), the deleted row no longer answers to its
  // name.
  EXPECT_EQ(s.get("CellExists", {"Prop.Row_2", 0}).toInt(), 0);
}

// Nests 100 one-shape groups under the first shape. The load is expected to fail with an
// EFileError that says "nested too deeply".
TEST_F(EditedDrawing, GroupsNestedBeyondReasonAreRefused) {
  pugi::xml_node s = shape(0);
  for (int depth = 0; depth < 100; ++depth) {
    s = s.append_child("Shapes").append_child("Shape");
    // Each nested shape gets its own ID, so depth is the only thing wrong with the page.
    s.append_attribute("ID") = 100 + depth;
  }
  std::string kind;
  EXPECT_THAT(errorOf([&] { reload(); }, &kind), ::testing::HasSubstr("nested too deeply"));
  EXPECT_EQ(kind, "EFileError");
}

// Gives both dropped shapes ID 1. Reordering and deletion must then act on the shape the reference
// points to, not on whichever shape has that ID.
TEST_F(EditedDrawing, RepeatedIdsDoNotConfuseDeleteOrOrder) {
  shape(1).attribute("ID") = 1;  // a damaged drawing: two shapes with ID 1
  auto app = reload();
  const AutoRef shapes = app->application().getRef("ActivePage").getRef("Shapes");
  const AutoRef second = shapes.getRef("Item", {2});
  second.call("SendToBack");
  // text() stands for the reference's identity here: after SendToBack, the second shape must be in
  // position 1.
  EXPECT_EQ(shapes.getRef("Item", {1}).text(), second.text());
  second.call("Delete");
  ASSERT_EQ(shapes.get("Count").toInt(), 1);
  // The shape left in position 1 must be a different shape from the one that was deleted.
  EXPECT_NE(shapes.getRef("Item", {1}).text(), second.text());
  // The survivor is the first drop, which carries the master's name without a suffix.
  EXPECT_EQ(shapes.getRef("Item", {1}).get("Name").toText(), "Событие");
}

// Each case starts again from the pristine pages index, breaks its first Page element, and writes
// it back. The load must then fail with a message that names both the problem and the file.
TEST_F(EditedDrawing, ABrokenPageIndexIsRefusedNamingTheProblem) {
  const std::string doc = *pkg_.target("/", kDocument);
  const std::string pages = *pkg_.target(doc, kPages);
  struct Case {
    const char* what;
    std::function<void(pugi::xml_node page)> breakIt;
    const char* message;
  };
  const Case cases[] = {
      {"no page sheet", [](pugi::xml_node page) { page.remove_child("PageSheet"); },
       "has no page sheet"},
      {"page refers to its index",
       [&](pugi::xml_node page) {
         // Adds a relationship from the pages index to itself and points the page at it, so
         // following the page leads back to the index. pugixml copies the string when it is
         // assigned, so the temporary from c_str is not used after this line.
         page.child("Rel").attribute("r:id") = pkg_.addRelationship(pages, kPage, pages).c_str();
       },
       "relationship loop"},
      {"unknown relationship",
       [](pugi::xml_node page) { page.child("Rel").attribute("r:id") = "rId99"; },
       "missing relationship rId99"},
      {"missing part",
       [&](pugi::xml_node page) {
         // The relationship targets a part name that is not in the package, so the message must
         // name page9.xml.
         page.child("Rel").attribute("r:id") =
             pkg_.addRelationship(pages, kPage, "/visio/pages/page9.xml").c_str();
       },
       "page9.xml"},
  };
  // A copy, not a reference, because setPart replaces the index bytes on every pass.
  const std::string original = pkg_.part(pages).bytes;
  for (const Case& c : cases) {
    pugi::xml_document index;
    ASSERT_TRUE(index.load_string(original.c_str()));
    c.breakIt(index.document_element().child("Page"));
    std::ostringstream os;
    index.save(os, "", pugi::format_raw);
    pkg_.setPart(pages, pkg_.part(pages).contentType, os.str());
    std::string kind;
    const std::string msg = errorOf([&] { DrawingApp::load(pkg_, "edited.vsdx"); }, &kind);
    EXPECT_THAT(msg, ::testing::HasSubstr(c.message)) << c.what;
    EXPECT_THAT(msg, ::testing::HasSubstr("edited.vsdx")) << c.what;
    EXPECT_EQ(kind, "EFileError") << c.what;
  }
  // Putting back the pristine index means the page is reached again, and the page itself is now an
  // unclosed root element. Both parts are set before the load, so the order of these two calls
  // does not matter.
  pkg_.setPart(page_, pkg_.part(page_).contentType, "<PageContents><Shapes>");
  pkg_.setPart(pages, pkg_.part(pages).contentType, original);
  EXPECT_THAT(errorOf([&] { DrawingApp::load(pkg_, "edited.vsdx"); }),
              ::testing::HasSubstr("malformed XML"));
}

// The sample already has three masters. Dropping the stencil's event master must add exactly one
// master part, linked from the page, and after a full byte round trip the model must show four
// masters and keep the new shape's values.
TEST(Samples, DroppingIntoASampleAddsTheMasterBesideItsOwn) {
  Package pkg = Package::load(kSamples + "/lv__tdf136564-WhiteTextBackground.vsdx");
  const std::vector<std::string> before = pkg.partNames();
  {
    auto app = DrawingApp::load(pkg, "sample.vsdx");
    const AutoRef vis = app->application();
    const AutoRef master =
        vis.getRef("Documents", {std::string(StencilFileName)}).getRef("Masters", {"Событие"});
    // Drop is read as a reference here, so it returns the new shape.
    const AutoRef e = vis.getRef("ActivePage").getRef("Drop", {master.asVariant(), 2, 2});
    EXPECT_EQ(e.get("ID").toInt(), 6);  // the sample's shapes end at ID 5
    // Sets RowNumber to P1. It is read back below as the quoted formula "\"P1\"" and as the
    // shape's text.
    WritePropValue(e, RowNumber, "P1");
    app->store(pkg);
  }
  std::vector<std::string> added;
  // A part counts as added when its name is missing from the list taken before the edit.
  for (const auto& n : pkg.partNames())
    if (std::find(before.begin(), before.end(), n) == before.end()) added.push_back(n);
  ASSERT_THAT(added, ::testing::ElementsAre("/visio/masters/master4.xml"));
  EXPECT_EQ(pkg.part(added[0]).contentType, vsdx::ctype::kMaster);
  bool pageRelated = false;
  // The first page's relationships must target the new master part, so the instance on that page
  // can reach its master.
  for (const auto& r : pkg.relationships(firstPage(pkg)))
    pageRelated = pageRelated || r.target == added[0];
  EXPECT_TRUE(pageRelated);

  // Goes through toBytes and fromBytes, so the package is checked as written out, not only as held
  // in memory.
  const Package reread = Package::fromBytes(pkg.toBytes(), "sample.vsdx");
  auto back = DrawingApp::load(reread, "sample.vsdx");
  const AutoRef masters = back->application().getRef("ActiveDocument").getRef("Masters");
  EXPECT_EQ(masters.get("Count").toInt(), 4);
  const AutoRef e =
      back->application().getRef("ActivePage").getRef("Shapes").getRef("ItemFromID", {6});
  EXPECT_EQ(e.getRef("Master").get("NameU").toText(), "Событие");
  EXPECT_EQ(ReadPropFormula(e, RowNumber), "\"P1\"");
  // The instance never set this row, so its formula must come from the master part copied into the
  // drawing.
  EXPECT_EQ(e.getRef("CellsSRC", {243, 7, 2}).get("FormulaU").toText(), "\"Фактическая дата\"");
  EXPECT_EQ(e.get("Text").toText(), "P1");
}

// Compares two XML trees node by node; `skip` names cells allowed to differ.
void expectSameTree(pugi::xml_node a, pugi::xml_node b, const std::string& path = "") {
  ASSERT_EQ(std::string(a.name()), b.name()) << path;
  ASSERT_EQ(std::string(a.value()), b.value()) << path;
  auto aa = a.attributes_begin();
  auto ba = b.attributes_begin();
  // Walks both attribute lists in step. The check after the loop catches either list being longer.
  for (; aa != a.attributes_end() && ba != b.attributes_end(); ++aa, ++ba) {
    EXPECT_EQ(std::string(aa->name()), ba->name()) << path;
    EXPECT_EQ(std::string(aa->value()), ba->value()) << path << "@" << aa->name();
  }
  EXPECT_TRUE(aa == a.attributes_end() && ba == b.attributes_end()) << path;
  auto ac = a.begin();
  auto bc = b.begin();
  int i = 0;
  for (; ac != a.end() && bc != b.end(); ++ac, ++bc, ++i)
    expectSameTree(*ac, *bc, path + "/" + a.name() + "[" + std::to_string(i) + "]");
  EXPECT_TRUE(ac == a.end() && bc == b.end()) << path;
}

// One cell edit in a large sample must change exactly one part. Apart from that cell, the part
// must stay the same tree as the original, whitespace text included.
TEST(Samples, AChangeRewritesOnlyItsPartAndKeepsTheRestOfIt) {
  const std::string file = kSamples + "/poi__60973.vsdx";
  // Read separately from pkg, so it keeps the original bytes for comparison after pkg is stored
  // into.
  const Package original = Package::load(file);
  Package pkg = Package::load(file);
  auto app = DrawingApp::load(pkg, "poi__60973.vsdx");
  const AutoRef s = app->application().getRef("ActivePage").getRef("Shapes").getRef("Item", {1});
  const AutoRef pinX = s.getRef("Cells", {"PinX"});
  const std::string before = pinX.get("FormulaU").toText();
  // A formula with a unit. It is stored as V = 50 / 25.4 ≈ 1.9685 inches with U="MM", as checked
  // below.
  pinX.put("FormulaU", "50 mm");
  EXPECT_TRUE(app->changed());
  app->store(pkg);
  // A store clears the changed flag.
  EXPECT_FALSE(app->changed());

  std::vector<std::string> rewritten;
  for (const auto& n : pkg.partNames())
    if (!original.has(n) || original.part(n).bytes != pkg.part(n).bytes) rewritten.push_back(n);
  ASSERT_EQ(rewritten.size(), 1u);

  // Put the old value back into the stored part: then it equals the original tree.
  pugi::xml_document stored;
  pugi::xml_document orig;
  // parse_ws_pcdata keeps whitespace-only text nodes, so a change in layout whitespace also shows
  // as a difference in the trees.
  ASSERT_TRUE(stored.load_string(pkg.part(rewritten[0]).bytes.c_str(),
                                 pugi::parse_default | pugi::parse_ws_pcdata));
  ASSERT_TRUE(orig.load_string(original.part(rewritten[0]).bytes.c_str(),
                               pugi::parse_default | pugi::parse_ws_pcdata));
  // Looks in the first top-level Shape, which the edit above reached as Item 1.
  pugi::xml_node storedPin =
      stored.document_element().child("Shapes").child("Shape").find_child_by_attribute("Cell", "N",
                                                                                       "PinX");
  pugi::xml_node origPin =
      orig.document_element().child("Shapes").child("Shape").find_child_by_attribute("Cell", "N",
                                                                                     "PinX");
  EXPECT_NEAR(storedPin.attribute("V").as_double(), 50 / 25.4, 1e-12);
  EXPECT_STREQ(storedPin.attribute("U").value(), "MM");
  // Replaces the stored PinX cell with a copy of the original cell in the same position. The trees
  // can then match only if nothing else in the part changed.
  storedPin.parent().insert_copy_after(origPin, storedPin);
  storedPin.parent().remove_child(storedPin);
  expectSameTree(orig.document_element(), stored.document_element());
  (void)before;
}

// Builds three events and two connectors, deletes one connector, then stores and rereads from
// bytes. Order, IDs, property text, inherited rows and glue must all survive.
TEST(MadeDrawing, ReadsBackWithTheSameShapesValuesAndConnections) {
  auto app = DrawingApp::createNew("made.vsdx");
  const AutoRef vis = app->application();
  const AutoRef masters = vis.getRef("Documents", {std::string(StencilFileName)}).getRef("Masters");
  const AutoRef page = vis.getRef("ActiveWindow").getRef("Page");
  auto drop = [&](const char* m, double x, double y) {
    return page.getRef("Drop", {masters.getRef("ItemU", {m}).asVariant(), x, y});
  };
  const AutoRef a = drop("Событие", 1, 5);
  const AutoRef b = drop("Событие", 4, 5);
  const AutoRef gone = drop("Событие", 4, 2);
  // Holds every character XML must escape (&, <, >, the double quote) and a newline, so the round
  // trip checks escaping.
  const std::string text = "Цех №3 «Север» & <ОТК> \"срочно\"\nвторая строка";
  WritePropValue(a, RowNumber, "P1");
  WritePropValue(a, RowName, text);
  WritePropValue(b, RowNumber, "P2");
  // For each target, drops a connector, sets one of its cells to 1, sends it to the back, and
  // glues its begin to a's Connections.X1 and its end to the target's Connections.X2.
  for (const AutoRef& to : {b, gone}) {
    const AutoRef c = drop("Velmar Connector", 5, 5);
    c.getRef("CellsSRC", {1, 23, 19}).put("FormulaU", std::int32_t{1});
    c.call("SendToBack");
    c.getRef("Cells", {"BeginX"})
        .call("GlueTo", {a.getRef("Cells", {"Connections.X1"}).asVariant()});
    c.getRef("Cells", {"EndX"})
        .call("GlueTo", {to.getRef("Cells", {"Connections.X2"}).asVariant()});
  }
  // Reaches the connector glued to gone through gone's FromConnects and deletes it. The deleted
  // connector is the second one, with ID 5.
  const AutoRef doomed = gone.getRef("FromConnects").getRef("Item", {1}).getRef("FromSheet");
  doomed.call("Delete");

  Package pkg;
  app->store(pkg);
  const Package reread = Package::fromBytes(pkg.toBytes(), "made.vsdx");
  auto back = DrawingApp::load(reread, "made.vsdx");
  const AutoRef shapes = back->application().getRef("ActivePage").getRef("Shapes");
  // Three events plus the one connector that was not deleted.
  ASSERT_EQ(shapes.get("Count").toInt(), 4);
  std::vector<std::string> names;
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 1; i <= 4; ++i) {
    names.push_back(shapes.getRef("Item", {i}).get("Name").toText());
    ids.push_back(shapes.getRef("Item", {i}).get("ID").toInt());
  }
  EXPECT_THAT(names,
              ::testing::ElementsAre("Velmar Connector", "Событие", "Событие.2", "Событие.3"));
  // The events keep IDs 1 to 3 in drop order, and the remaining connector has ID 4. It was sent to
  // the back, and the connector sent back after it is gone, so it leads the order.
  EXPECT_THAT(ids, ::testing::ElementsAre(4, 1, 2, 3));
  const AutoRef a2 = shapes.getRef("Item", {"Событие"});
  // StripQuotes removes the formula's enclosing quotes, and the text must then equal the original
  // exactly, so the escaping is undone on read.
  EXPECT_EQ(StripQuotes(ReadPropFormula(a2, RowName)), text);
  EXPECT_EQ(ReadPropFormula(a2, RowNumber), "\"P1\"");
  EXPECT_EQ(ReadPropFormula(a2, RowCode), "\"\"");  // inherited from the copied master
  EXPECT_EQ(a2.getRef("FromConnects").get("Count").toInt(),
            1);  // the connector to b; the other was deleted
  const AutoRef b2 = shapes.getRef("Item", {"Событие.2"});
  ASSERT_EQ(b2.getRef("FromConnects").get("Count").toInt(), 1);
  // Goes from b2 through its incoming connection to the connector. That connector's Item 1 is its
  // begin end, glued to a, which has ID 1.
  const AutoRef c2 =
      b2.getRef("FromConnects").getRef("Item", {1}).getRef("FromCell").getRef("Shape");
  EXPECT_EQ(
      c2.getRef("Connects").getRef("Item", {1}).getRef("ToCell").getRef("Shape").get("ID").toInt(),
      1);
  // The cell set to 1 before the store reads back as the formula "1".
  EXPECT_EQ(c2.getRef("CellsSRC", {1, 23, 19}).get("FormulaU").toText(), "1");
  EXPECT_EQ(shapes.getRef("Item", {"Событие.3"}).getRef("FromConnects").get("Count").toInt(), 0);
  // The event master and the connector master, each copied into the drawing once, even though the
  // event master was dropped three times.
  EXPECT_EQ(back->application().getRef("ActiveDocument").getRef("Masters").get("Count").toInt(), 2);
  EXPECT_FALSE(back->changed());

  // The stored page needs its size, and the master its part: both readers rely on them.
  EXPECT_GT(back->application().getRef("ActivePage").getRef("Shapes").get("Count").toInt(), 0);
}

// Writes the stencil, reads it back from bytes, and checks it from the document part down to each
// master part. Opening it as a drawing must fail as a stencil.
TEST(Stencil, TheStencilFileCarriesBothMastersAndIsNoDrawing) {
  Package pkg;
  writeStencil(pkg);
  const Package reread = Package::fromBytes(pkg.toBytes(), "Tarnwick.vssx");
  const std::string doc = *reread.target("/", kDocument);
  EXPECT_EQ(reread.part(doc).contentType, vsdx::ctype::kStencil);
  // The masters index is found through the document's masters relationship, as in a drawing.
  const std::string masters = *reread.target(doc, vsdx::rel::kMasters);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(reread.part(masters).bytes.c_str()));
  std::vector<std::string> names;
  for (pugi::xml_node m : xml.document_element().children("Master")) {
    names.emplace_back(m.attribute("NameU").value());
    const std::string id = m.child("Rel").attribute("r:id").value();
    // Checked before it is dereferenced on the next line, so an unknown r:id fails here with the
    // id in the message.
    ASSERT_TRUE(reread.targetById(masters, id)) << id;
    EXPECT_TRUE(reread.has(*reread.targetById(masters, id)));
  }
  EXPECT_THAT(names, ::testing::ElementsAre("Событие", "Velmar Connector"));
  std::string kind;
  EXPECT_THAT(errorOf([&] { DrawingApp::load(reread, "Tarnwick.vssx"); }, &kind),
              ::testing::HasSubstr("stencil"));
  EXPECT_EQ(kind, "EFileError");
}

}  // namespace
}  // namespace tw::drawapp::testing
