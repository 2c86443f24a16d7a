#pragma once
// A drawing application that knows only documents by name, their masters,
// and a window whose page takes drops: enough to see how the stencil is
// looked up and what a drop does, call by call.
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/automation/visio.h"

namespace tw::test {

struct StencilWorld {
  std::vector<std::string> documents;  // names the open documents answer to
  std::vector<std::string> masters;    // universal names of every document's masters
  bool gone = false;                   // the application stopped answering
  std::vector<std::string> calls;      // "object.Member(text argument)"
  std::vector<std::vector<Variant>> drops;
};

class FakeStencilObject final : public Dispatch {
 public:
  FakeStencilObject(std::string kind, std::shared_ptr<StencilWorld> world)
      : kind_(std::move(kind)), world_(std::move(world)) {}

  static AutoRef application(const std::shared_ptr<StencilWorld>& world) {
    return AutoRef(DispatchPtr(std::make_shared<FakeStencilObject>("app", world)));
  }

  Variant invoke(std::string_view member, InvokeKind, const std::vector<Variant>& args) override {
    std::string call = kind_ + "." + std::string(member);
    const std::string name =
        !args.empty() && args[0].type() == Variant::Type::Text ? args[0].toText() : "";
    if (!name.empty()) call += "(" + name + ")";
    world_->calls.push_back(call);
    if (world_->gone) throw Error(errkind::kGeneral, "The drawing application stopped answering.");
    if (kind_ == "app" && member == "Documents") return make("documents");
    if (kind_ == "app" && member == "ActiveWindow") return make("window");
    if (kind_ == "documents" && member == "Item") return find(world_->documents, name, "document");
    if (kind_ == "document" && member == "Masters") return make("masters");
    if (kind_ == "masters" && member == "ItemU") return find(world_->masters, name, "master");
    if (kind_ == "window" && member == "Page") return make("page");
    if (kind_ == "page" && member == "Drop") {
      world_->drops.push_back(args);
      return make("shape");
    }
    throw UnknownMember(errkind::kOle, "Unknown name '" + std::string(member) + "'.");
  }

 private:
  Variant make(const char* kind) const {
    return Variant(DispatchPtr(std::make_shared<FakeStencilObject>(kind, world_)));
  }
  Variant find(const std::vector<std::string>& names, const std::string& name,
               const char* kind) const {
    for (const auto& n : names)
      if (n == name) return make(kind);
    // The name is added so that a test can tell which lookup's failure it sees.
    throw Error(errkind::kOle, std::string(visio_error::kObjectNameNotFound) + " " + name);
  }

  std::string kind_;
  std::shared_ptr<StencilWorld> world_;
};

}  // namespace tw::test
