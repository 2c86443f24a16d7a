/*
 * Defines, as constants, the names a Visio package uses: relationship types, content types and XML
 * namespaces. Each Visio relationship type below is kVisioPrefix followed by one last segment, so
 * comparing a type's start with kVisioPrefix tells whether it is one of Visio's own.
 */
#pragma once
// The names a Visio package uses, defined once for the container, the
// in-process drawing application, the tools and the tests: relationship
// types, content types and XML namespaces.
namespace tw::vsdx {

namespace rel {
// Every Visio relationship type begins with this.
inline constexpr const char* kVisioPrefix =
    "http://schemas.microsoft.com/visio/2010/relationships/";
// The type that points to the main document part.
inline constexpr const char* kDocument =
    "http://schemas.microsoft.com/visio/2010/relationships/document";
inline constexpr const char* kPages = "http://schemas.microsoft.com/visio/2010/relationships/pages";
inline constexpr const char* kPage = "http://schemas.microsoft.com/visio/2010/relationships/page";
inline constexpr const char* kMasters =
    "http://schemas.microsoft.com/visio/2010/relationships/masters";
inline constexpr const char* kMaster =
    "http://schemas.microsoft.com/visio/2010/relationships/master";
inline constexpr const char* kWindows =
    "http://schemas.microsoft.com/visio/2010/relationships/windows";
// Lives under the packaging namespace rather than kVisioPrefix, so a prefix test does not match
// it.
inline constexpr const char* kCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
// Also outside kVisioPrefix: an office-document relationship rather than a Visio one.
inline constexpr const char* kExtendedProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
}  // namespace rel

namespace ctype {
// The three main-part content types tell a drawing, a template and a stencil apart; the part
// itself is the same kind of XML in each.
inline constexpr const char* kDrawing = "application/vnd.ms-visio.drawing.main+xml";
inline constexpr const char* kTemplate = "application/vnd.ms-visio.template.main+xml";
inline constexpr const char* kStencil = "application/vnd.ms-visio.stencil.main+xml";
inline constexpr const char* kPages = "application/vnd.ms-visio.pages+xml";
inline constexpr const char* kPage = "application/vnd.ms-visio.page+xml";
inline constexpr const char* kMasters = "application/vnd.ms-visio.masters+xml";
inline constexpr const char* kMaster = "application/vnd.ms-visio.master+xml";
inline constexpr const char* kWindows = "application/vnd.ms-visio.windows+xml";
// The content type given to every relationships part.
inline constexpr const char* kRelationships =
    "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr const char* kCoreProperties =
    "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr const char* kExtendedProperties =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
}  // namespace ctype

namespace ns {
// The default namespace of the Visio XML parts.
inline constexpr const char* kVisio = "http://schemas.microsoft.com/office/visio/2012/main";
// The r: prefix of relationship ids inside Visio parts.
inline constexpr const char* kRelationshipIds =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The root namespace of [Content_Types].xml.
inline constexpr const char* kContentTypes =
    "http://schemas.openxmlformats.org/package/2006/content-types";
// The root namespace of each relationships part.
inline constexpr const char* kRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
}  // namespace ns

}  // namespace tw::vsdx
