// The project's stencil (the legacy "Tarnwick.vss", shipped as
// "Tarnwick.vssx"): the event master "Событие" and the connector master
// "Velmar Connector". Lengths are inches (Visio's internal unit); the event
// is 40 x 20 mm.
#include "stencil.h"

#include "platform/vsdx/schema.h"

namespace tw::drawapp {

namespace {
// Every part starts with this declaration: masterContents, documentXml and stencilMastersXml each
// put it before their root element.
constexpr const char* kHead = "<?xml version='1.0' encoding='utf-8' ?>\n";
// Begins with a space so it can follow a root element's name directly, as in "<Masters" + kNs +
// ">". It binds the Visio namespace as the default and r: to the relationship-id namespace used by
// the Rel r:id attributes of kMasterEntries, and asks that whitespace in text be kept.
const std::string kNs = std::string(" xmlns='") + vsdx::ns::kVisio + "' xmlns:r='" +
                        vsdx::ns::kRelationshipIds + "' xml:space='preserve'";

// An event: a rectangle showing its number (Shape Data row 0) as its text;
// connection point 1 on the right edge, 2 on the left, 3 on top, 4 below;
// eight Shape Data rows with empty string values.
constexpr const char* kEventCells =
    "<Shape ID='5' NameU='Событие' Name='Событие' Type='Shape' LineStyle='0' FillStyle='0' "
    "TextStyle='0'>"
    "<Cell N='PinX' V='0.7874015748031497' F='Width*0.5'/>"
    "<Cell N='PinY' V='0.3937007874015748' F='Height*0.5'/>"
    "<Cell N='Width' V='1.5748031496062993' U='MM'/>"
    "<Cell N='Height' V='0.7874015748031497' U='MM'/>"
    "<Cell N='LocPinX' V='0.7874015748031497' F='Width*0.5'/>"
    "<Cell N='LocPinY' V='0.3937007874015748' F='Height*0.5'/><Cell N='Angle' V='0'/>"
    "<Cell N='FlipX' V='0'/><Cell N='FlipY' V='0'/><Cell N='ResizeMode' V='0'/>"
    "<Cell N='LineWeight' V='0.01388888888888889' U='PT'/><Cell N='LineColor' V='#000000'/>"
    "<Cell N='LinePattern' V='1'/><Cell N='FillForegnd' V='#ffffff'/>"
    "<Cell N='FillBkgnd' V='#ffffff'/><Cell N='FillPattern' V='1'/><Cell N='ObjType' V='1'/>"
    "<Cell N='VerticalAlign' V='1'/><Cell N='TxtPinX' V='0.7874015748031497' F='Width*0.5'/>"
    "<Cell N='TxtPinY' V='0.3937007874015748' F='Height*0.5'/>"
    "<Cell N='TxtWidth' V='1.5748031496062993' F='Width*1'/>"
    "<Cell N='TxtHeight' V='0.7874015748031497' F='Height*1'/>"
    "<Cell N='TxtLocPinX' V='0.7874015748031497' F='TxtWidth*0.5'/>"
    "<Cell N='TxtLocPinY' V='0.3937007874015748' F='TxtHeight*0.5'/><Cell N='TxtAngle' V='0'/>";

// The event's sections after its cells and its Actions section.
constexpr const char* kEventSections =
    "<Section N='Character'>"
    "<Row IX='0'><Cell N='Font' V='Arial'/><Cell N='Color' V='#000000'/><Cell N='Style' V='0'/>"
    "<Cell N='Size' V='0.1388888888888889' U='PT'/></Row>"
    "</Section>"
    "<Section N='Paragraph'>"
    "<Row IX='0'><Cell N='HorzAlign' V='1'/></Row>"
    "</Section>"
    "<Section N='Connection'>"
    "<Row T='Connection' IX='0'><Cell N='X' V='1.5748031496062993' F='Width*1'/>"
    "<Cell N='Y' V='0.3937007874015748' F='Height*0.5'/><Cell N='DirX' V='0'/>"
    "<Cell N='DirY' V='0'/><Cell N='Type' V='0'/><Cell N='AutoGen' V='0'/>"
    "<Cell N='Prompt' V='' F='No Formula'/></Row>"
    "<Row T='Connection' IX='1'><Cell N='X' V='0' F='Width*0'/>"
    "<Cell N='Y' V='0.3937007874015748' F='Height*0.5'/><Cell N='DirX' V='0'/>"
    "<Cell N='DirY' V='0'/><Cell N='Type' V='0'/><Cell N='AutoGen' V='0'/>"
    "<Cell N='Prompt' V='' F='No Formula'/></Row>"
    "<Row T='Connection' IX='2'><Cell N='X' V='0.7874015748031497' F='Width*0.5'/>"
    "<Cell N='Y' V='0.7874015748031497' F='Height*1'/><Cell N='DirX' V='0'/>"
    "<Cell N='DirY' V='0'/><Cell N='Type' V='0'/><Cell N='AutoGen' V='0'/>"
    "<Cell N='Prompt' V='' F='No Formula'/></Row>"
    "<Row T='Connection' IX='3'><Cell N='X' V='0.7874015748031497' F='Width*0.5'/>"
    "<Cell N='Y' V='0' F='Height*0'/><Cell N='DirX' V='0'/><Cell N='DirY' V='0'/>"
    "<Cell N='Type' V='0'/><Cell N='AutoGen' V='0'/><Cell N='Prompt' V='' F='No Formula'/></Row>"
    "</Section>"
    "<Section N='Property'>"
    "<Row N='Row_1'><Cell N='Value' V='' U='STR'/><Cell N='Prompt' V='' F='No Formula'/>"
    "<Cell N='Label' V='Номер'/><Cell N='Format' V='' F='No Formula'/>"
    "<Cell N='SortKey' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='Invisible' V='0'/>"
    "<Cell N='Verify' V='0'/><Cell N='Calendar' V='0'/></Row>"
    "<Row N='Row_2'><Cell N='Value' V='' U='STR'/><Cell N='Prompt' V='' F='No Formula'/>"
    "<Cell N='Label' V='Подразделение'/><Cell N='Format' V='' F='No Formula'/>"
    "<Cell N='SortKey' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='Invisible' V='0'/>"
    "<Cell N='Verify' V='0'/><Cell N='Calendar' V='0'/></Row>"
    "<Row N='Row_3'><Cell N='Value' V='' U='STR'/><Cell N='Prompt' V='' F='No Formula'/>"
    "<Cell N='Label' V='Код'/><Cell N='Format' V='' F='No Formula'/>"
    "<Cell N='SortKey' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='Invisible' V='0'/>"
    "<Cell N='Verify' V='0'/><Cell N='Calendar' V='0'/></Row>"
    "<Row N='Row_4'><Cell N='Value' V='' U='STR'/><Cell N='Prompt' V='' F='No Formula'/>"
    "<Cell N='Label' V='Наименование'/><Cell N='Format' V='' F='No Formula'/>"
    "<Cell N='SortKey' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='Invisible' V='0'/>"
    "<Cell N='Verify' V='0'/><Cell N='Calendar' V='0'/></Row>"
    "<Row N='Row_5'><Cell N='Value' V='' U='STR'/><Cell N='Prompt' V='' F='No Formula'/>"
    "<Cell N='Label' V='Процент'/><Cell N='Format' V='' F='No Formula'/>"
    "<Cell N='SortKey' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='Invisible' V='0'/>"
    "<Cell N='Verify' V='0'/><Cell N='Calendar' V='0'/></Row>"
    "<Row N='Row_6'><Cell N='Value' V='' U='STR'/><Cell N='Prompt' V='' F='No Formula'/>"
    "<Cell N='Label' V='Доп. информация'/><Cell N='Format' V='' F='No Formula'/>"
    "<Cell N='SortKey' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='Invisible' V='0'/>"
    "<Cell N='Verify' V='0'/><Cell N='Calendar' V='0'/></Row>"
    "<Row N='Row_7'><Cell N='Value' V='' U='STR'/><Cell N='Prompt' V='' F='No Formula'/>"
    "<Cell N='Label' V='Плановая дата'/><Cell N='Format' V='' F='No Formula'/>"
    "<Cell N='SortKey' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='Invisible' V='0'/>"
    "<Cell N='Verify' V='0'/><Cell N='Calendar' V='0'/></Row>"
    "<Row N='Row_8'><Cell N='Value' V='' U='STR'/><Cell N='Prompt' V='' F='No Formula'/>"
    "<Cell N='Label' V='Фактическая дата'/><Cell N='Format' V='' F='No Formula'/>"
    "<Cell N='SortKey' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='Invisible' V='0'/>"
    "<Cell N='Verify' V='0'/><Cell N='Calendar' V='0'/></Row>"
    "</Section>"
    "<Section N='Field'>"
    "<Row IX='0'><Cell N='Value' V='' U='STR' F='Prop.Row_1'/><Cell N='EditMode' V='0'/>"
    "<Cell N='Format' V='' F='No Formula'/><Cell N='Type' V='0'/><Cell N='UICat' V='0'/>"
    "<Cell N='UICod' V='0'/><Cell N='UIFmt' V='0'/><Cell N='ObjectKind' V='0'/></Row>"
    "</Section>"
    "<Section N='Geometry' IX='0'><Cell N='NoFill' V='0'/><Cell N='NoLine' V='0'/>"
    "<Cell N='NoShow' V='0'/><Cell N='NoSnap' V='0'/>"
    "<Row T='MoveTo' IX='1'><Cell N='X' V='0' F='Width*0'/><Cell N='Y' V='0' F='Height*0'/></Row>"
    "<Row T='LineTo' IX='2'><Cell N='X' V='1.5748031496062993' F='Width*1'/>"
    "<Cell N='Y' V='0' F='Height*0'/></Row>"
    "<Row T='LineTo' IX='3'><Cell N='X' V='1.5748031496062993' F='Width*1'/>"
    "<Cell N='Y' V='0.7874015748031497' F='Height*1'/></Row>"
    "<Row T='LineTo' IX='4'><Cell N='X' V='0' F='Width*0'/>"
    "<Cell N='Y' V='0.7874015748031497' F='Height*1'/></Row>"
    "<Row T='LineTo' IX='5'><Cell N='X' V='0' F='Width*0'/><Cell N='Y' V='0' F='Height*0'/></Row>"
    "</Section>"
    "<Text><cp IX='0'/><pp IX='0'/><fld IX='0'></fld></Text>"
    "</Shape>";

// A 1-D dynamic connector with an arrow at its end.
constexpr const char* kConnectorShape =
    "<Shape ID='5' NameU='Velmar Connector' Name='Velmar Connector' Type='Shape' LineStyle='0' "
    "FillStyle='0' TextStyle='0'>"
    "<Cell N='PinX' V='0.5' F='GUARD((BeginX+EndX)/2)'/>"
    "<Cell N='PinY' V='0.5' F='GUARD((BeginY+EndY)/2)'/>"
    "<Cell N='Width' V='1' F='GUARD(EndX-BeginX)'/>"
    "<Cell N='Height' V='0' F='GUARD(EndY-BeginY)'/>"
    "<Cell N='LocPinX' V='0.5' F='GUARD(Width*0.5)'/>"
    "<Cell N='LocPinY' V='0' F='GUARD(Height*0.5)'/><Cell N='Angle' V='0' F='GUARD(0DA)'/>"
    "<Cell N='FlipX' V='0' F='GUARD(FALSE)'/><Cell N='FlipY' V='0' F='GUARD(FALSE)'/>"
    "<Cell N='ResizeMode' V='0'/><Cell N='BeginX' V='0'/><Cell N='BeginY' V='0.5'/>"
    "<Cell N='EndX' V='1'/><Cell N='EndY' V='0.5'/><Cell N='ObjType' V='2'/>"
    "<Cell N='GlueType' V='2'/><Cell N='NoAlignBox' V='1'/><Cell N='DynFeedback' V='2'/>"
    "<Cell N='ShapeRouteStyle' V='0'/><Cell N='ConLineRouteExt' V='0'/>"
    "<Cell N='LineWeight' V='0.01388888888888889' U='PT'/><Cell N='LineColor' V='#000000'/>"
    "<Cell N='LinePattern' V='1'/><Cell N='BeginArrow' V='0'/><Cell N='EndArrow' V='4'/>"
    "<Cell N='BeginArrowSize' V='2'/><Cell N='EndArrowSize' V='2'/>"
    "<Section N='Geometry' IX='0'><Cell N='NoFill' V='1'/><Cell N='NoLine' V='0'/>"
    "<Cell N='NoShow' V='0'/><Cell N='NoSnap' V='0'/>"
    "<Row T='MoveTo' IX='1'><Cell N='X' V='0'/><Cell N='Y' V='0'/></Row>"
    "<Row T='LineTo' IX='2'><Cell N='X' V='1' F='Width'/><Cell N='Y' V='0' F='Height'/></Row>"
    "</Section>"
    "</Shape>";

// Master 1 is the event and master 2 the connector. Their Rel r:id values rId1 and rId2 follow the
// order of stencilMasterParts(), so the first part there must be related as rId1 and the second as
// rId2. The event master's page repeats the shape's size, 1.5748 x 0.7874 in, which is 40/25.4 and
// 20/25.4 for 40 x 20 mm. The connector's page is 1 x 1 in, matching its default run from BeginX 0
// to EndX 1.
constexpr const char* kMasterEntries =
    "<Master ID='1' NameU='Событие' IsCustomNameU='1' Name='Событие' IsCustomName='1' "
    "Prompt='Событие плана' IconSize='1' AlignName='2' MatchByName='0' IconUpdate='1' "
    "UniqueID='{6E2C7A10-5B41-4C8E-9F3A-1D2B3C4D5E61}' "
    "BaseID='{6E2C7A10-5B41-4C8E-9F3A-1D2B3C4D5E60}' PatternFlags='0' Hidden='0' MasterType='2'>"
    "<PageSheet LineStyle='0' FillStyle='0' TextStyle='0'>"
    "<Cell N='PageWidth' V='1.5748031496062993'/><Cell N='PageHeight' V='0.7874015748031497'/>"
    "<Cell N='PageScale' V='1' U='IN'/><Cell N='DrawingScale' V='1' U='IN'/>"
    "<Cell N='DrawingSizeType' V='0'/><Cell N='DrawingScaleType' V='0'/></PageSheet>"
    "<Rel r:id='rId1'/>"
    "</Master>"
    "<Master ID='2' NameU='Velmar Connector' IsCustomNameU='1' Name='Velmar Connector' "
    "IsCustomName='1' Prompt='Связь от предшествующего события' IconSize='1' AlignName='2' "
    "MatchByName='0' IconUpdate='1' UniqueID='{6E2C7A10-5B41-4C8E-9F3A-1D2B3C4D5E71}' "
    "BaseID='{6E2C7A10-5B41-4C8E-9F3A-1D2B3C4D5E70}' PatternFlags='0' Hidden='0' MasterType='2'>"
    "<PageSheet LineStyle='0' FillStyle='0' TextStyle='0'><Cell N='PageWidth' V='1'/>"
    "<Cell N='PageHeight' V='1'/><Cell N='PageScale' V='1' U='IN'/>"
    "<Cell N='DrawingScale' V='1' U='IN'/><Cell N='DrawingSizeType' V='0'/>"
    "<Cell N='DrawingScaleType' V='0'/></PageSheet>"
    "<Rel r:id='rId2'/>"
    "</Master>";

// How planners launch the program from Visio: menu items and a double-click
// that run it as an add-on with the command as its argument (it takes the
// last argument as the command, whatever Visio puts before it), or with the
// network check's options.
struct Action {
  // Name of the row in the Actions section (its N attribute); the event and page tables use the
  // same name for the same command.
  const char* row;
  // Text of the context-menu item, written into the Menu cell as it stands.
  const char* menu;
  // Passed whole as the second argument of RUNADDONWARGS: a command number such as "6", or
  // kCheckArguments with the check's options.
  const char* arguments;
  bool beginGroup;  // a separator above the item
};

// Shared by both tables, so the check starts the same way from an event and from the page.
constexpr const char* kCheckArguments = "--check --dialog";

// On an event: edit it; then, apart, what concerns the whole page.
constexpr Action kEventActions[] = {
    {"EditEvent", "Изменить событие...", "6", false},
    {"NewEvent", "Новое событие", "7", true},
    {"Renumber", "Перенумеровать события", "2", false},
    {"CheckNetwork", "Проверить сеть...", kCheckArguments, false},
    {"About", "О программе...", "1", false},
};
// A stencil has no pages, so the page's own items travel two ways: on the
// event master above (every drawing that uses the stencil has them on its
// events) and on the page sheet of the drawings made here.
constexpr Action kPageActions[] = {
    {"NewEvent", "Новое событие", "7", false},
    {"Renumber", "Перенумеровать события", "2", false},
    {"CheckNetwork", "Проверить сеть...", kCheckArguments, false},
    {"About", "О программе...", "1", false},
};

// Builds the formula that starts the add-on; for "6" it yields RUNADDONWARGS("tarnwick.exe","6").
// The result goes inside a single-quoted F attribute, where its double quotes need no escaping,
// but the arguments must contain no apostrophe, '<' or '&'.
std::string runAddon(const char* arguments) {
  return std::string("RUNADDONWARGS(\"") + kAddonName + "\",\"" + arguments + "\")";
}

// Taking the array by reference keeps its length N in the type, so the loop visits exactly the
// table's entries without a separate count.
template <std::size_t N>
std::string actionsSection(const Action (&actions)[N]) {
  std::string x = "<Section N='Actions'>";
  for (const Action& a : actions) {
    // For {"Renumber", menu, "2", false} this writes a Row N='Renumber' with a Menu cell holding
    // the text and an Action cell whose formula is runAddon("2").
    x += std::string("<Row N='") + a.row + "'><Cell N='Menu' V='" + a.menu +
         "'/><Cell N='Action' V='0' F='" + runAddon(a.arguments) + "'/>";
    // Written only on request: in kEventActions only NewEvent opens a group, which sets the
    // event's own item apart from the page-wide ones.
    if (a.beginGroup) x += "<Cell N='BeginGroup' V='1'/>";
    x += "</Row>";
  }
  return x + "</Section>";
}

// Assembles the event in this order: its cells, the double-click cell, the Actions section, then
// the remaining sections and the text. Width 1.5748 and Height 0.7874 are 40 x 20 mm in inches.
// The pin, the text block and every geometry and connection coordinate are formulas on Width and
// Height, so they follow a resize; for example, PinX = Width*0.5 = 0.7874. The outline is one
// closed path from (0,0) to (W,0), (W,H), (0,H) and back to (0,0).
std::string eventShape() {
  // The double-click runs the same argument "6" as the EditEvent menu item. The text's only fld
  // element shows Field row 0, whose Value formula is Prop.Row_1, so the event displays the first
  // Shape Data row's value. A line weight of 0.013889 in is 1/72 in, that is 1 pt, and the font
  // size of 0.13889 in is 10 pt.
  return std::string(kEventCells) + "<Cell N='EventDblClick' V='0' F='" + runAddon("6") + "'/>" +
         actionsSection(kEventActions) + kEventSections;
}

// Wraps one shape in a complete master part: the XML declaration, a MasterContents root with the
// namespaces, and a Shapes list holding only that shape.
std::string masterContents(const std::string& shape) {
  return std::string(kHead) + "<MasterContents" + kNs + "><Shapes>" + shape +
         "</Shapes></MasterContents>";
}

}  // namespace

std::string documentXml() {
  return std::string(kHead) + "<VisioDocument" + kNs + ">" +
         "<DocumentSettings TopPage='0' DefaultTextStyle='0' DefaultLineStyle='0' "
         "DefaultFillStyle='0' "
         "DefaultGuideStyle='0'><GlueSettings>9</GlueSettings><SnapSettings>65847</"
         "SnapSettings><SnapExtensions>34</SnapExtensions><SnapAngles/><DynamicGridEnabled>1</"
         "DynamicGridEnabled><ProtectStyles>0</ProtectStyles><ProtectShapes>0</"
         "ProtectShapes><ProtectMasters>0</ProtectMasters><ProtectBkgnds>0</ProtectBkgnds></"
         "DocumentSettings>"
         "<Colors><ColorEntry IX='0' RGB='#000000'/><ColorEntry IX='1' "
         "RGB='#FFFFFF'/></Colors><FaceNames/><StyleSheets>"
         "<StyleSheet ID='0' NameU='No Style' IsCustomNameU='1' Name='No Style' IsCustomName='1'>"
         "<Cell N='EnableLineProps' V='1'/><Cell N='EnableFillProps' V='1'/>"
         "<Cell N='EnableTextProps' V='1'/><Cell N='HideForApply' V='0'/>"
         "<Cell N='LineWeight' V='0.01041666666666667' U='PT'/><Cell N='LineColor' V='0'/>"
         "<Cell N='LinePattern' V='1'/><Cell N='Rounding' V='0'/><Cell N='EndArrowSize' V='2'/>"
         "<Cell N='BeginArrow' V='0'/><Cell N='EndArrow' V='0'/><Cell N='LineCap' V='0'/>"
         "<Cell N='BeginArrowSize' V='2'/><Cell N='LineColorTrans' V='0'/>"
         "<Cell N='FillForegnd' V='1'/><Cell N='FillBkgnd' V='0'/><Cell N='FillPattern' V='1'/>"
         "<Cell N='ShdwForegnd' V='0'/><Cell N='ShdwPattern' V='0'/>"
         "<Cell N='FillForegndTrans' V='0'/><Cell N='FillBkgndTrans' V='0'/>"
         "<Cell N='LeftMargin' V='0.05555555555555555' U='PT'/>"
         "<Cell N='RightMargin' V='0.05555555555555555' U='PT'/>"
         "<Cell N='TopMargin' V='0.05555555555555555' U='PT'/>"
         "<Cell N='BottomMargin' V='0.05555555555555555' U='PT'/><Cell N='VerticalAlign' V='1'/>"
         "<Cell N='TextBkgnd' V='0'/><Cell N='DefaultTabStop' V='0.5'/><Cell N='TextDirection' "
         "V='0'/>"
         "<Section N='Character'>"
         "<Row IX='0'><Cell N='Font' V='Arial'/><Cell N='Color' V='0'/><Cell N='Style' V='0'/>"
         "<Cell N='Case' V='0'/><Cell N='Pos' V='0'/><Cell N='FontScale' V='1'/>"
         "<Cell N='Size' V='0.1666666666666667' U='PT'/></Row>"
         "</Section>"
         "<Section N='Paragraph'>"
         "<Row IX='0'><Cell N='IndFirst' V='0'/><Cell N='IndLeft' V='0'/><Cell N='IndRight' V='0'/>"
         "<Cell N='SpLine' V='-1.2'/><Cell N='SpBefore' V='0'/><Cell N='SpAfter' V='0'/>"
         "<Cell N='HorzAlign' V='1'/></Row>"
         "</Section></StyleSheet></StyleSheets>"
         "<DocumentSheet NameU='TheDoc' IsCustomNameU='1' Name='TheDoc' IsCustomName='1' "
         "LineStyle='0' FillStyle='0' TextStyle='0'>"
         "<Cell N='OutputFormat' V='0'/><Cell N='LockPreview' V='0'/><Cell N='AddMarkup' V='0'/>"
         "<Cell N='ViewMarkup' V='0'/><Cell N='PreviewQuality' V='0'/><Cell N='PreviewScope' "
         "V='0'/>"
         "<Cell N='DocLangID' V='ru-RU'/></DocumentSheet>" +
         "</VisioDocument>";
}

// The same builder as the event's menu, applied to kPageActions. The page gets the page-wide items
// without EditEvent and without a separator, since its first row, NewEvent, has beginGroup false.
std::string pageActionsSection() {
  return actionsSection(kPageActions);
}

// The Master entries go between the root's tags unchanged; their rId references rely on the parts
// from stencilMasterParts() being related in that order.
std::string stencilMastersXml() {
  return std::string(kHead) + "<Masters" + kNs + ">" + kMasterEntries + "</Masters>";
}

// Event first and connector second, matching Master IDs 1 and 2 and rId1 and rId2, so changing one
// order without the other would pair each entry with the wrong shape. The connector's pin and size
// are GUARDed formulas on its ends: BeginX 0, BeginY 0.5, EndX 1 and EndY 0.5 give Width 1, Height
// 0 and a pin at (0.5, 0.5). Its unfilled line runs from (0,0) to (Width,Height).
std::vector<std::string> stencilMasterParts() {
  return {masterContents(eventShape()), masterContents(kConnectorShape)};
}

}  // namespace tw::drawapp
