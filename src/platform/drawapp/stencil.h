#pragma once
// The project's stencil, defined once as .vsdx-format XML: it serves the
// in-process stencil, the master copied into a drawing on drop, and the
// "Tarnwick.vssx" file.
#include <string>
#include <vector>

namespace tw::drawapp {

// The program as Visio runs it from a shape's actions: an add-on known by
// its file name.
inline constexpr const char* kAddonName = "tarnwick.exe";

// A minimal document part (style 0 "No Style" and document settings), used by
// the stencil file and by new drawings.
std::string documentXml();
// masters.xml of the stencil; its Master entries refer to rId1, rId2, ...
std::string stencilMastersXml();
// The master parts, in the order of the entries of stencilMastersXml().
std::vector<std::string> stencilMasterParts();
// The Actions section that the page sheet of a drawing made here carries:
// the page-wide commands on the page's context menu.
std::string pageActionsSection();

}  // namespace tw::drawapp
