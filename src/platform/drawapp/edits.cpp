// Changes to a page: dropping a master, glueing a connector, deleting a
// shape, sending it to the back, and the selection that follows.
#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model_xml.h"

namespace tw::drawapp {

using namespace detail;

// Places a master instance on the page at (x, y) and returns the new top-level shape. A master
// from another document is first copied into the drawing; the new Shape node takes the next page
// ID and unique names, group sub-shapes are mirrored, and the shape is indexed before its position
// cells are written.
std::shared_ptr<ShapeM> Model::drop(PageM& page, MasterM& source, double x, double y) {
  MasterM* m = source.doc == drawing.get() ? &source : copyMaster(source);
  // A master with no top shape cannot be dropped.
  if (!m->top) oleError(visio_error::kInappropriateTarget);
  pugi::xml_node shapes = page.shapesNode(true);
  pugi::xml_node n = shapes.append_child("Shape");
  // IDs come from the page's running maximum: after IDs 1..7 the shape gets 8, and any sub-shapes
  // continue at 9, 10 and so on.
  const std::int32_t id = ++page.maxId;
  n.append_attribute("ID") = id;
  // The first instance takes the master's name; later ones add ".<ID>", as Visio names them.
  auto unique = [&](const std::string& base) {
    // Example: if a shape already uses the name "Event", the new one with ID 9 becomes "Event.9";
    // NameU and Name are each checked against byName separately.
    return page.byName.count(base) ? base + "." + std::to_string(id) : base;
  };
  n.append_attribute("NameU") = unique(m->nameU()).c_str();
  n.append_attribute("Name") = unique(m->name()).c_str();
  const char* type = m->top.attribute("Type").value();
  n.append_attribute("Type") = *type ? type : "Shape";
  n.append_attribute("Master") = m->id;

  // Sub-shapes of a group master, each naming the master shape it inherits from.
  struct Subs {
    PageM& page;
    // Recursively mirrors the master's nested Shapes, giving each copy a fresh page ID and a
    // MasterShape attribute holding the master sub-shape's ID; no cells are copied.
    void operator()(pugi::xml_node from, pugi::xml_node to) {
      pugi::xml_node fromShapes = from.child("Shapes");
      if (!fromShapes) return;
      pugi::xml_node toShapes = to.append_child("Shapes");
      for (pugi::xml_node f : fromShapes.children("Shape")) {
        pugi::xml_node t = toShapes.append_child("Shape");
        t.append_attribute("ID") = ++page.maxId;
        const char* ft = f.attribute("Type").value();
        t.append_attribute("Type") = *ft ? ft : "Shape";
        t.append_attribute("MasterShape") = f.attribute("ID").as_int();
        (*this)(f, t);
      }
    }
  };
  Subs{page}(m->top, n);

  indexShape(page, nullptr, n, nullptr, 0);
  // The code relies on indexShape having appended the new top-level shape to page.top, so back()
  // is the shape just created.
  std::shared_ptr<ShapeM> s = page.top.back();
  // The pin is read before any local cell is written, so these values come from the master.
  const double mPinX = value(*s, topCell("PinX"));
  const double mPinY = value(*s, topCell("PinY"));
  // Gives the local cell the formula "Inh" when the master's cell has an F attribute; otherwise
  // the cell gets a plain value with no formula.
  auto inhFormula = [&](const char* cell) -> const char* {
    return findCell(s->inherits, topCell(cell)).attribute("F") ? "Inh" : nullptr;
  };
  if (findCell(s->inherits, topCell("BeginX"))) {
    // A 1-D master keeps its length and direction; its pin lands on (x, y).
    const double dx = x - mPinX;
    const double dy = y - mPinY;
    for (const char* c : {"BeginX", "EndX"})
      setValue(*s, topCell(c), value(*s, topCell(c)) + dx, inhFormula(c));
    for (const char* c : {"BeginY", "EndY"})
      setValue(*s, topCell(c), value(*s, topCell(c)) + dy, inhFormula(c));
    layoutConnector(*s);
  } else {
    setValue(*s, topCell("PinX"), x, nullptr);
    setValue(*s, topCell("PinY"), y, nullptr);
  }
  // Each master is recorded once per page, however often it is dropped.
  if (std::find(page.mastersDropped.begin(), page.mastersDropped.end(), m) ==
      page.mastersDropped.end())
    page.mastersDropped.push_back(m);
  page.touch();
  return s;
}

// Derives a 1-D shape's pin, width, height and local pin from its Begin/End cells, then rebuilds
// Geometry section 0 as a polyline starting at the begin point. Both drop and glue call this after
// moving an end.
void Model::layoutConnector(ShapeM& c) {
  const double bx = value(c, topCell("BeginX"));
  const double by = value(c, topCell("BeginY"));
  const double ex = value(c, topCell("EndX"));
  const double ey = value(c, topCell("EndY"));
  // Width and height are signed: an end to the left of or below the begin gives negative values,
  // and the path points below carry the same sign.
  const double w = ex - bx;
  const double h = ey - by;
  auto inh = [&](const char* cell) -> const char* {
    return findCell(c.inherits, topCell(cell)).attribute("F") ? "Inh" : nullptr;
  };
  setValue(c, topCell("PinX"), (bx + ex) / 2, inh("PinX"));
  setValue(c, topCell("PinY"), (by + ey) / 2, inh("PinY"));
  setValue(c, topCell("Width"), w, inh("Width"));
  setValue(c, topCell("Height"), h, inh("Height"));
  setValue(c, topCell("LocPinX"), w / 2, inh("LocPinX"));
  setValue(c, topCell("LocPinY"), h / 2, inh("LocPinY"));

  // The path the readers draw, from the begin point (local 0,0): connectors
  // leave rightwards and arrive from the left, as the event's connection
  // points face. Straight when the ends line up; right-angled through the
  // middle when the end lies to the right; otherwise out, across between the
  // two ends, and back in.
  constexpr double kLead = 0.2;  // inches of straight line at either end
  std::vector<std::pair<double, double>> pts = {{0, 0}};
  // Worked cases with kLead 0.2: w 2, h 0 gives (0,0),(2,0); w 2, h 1 gives
  // (0,0),(1,0),(1,1),(2,1); w 0.3, h 0 detours at -0.5 through
  // (0.2,0),(0.2,-0.5),(0.1,-0.5),(0.1,0) to (0.3,0).
  if (w >= 2 * kLead) {
    if (std::fabs(h) > 1e-9) {
      pts.emplace_back(w / 2, 0);
      pts.emplace_back(w / 2, h);
    }
  } else {
    const double across = std::fabs(h) > 1e-9 ? h / 2 : -0.5;
    pts.emplace_back(kLead, 0);
    pts.emplace_back(kLead, across);
    pts.emplace_back(w - kLead, across);
    pts.emplace_back(w - kLead, h);
  }
  pts.emplace_back(w, h);

  CellAddr ga;
  ga.section = "Geometry";
  ga.sectionIx = 0;
  pugi::xml_node sec = findSection(c.node, ga);
  // The old section 0 is removed and rebuilt from scratch, so rows from an earlier path never mix
  // with the new one.
  if (sec) c.node.remove_child(sec);
  sec = insertSectionNode(c.node);
  sec.append_attribute("N") = "Geometry";
  sec.append_attribute("IX") = 0;
  for (const auto& [cellName, v] :
       {std::pair{"NoFill", "1"}, {"NoLine", "0"}, {"NoShow", "0"}, {"NoSnap", "0"}}) {
    pugi::xml_node cell = sec.append_child("Cell");
    cell.append_attribute("N") = cellName;
    cell.append_attribute("V") = v;
  }
  for (std::size_t i = 0; i < pts.size(); ++i) {
    pugi::xml_node row = sec.append_child("Row");
    row.append_attribute("T") = i == 0 ? "MoveTo" : "LineTo";
    // Row IX counts from 1, so the last path row's IX equals pts.size(); the masking loop below
    // relies on this.
    row.append_attribute("IX") = static_cast<int>(i + 1);
    for (const auto& [cellName, v] : {std::pair{"X", pts[i].first}, {"Y", pts[i].second}}) {
      pugi::xml_node cell = row.append_child("Cell");
      cell.append_attribute("N") = cellName;
      cell.append_attribute("V") = numberText(v).c_str();
    }
  }
  // Rows the master has beyond these would otherwise be inherited.
  if (c.inherits)
    if (pugi::xml_node msec = findSection(c.inherits, ga))
      for (pugi::xml_node r : msec.children("Row"))
        if (r.attribute("IX").as_int() > static_cast<int>(pts.size())) {
          pugi::xml_node row = sec.append_child("Row");
          if (const char* t = r.attribute("T").value(); *t) row.append_attribute("T") = t;
          row.append_attribute("IX") = r.attribute("IX").as_int();
          row.append_attribute("Del") = 1;
        }
}

// Glues the begin or end of the 1-D shape `from` to a connection point or to the pin of `to` on
// the same page. Any connect already on that end is replaced, a Connect node is added to both page
// indexes, and the end cells get a PAR(PNT(...)) formula naming `to` plus a trigger cell.
void Model::glue(ShapeM& from, const CellAddr& fromCell, ShapeM& to, const CellAddr& toCell) {
  const bool begin = fromCell.cell == "BeginX" || fromCell.cell == "BeginY";
  const bool end = fromCell.cell == "EndX" || fromCell.cell == "EndY";
  // Rejects section cells, any cell other than Begin/End X/Y, a shape in which cellExists finds no
  // BeginX, shapes on different pages, gluing a shape to itself, and deleted shapes.
  if (!fromCell.section.empty() || !(begin || end) || !cellExists(from, topCell("BeginX"), false) ||
      from.page != to.page || &from == &to || from.deleted || to.deleted)
    oleError(visio_error::kInappropriateTarget);
  PageM& page = *from.page;
  const std::string sheet = "Sheet." + std::to_string(to.id) + "!";
  std::string toName;
  std::string formula;
  int toPart = 0;
  double x = 0;
  double y = 0;
  if (toCell.section == "Connection" && (toCell.cell == "X" || toCell.cell == "Y")) {
    // Connection row 0 becomes "Connections.X1" with ToPart 100; row 2 becomes "Connections.X3"
    // with ToPart 102.
    const std::string n = std::to_string(toCell.rowIx + 1);
    toName = "Connections.X" + n;
    toPart = 100 + toCell.rowIx;
    formula = "PAR(PNT(" + sheet + "Connections.X" + n + "," + sheet + "Connections.Y" + n + "))";
    CellAddr cx = toCell;
    cx.cell = "X";
    CellAddr cy = toCell;
    cy.cell = "Y";
    x = value(to, cx);
    y = value(to, cy);
    // The point starts in `to`'s local coordinates and is converted to page coordinates, because
    // the end cells hold page positions.
    localToPage(to, x, y);
  } else if (toCell.section.empty() && (toCell.cell == "PinX" || toCell.cell == "PinY")) {
    // Glue to the whole shape: the end sits on the shape's pin.
    toName = "PinX";
    toPart = 3;
    formula = "PAR(PNT(" + sheet + "PinX," + sheet + "PinY))";
    x = value(to, topCell("LocPinX"));
    y = value(to, topCell("LocPinY"));
    localToPage(to, x, y);
  } else {
    oleError(visio_error::kInappropriateTarget);
  }

  const char* fromName = begin ? "BeginX" : "EndX";
  // The list is copied because removeConnect erases from page.connectsFrom, and may drop this very
  // entry, while the loop runs.
  const std::vector<pugi::xml_node> existing = page.connectsFrom[from.id];
  for (pugi::xml_node c : existing)
    if (std::strcmp(c.attribute("FromCell").value(), fromName) == 0) removeConnect(page, c);

  pugi::xml_node c = page.connectsNode(true).append_child("Connect");
  c.append_attribute("FromSheet") = from.id;
  c.append_attribute("FromCell") = fromName;
  // The begin end is written as FromPart 9 and the end as 12.
  c.append_attribute("FromPart") = begin ? 9 : 12;
  c.append_attribute("ToSheet") = to.id;
  c.append_attribute("ToCell") = toName.c_str();
  c.append_attribute("ToPart") = toPart;
  // The same node goes into both indexes, so removeConnect has to drop it from each one.
  page.connectsFrom[from.id].push_back(c);
  page.connectsTo[to.id].push_back(c);

  setValue(from, topCell(begin ? "BeginX" : "EndX"), x, formula.c_str());
  setValue(from, topCell(begin ? "BeginY" : "EndY"), y, formula.c_str());
  const std::string trigger = "_XFTRIGGER(" + sheet + "EventXFMod)";
  setValue(from, topCell(begin ? "BegTrigger" : "EndTrigger"), 2, trigger.c_str());
  // The layout is redone after both end cells change, so the pin, size and path follow the glued
  // end.
  layoutConnector(from);
  page.touch();
}

// Removes one Connect from both indexes and from the XML; an index entry left empty is erased, so
// a successful find always means at least one connect exists.
void Model::removeConnect(PageM& page, pugi::xml_node c) {
  auto drop = [&](std::unordered_map<std::int32_t, std::vector<pugi::xml_node>>& index,
                  const char* attr) {
    auto it = index.find(c.attribute(attr).as_int());
    if (it == index.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    if (v.empty()) index.erase(it);
  };
  drop(page.connectsFrom, "FromSheet");
  drop(page.connectsTo, "ToSheet");
  c.parent().remove_child(c);
}

// Detaches every connector end glued to `sheet`: end and trigger cells whose formula mentions
// "Sheet.<id>!" lose only their F attribute and keep their value, then each connect is removed.
void Model::unglueReferencesTo(PageM& page, std::int32_t sheet) {
  const std::string ref = "Sheet." + std::to_string(sheet) + "!";
  auto it = page.connectsTo.find(sheet);
  if (it == page.connectsTo.end()) return;
  // The list is copied because removeConnect shrinks or erases this map entry during the loop.
  const std::vector<pugi::xml_node> connects = it->second;
  for (pugi::xml_node c : connects) {
    auto from = page.byId.find(c.attribute("FromSheet").as_int());
    if (from != page.byId.end()) {
      // The end stays where it was, as a plain value: its formula named the deleted shape.
      for (const char* cell : {"BeginX", "BeginY", "EndX", "EndY", "BegTrigger", "EndTrigger"}) {
        pugi::xml_node local = findCell(from->second->node, topCell(cell));
        if (local &&
            std::string_view(local.attribute("F").value()).find(ref) != std::string_view::npos)
          local.remove_attribute("F");
      }
    }
    removeConnect(page, c);
  }
}

// Deletes a shape and all its sub-shapes in two passes. All connects from or to any of them are
// removed first, while every shape is still in byId, which unglueReferencesTo uses to find
// connector ends. Then each shape is unindexed, flagged deleted and deselected. Finally the shape
// leaves its parent's list and the XML.
void Model::deleteShape(ShapeM& shape) {
  PageM& page = *shape.page;
  std::vector<ShapeM*> all;
  struct Collect {
    std::vector<ShapeM*>& out;
    void operator()(ShapeM* s) {
      out.push_back(s);
      for (const auto& c : s->children) (*this)(c.get());
    }
  };
  Collect{all}(&shape);
  for (ShapeM* s : all) {
    if (auto it = page.connectsFrom.find(s->id); it != page.connectsFrom.end()) {
      const std::vector<pugi::xml_node> own = it->second;
      for (pugi::xml_node c : own) removeConnect(page, c);
    }
    unglueReferencesTo(page, s->id);
  }
  for (ShapeM* s : all) {
    // An index entry is erased only when it points at this very shape, since a repeated name or ID
    // may map to a different one.
    if (auto it = page.byName.find(s->name()); it != page.byName.end() && it->second.get() == s)
      page.byName.erase(it);
    if (auto it = page.byId.find(s->id); it != page.byId.end() && it->second.get() == s)
      page.byId.erase(it);
    s->deleted = true;
    deselect(*s);
  }
  // Found by identity, not ID: a damaged drawing may repeat IDs.
  auto same = [&](const std::shared_ptr<ShapeM>& p) { return p.get() == &shape; };
  if (shape.parent) {
    std::erase_if(shape.parent->children, same);
  } else {
    auto it = std::find_if(page.top.rbegin(), page.top.rend(), same);
    // std::next(it).base() turns the reverse iterator into the forward iterator for the same
    // element.
    if (it != page.top.rend()) page.top.erase(std::next(it).base());
  }
  shape.node.parent().remove_child(shape.node);
  page.touch();
}

// Moves the shape to the front of its owner's list (the parent's children or page.top) and to the
// front of its XML siblings, so both orders put it first.
void Model::sendToBack(ShapeM& shape) {
  PageM& page = *shape.page;
  pugi::xml_node parent = shape.node.parent();
  auto same = [&](const std::shared_ptr<ShapeM>& p) { return p.get() == &shape; };
  if (shape.parent) {
    auto& v = shape.parent->children;
    auto it = std::find_if(v.begin(), v.end(), same);
    // Rotating [begin, it+1) moves the shape to the front and shifts the shapes before it back by
    // one, keeping their order.
    if (it != v.end()) std::rotate(v.begin(), it, std::next(it));
  } else {
    // A shape just dropped is last: searching from there, and the deque's
    // cheap ends, keep this constant for the connectors sent back one by one.
    auto it = std::find_if(page.top.rbegin(), page.top.rend(), same);
    if (it != page.top.rend()) {
      std::shared_ptr<ShapeM> keep = *it;
      page.top.erase(std::next(it).base());
      page.top.push_front(std::move(keep));
    }
  }
  parent.prepend_move(shape.node);
  page.touch();
}

void Model::deselect(const ShapeM& shape) {
  selection.erase(
      std::remove_if(selection.begin(), selection.end(),
                     [&](const std::shared_ptr<ShapeM>& s) { return s.get() == &shape; }),
      selection.end());
}

}  // namespace tw::drawapp
