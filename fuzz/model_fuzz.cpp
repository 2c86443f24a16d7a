// Feeds arbitrary bytes to the drawing model as one XML part (mostly the
// page) of an otherwise sound drawing: the container stays valid, so every
// run reaches the part's XML and, for the page, its shapes, cells and
// connections.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/drawapp/drawing_app.h"
#include "platform/error.h"
#include "platform/vsdx/package.h"
#include "platform/vsdx/schema.h"

namespace {

const std::string& templateDrawing() {
  static const std::string bytes = [] {
    auto app = tw::drawapp::DrawingApp::createNew("fuzz.vsdx");
    tw::vsdx::Package pkg;
    app->store(pkg);
    return pkg.toBytes();
  }();
  return bytes;
}

struct Target {
  const char* part;
  const char* contentType;
};
// The input's length picks the part, so that the page parts of the seed
// corpus stay whole: the page most often, the page index or the document
// part (checked, not read, by the model) now and then.
Target targetFor(std::size_t size) {
  switch (size % 8) {
    case 6:
      return {"/visio/pages/pages.xml", tw::vsdx::ctype::kPages};
    case 7:
      return {"/visio/document.xml", tw::vsdx::ctype::kDrawing};
    default:
      return {"/visio/pages/page1.xml", tw::vsdx::ctype::kPage};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const Target target = targetFor(size);
    tw::vsdx::Package pkg = tw::vsdx::Package::fromBytes(templateDrawing(), "fuzz.vsdx");
    pkg.setPart(target.part, target.contentType,
                std::string(reinterpret_cast<const char*>(data), size));
    auto app = tw::drawapp::DrawingApp::load(pkg, "fuzz.vsdx");
    // Walk what was loaded the way the commands do.
    const tw::AutoRef shapes = app->application().getRef("ActivePage").getRef("Shapes");
    const std::int32_t n = shapes.get("Count").toInt();
    for (std::int32_t i = 1; i <= n && i <= 64; ++i) {
      const tw::AutoRef s = shapes.getRef("Item", {i});
      (void)s.get("Name");
      (void)s.getRef("FromConnects").get("Count");
      (void)s.getRef("Connects").get("Count");
      (void)s.getRef("CellsSRC", {std::int32_t{1}, std::int32_t{1}, std::int32_t{0}})
          .get("FormulaU");
    }
    app->store(pkg);
    (void)pkg.toBytes();
  } catch (const tw::Error&) {
    // A refusal is the right answer to damaged input.
  }
  return 0;
}
