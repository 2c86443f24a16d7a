#include "stencil.h"

#include <string>

#include "platform/automation/visio.h"
#include "platform/error.h"

namespace tw {

AutoRef FindStencil(const AutoRef& application) {
  const AutoRef documents = application.getRef("Documents");
  try {
    return documents.getRef("Item", {std::string(StencilName)});
  } catch (const Error& legacy) {
    // Only the drawing application's own refusal means "not open under that
    // name"; anything else (an empty reference, a lost connection) stands.
    if (legacy.kind() != errkind::kOle) throw;
    try {
      return documents.getRef("Item", {std::string(StencilFileName)});
    } catch (const Error& other) {
      if (other.kind() != errkind::kOle) throw;
      throw legacy;
    }
  }
}

AutoRef StencilMaster(const AutoRef& application, std::string_view nameU) {
  return FindStencil(application).getRef("Masters").getRef("ItemU", {std::string(nameU)});
}

}  // namespace tw
