// The project's stencil as the in-process application opens it and as the
// stencil writer ships it: the name it answers to, and the Visio actions its
// event master carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/automation/visio.h"

namespace tw::drawapp::testing {
namespace {

// A document answers to the name it really has, in any case, and to no other:
// Visio does not take "Tarnwick.vss" for the "Tarnwick.vssx" file.
TEST(Documents, TheStencilAnswersOnlyToTheNameItIsOpenUnder) {
  struct Case {
    std::string openAs;
    std::vector<std::string> finds;
    std::vector<std::string> fails;
  };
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
    auto app = DrawingApp::createNew("Plan.vsdx", options);
    const AutoRef docs = app->application().getRef("Documents");
    for (const std::string& name : c.finds) {
      const AutoRef doc = docs.getRef("Item", {name});
      EXPECT_EQ(doc.get("Name").toText(), c.openAs) << name;
      EXPECT_EQ(doc.getRef("Masters").getRef("ItemU", {"Событие"}).get("Name").toText(), "Событие");
    }
    for (const std::string& name : c.fails) {
      std::string kind;
      EXPECT_EQ(errorOf([&] { docs.getRef("Item", {name}); }, &kind),
                visio_error::kObjectNameNotFound)
          << c.openAs << " as " << name;
      EXPECT_EQ(kind, "EOleException") << name;
    }
    EXPECT_EQ(docs.getRef("Item", {"plan.VSDX"}).get("Name").toText(), "Plan.vsdx");
  }
}

}  // namespace
}  // namespace tw::drawapp::testing
