#pragma once
// The drawing application's vocabulary, defined once: the numbers of the
// sections, rows and cells we address, the flags we pass, the names of our
// stencil and its masters, and the descriptions Visio gives its failures.
// Both sides of the seam use these (the client code in drawing/ and the
// in-process stand-in in platform/drawapp/), and so do the tests.
#include <cstdint>
#include <string_view>

namespace tw {

// Shape Data section and the cells of an event's value rows.
inline constexpr std::int32_t visSectionProp = 243;
inline constexpr std::int32_t visCustPropsValue = 0;
inline constexpr std::int32_t visCustPropsLabel = 2;
// The object section: the shape's transform and its layout.
inline constexpr std::int32_t visSectionObject = 1;
inline constexpr std::int32_t visRowXFormOut = 1;
inline constexpr std::int32_t visXFormPinX = 0;
inline constexpr std::int32_t visXFormPinY = 1;
inline constexpr std::int32_t visRowShapeLayout = 23;
inline constexpr std::int32_t visSLORouteStyle = 10;
inline constexpr std::int32_t visSLOLineRouteExt = 19;
// Connection points, one row per point.
inline constexpr std::int32_t visSectionConnectionPts = 7;

// Window.Select's flags: remove the shape from the selection, add it, or
// empty the selection first.
inline constexpr std::int32_t visDeselect = 1;
inline constexpr std::int32_t visSelect = 2;
inline constexpr std::int32_t visDeselectAll = 256;
// CellsSRCExists: the answer for a cell that exists, and the flag that also
// counts cells inherited from the master.
inline constexpr std::int32_t visExists = -1;
inline constexpr std::int32_t visExistsAnywhere = 0;
// SetFormulas: the formulas are in universal syntax (as FormulaU takes them).
inline constexpr std::int32_t visSetUniversalSyntax = 8;
// GluedShapes (Visio 2010 and later): the IDs of the shapes glued to a shape.
// On a 1-D shape, Incoming2D gives the shape its begin point is glued to and
// Outgoing2D the one its end point is glued to; on a 2-D shape, Incoming1D
// gives the 1-D shapes whose end point is glued to it, Outgoing1D those
// whose begin point is.
inline constexpr std::int32_t visGluedShapesAll1D = 0;
inline constexpr std::int32_t visGluedShapesIncoming1D = 1;
inline constexpr std::int32_t visGluedShapesOutgoing1D = 2;
inline constexpr std::int32_t visGluedShapesAll2D = 3;
inline constexpr std::int32_t visGluedShapesIncoming2D = 4;
inline constexpr std::int32_t visGluedShapesOutgoing2D = 5;
// ConnectedShapes (Visio 2010 and later), on a 2-D shape: the shapes at the
// other end of the 1-D shapes glued to it, by the end glued to it (its begin
// point: outgoing; its end point: incoming).
inline constexpr std::int32_t visConnectedShapesAllNodes = 0;
inline constexpr std::int32_t visConnectedShapesIncomingNodes = 1;
inline constexpr std::int32_t visConnectedShapesOutgoingNodes = 2;
// Connect.FromPart of a 1-D shape's begin and end point.
inline constexpr std::int32_t visBegin = 9;
inline constexpr std::int32_t visEnd = 12;

// The project's stencil: the legacy name the planners' drawings were made
// with, and the name of the file we ship (Visio names a document by its file).
inline constexpr std::string_view StencilName = "Tarnwick.vss";
inline constexpr std::string_view StencilFileName = "Tarnwick.vssx";
inline constexpr std::string_view EventMasterName = "Событие";
inline constexpr std::string_view ConnectorMasterName = "Velmar Connector";

// Descriptions of the drawing application's own failures, as Visio words them.
namespace visio_error {
inline constexpr std::string_view kObjectNameNotFound = "Object name not found.";
inline constexpr std::string_view kInvalidSheetId = "Invalid sheet identifier.";
inline constexpr std::string_view kInappropriateTarget =
    "Inappropriate target object for this action.";
inline constexpr std::string_view kObjectDeleted = "Object has been deleted.";
// Visio's answer both for a cell that does not exist and for a formula it
// cannot parse.
inline constexpr std::string_view kUnexpectedEndOfFile = "Unexpected end of file.";
inline constexpr std::string_view kInvalidIndex = "Invalid index.";
inline constexpr std::string_view kInvalidParameter = "Invalid parameter.";
inline constexpr std::string_view kInvalidSource = "Invalid source.";
}  // namespace visio_error

}  // namespace tw
