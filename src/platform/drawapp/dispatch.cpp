/*
 * Wraps a Model in late-bound objects: each class's invoke matches a member name without regard to
 * case, then reads Model state, asks the Model to change it, or returns another wrapper.
 * ApplicationD, made by makeApplication, is the root; from it callers reach documents, windows,
 * pages, masters, shapes, cells and connects. Every wrapper shares ownership of the Model and
 * points at the doc, page, master or shape it stands for. Most wrappers refuse a Put at once
 * through noPut; only Cell.Formula/FormulaU, Window.Page and Application.ScreenUpdating take one.
 * Glue queries read the page's connectsFrom and connectsTo maps, which list Connect XML nodes by
 * shape ID.
 */
#include "dispatch.h"

#include <algorithm>

#include "cell_streams.h"
#include "platform/automation/visio.h"
#include "platform/error.h"
#include "platform/text/text.h"

namespace tw::drawapp {

namespace {

using Args = std::vector<Variant>;

// Every refusal here ends in this or in unknown, so an invoke body needs no return after calling
// them.
[[noreturn]] void oleError(std::string_view msg) {
  throw Error(errkind::kOle, std::string(msg));
}

// Member names are matched without regard to case, as IDispatch does.
bool is(std::string_view member, std::string_view name) {
  return equalsIgnoreCase(member, name);
}

// The file name of a document opened as `fullName` (a path).
std::string_view fileNameOf(std::string_view fullName) {
  const std::size_t slash = fullName.find_last_of("/\\");
  return slash == std::string_view::npos ? fullName : fullName.substr(slash + 1);
}

// A document answers to its file name, or to the full name it was opened as,
// in any case, as file names on Windows do. No other name finds it: Visio
// does not take "Tarnwick.vss" for the "Tarnwick.vssx" file, so neither do we.
bool docNameMatches(std::string_view fullName, std::string_view wanted) {
  return equalsIgnoreCase(fileNameOf(fullName), wanted) || equalsIgnoreCase(fullName, wanted);
}

// Base of every wrapper: holds the shared Model so that a wrapper keeps it alive, and turns
// argument faults into OLE errors.
class Obj : public Dispatch {
 public:
  explicit Obj(std::shared_ptr<Model> m) : m_(std::move(m)) {}

 protected:
  // UnknownMember is a separate exception type; the text reads, e.g., "Unknown name 'Foo': Shape
  // has no such member."
  [[noreturn]] static void unknown(std::string_view member, const char* what) {
    throw UnknownMember(errkind::kOle, "Unknown name '" + std::string(member) + "': " + what +
                                           " has no such member.");
  }
  [[noreturn]] static void badArgs() { oleError(visio_error::kInvalidParameter); }
  [[noreturn]] static void readOnly(std::string_view member) {
    oleError("Property '" + std::string(member) + "' is read-only.");
  }
  // An argument passed by reference reads as the value it refers to.
  static const Variant& arg(const Args& a, std::size_t i) {
    // A missing argument is a bad parameter, so optional arguments must be tested with args.size()
    // before arg is called.
    if (i >= a.size()) badArgs();
    return a[i].value();
  }
  // The caller's variable that an out parameter fills.
  static Variant& out(const Args& a, std::size_t i) {
    // Anything not passed by reference is refused, since there would be no variable to fill.
    if (i >= a.size() || a[i].type() != Variant::Type::ByRef) badArgs();
    return a[i].target();
  }
  static void noPut(std::string_view member, InvokeKind k) {
    // Because most invokes call this first, a Put on any member of those objects, even an unknown
    // one, is reported as read-only.
    if (k == InvokeKind::Put) readOnly(member);
  }
  // A 1-based index into a collection of `count` items.
  static std::size_t index(const Variant& v, std::size_t count) {
    // Item(1) of 3 items gives 0 and Item(3) gives 2; 0, negatives and 4 raise kInvalidIndex.
    const std::int32_t i = v.toInt();
    if (i < 1 || static_cast<std::size_t>(i) > count) oleError(visio_error::kInvalidIndex);
    return static_cast<std::size_t>(i - 1);
  }
  static bool isIndex(const Variant& v) {
    // Only numbers index by position; any other type, including the text "3", is looked up as a
    // name.
    return v.type() == Variant::Type::Int || v.type() == Variant::Type::Double;
  }
  std::shared_ptr<Model> m_;
};

DispatchPtr makeShape(const std::shared_ptr<Model>& m, std::shared_ptr<ShapeM> s);

// A collection property read with arguments gives the item they name, as
// late binding reads Documents("x") as Documents.Item("x").
Variant collection(DispatchPtr c, const Args& args) {
  // With arguments, the freshly made collection serves only for that one Item call.
  if (args.empty()) return Variant(std::move(c));
  return c->invoke("Item", InvokeKind::Get, args);
}

DispatchPtr makePage(const std::shared_ptr<Model>& m, PageM* p);
DispatchPtr makeDoc(const std::shared_ptr<Model>& m, Doc* d);

// ------------------------------------------------------------------ cell

class CellD final : public Obj {
 public:
  // Holds the shape and the cell's address, not a value, so each read goes back to the Model.
  CellD(std::shared_ptr<Model> m, std::shared_ptr<ShapeM> s, CellAddr a)
      : Obj(std::move(m)), s_(std::move(s)), a_(std::move(a)) {}
  const std::shared_ptr<ShapeM>& shape() const { return s_; }
  const CellAddr& addr() const { return a_; }

  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    // Formula and FormulaU go to the same model calls. A Put takes its value from the last
    // argument.
    if (is(member, "FormulaU") || is(member, "Formula")) {
      live();
      if (kind == InvokeKind::Put) {
        const Variant& v = arg(args, args.size() - 1);
        m_->putFormula(*s_, a_, v.toText());
        return {};
      }
      return m_->formula(*s_, a_);
    }
    // Every member below this point only reads.
    noPut(member, kind);
    if (is(member, "ResultIU")) {
      live();
      return m_->value(*s_, a_);
    }
    if (is(member, "ResultStr")) {
      live();
      return m_->valueText(*s_, a_);
    }
    // Name and Shape skip live(), so they still answer once the shape is deleted or the cell is
    // gone.
    if (is(member, "Name")) return Model::cellName(a_);
    if (is(member, "Shape")) return makeShape(m_, s_);
    if (is(member, "GlueTo")) {
      live();
      // The target must be a reference to another cell object, and both cells must pass live()
      // before the Model glues them.
      auto* to = dynamic_cast<CellD*>(arg(args, 0).ref().get());
      if (!to) oleError(visio_error::kInappropriateTarget);
      to->live();
      m_->glue(*s_, a_, *to->s_, to->a_);
      return {};
    }
    unknown(member, "Cell");
  }

 private:
  void live() const {
    if (s_->deleted) oleError(visio_error::kObjectDeleted);
    // cellExists is asked with locally false, the same flag that CellsU passes.
    if (!m_->cellExists(*s_, a_, false)) oleError(visio_error::kUnexpectedEndOfFile);
  }
  std::shared_ptr<ShapeM> s_;
  CellAddr a_;
};

// ------------------------------------------------------------------ connects

struct ConnectData {
  // from and to are null when the Connect names a sheet ID the page does not hold.
  std::shared_ptr<ShapeM> from, to;
  std::string fromCell, toCell;
  std::int32_t fromPart = 0, toPart = 0;
};

DispatchPtr cellFor(const std::shared_ptr<Model>& m, const std::shared_ptr<ShapeM>& s,
                    const std::string& name) {
  // A null shape gives an empty pointer, so FromCell or ToCell of a Connect to a missing sheet
  // returns no object.
  if (!s) return {};
  std::optional<CellAddr> a = m->addrFromName(name);
  if (!a) {
    // A cell name this model does not parse (foreign drawings): kept as written.
    a = CellAddr{};
    a->cell = name;
  }
  return std::make_shared<CellD>(m, s, *a);
}

class ConnectD final : public Obj {
 public:
  // Holds a copy of the Connect's data, so it does not follow later edits to the XML.
  ConnectD(std::shared_ptr<Model> m, ConnectData c) : Obj(std::move(m)), c_(std::move(c)) {}
  Variant invoke(std::string_view member, InvokeKind kind, const Args&) override {
    noPut(member, kind);
    if (is(member, "FromCell")) return Variant(cellFor(m_, c_.from, c_.fromCell));
    if (is(member, "ToCell")) return Variant(cellFor(m_, c_.to, c_.toCell));
    if (is(member, "FromSheet")) return c_.from ? makeShape(m_, c_.from) : Variant();
    if (is(member, "ToSheet")) return c_.to ? makeShape(m_, c_.to) : Variant();
    if (is(member, "FromPart")) return c_.fromPart;
    if (is(member, "ToPart")) return c_.toPart;
    unknown(member, "Connect");
  }

 private:
  ConnectData c_;
};

class ConnectsD final : public Obj {
 public:
  ConnectsD(std::shared_ptr<Model> m, std::vector<ConnectData> items)
      : Obj(std::move(m)), items_(std::move(items)) {}
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    if (is(member, "Count")) return static_cast<std::int32_t>(items_.size());
    if (is(member, "Item") || member.empty())
      return Variant(std::make_shared<ConnectD>(m_, items_[index(arg(args, 0), items_.size())]));
    unknown(member, "Connects");
  }

 private:
  std::vector<ConnectData> items_;
};

std::vector<ConnectData> connectsOf(const PageM& page, const std::vector<pugi::xml_node>& nodes) {
  std::vector<ConnectData> out;
  out.reserve(nodes.size());
  // An ID not in page.byId yields a null shape rather than an error.
  auto shape = [&](std::int32_t id) -> std::shared_ptr<ShapeM> {
    auto it = page.byId.find(id);
    return it == page.byId.end() ? nullptr : it->second;
  };
  for (pugi::xml_node c : nodes) {
    ConnectData d;
    // pugixml gives 0 for a missing numeric attribute and "" for a missing text, so absent parts
    // read as 0 and absent cells as empty.
    d.from = shape(c.attribute("FromSheet").as_int());
    d.to = shape(c.attribute("ToSheet").as_int());
    d.fromCell = c.attribute("FromCell").value();
    d.toCell = c.attribute("ToCell").value();
    d.fromPart = c.attribute("FromPart").as_int();
    d.toPart = c.attribute("ToPart").as_int();
    out.push_back(std::move(d));
  }
  return out;
}

// ------------------------------------------------------------------ shapes

// What a Shapes collection's _NewEnum gives: its shapes as they were then,
// handed out by Next in blocks; shapes deleted meanwhile are passed over.
class ShapesEnumD final : public Obj {
 public:
  ShapesEnumD(std::shared_ptr<Model> m, std::vector<std::shared_ptr<ShapeM>> shapes)
      : Obj(std::move(m)), shapes_(std::move(shapes)) {}
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    if (is(member, kEnumNext)) {
      // Next(2) over [A, B deleted, C] returns A and C, because a deleted shape does not count
      // toward the number wanted. Next(0) returns nothing, a negative count is refused, and once
      // the list is used up every call returns an empty array.
      const std::int32_t wanted = arg(args, 0).toInt();
      if (wanted < 0) badArgs();
      std::vector<Variant> items;
      while (next_ < shapes_.size() && items.size() < static_cast<std::size_t>(wanted)) {
        const std::shared_ptr<ShapeM>& s = shapes_[next_++];
        if (!s->deleted) items.emplace_back(makeShape(m_, s));
      }
      return Variant(std::move(items));
    }
    unknown(member, "Enumerator");
  }

 private:
  std::vector<std::shared_ptr<ShapeM>> shapes_;
  std::size_t next_ = 0;
};

class ShapesD final : public Obj {
 public:
  // A null group means the page's top-level shapes; otherwise the group's children.
  ShapesD(std::shared_ptr<Model> m, PageM* page, std::shared_ptr<ShapeM> group)
      : Obj(std::move(m)), page_(page), group_(std::move(group)) {}
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    if (is(member, "Count"))
      return static_cast<std::int32_t>(group_ ? group_->children.size() : page_->top.size());
    if (is(member, kNewEnum)) {
      // The enumerator gets its own copy of the list, so shapes added later do not show up in it.
      std::vector<std::shared_ptr<ShapeM>> items;
      if (group_)
        items = group_->children;
      else
        items.assign(page_->top.begin(), page_->top.end());
      return Variant(std::make_shared<ShapesEnumD>(m_, std::move(items)));
    }
    if (is(member, "Item") || is(member, "ItemU") || member.empty()) {
      const Variant& a = arg(args, 0);
      if (isIndex(a)) {
        if (group_) return makeShape(m_, group_->children[index(a, group_->children.size())]);
        return makeShape(m_, page_->top[index(a, page_->top.size())]);
      }
      const std::string name = a.toText();
      // The byName index is tried first, and a hit counts only if its parent is this collection's
      // group (null for top level); otherwise a scan of byId compares NameU and then Name.
      if (auto it = page_->byName.find(name);
          it != page_->byName.end() && it->second->parent == group_.get())
        return makeShape(m_, it->second);
      for (const auto& [id, s] : page_->byId)
        if (s->parent == group_.get() && (s->nameU() == name || s->name() == name))
          return makeShape(m_, s);
      oleError(visio_error::kObjectNameNotFound);
    }
    if (is(member, "ItemFromID")) {
      // ItemFromID searches the whole page by ID, even when the collection is a group's.
      auto it = page_->byId.find(arg(args, 0).toInt());
      if (it == page_->byId.end()) oleError(visio_error::kInvalidSheetId);
      return makeShape(m_, it->second);
    }
    unknown(member, "Shapes");
  }

 private:
  PageM* page_;
  std::shared_ptr<ShapeM> group_;
};

class ShapeD final : public Obj {
 public:
  ShapeD(std::shared_ptr<Model> m, std::shared_ptr<ShapeM> s)
      : Obj(std::move(m)), s_(std::move(s)) {}
  const std::shared_ptr<ShapeM>& shape() const { return s_; }

  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    // The default member: a text unique to this shape, so that two
    // references compare equal exactly when they stand for the same shape.
    if (member.empty()) return "Shape#" + std::to_string(s_->serial);
    noPut(member, kind);
    if (s_->deleted) oleError(visio_error::kObjectDeleted);
    if (is(member, "Name")) return s_->name();
    if (is(member, "NameU")) return s_->nameU();
    if (is(member, "ID")) return s_->id;
    if (is(member, "Type"))
      return std::string_view(s_->node.attribute("Type").value()) == "Group" ? 2 : 3;
    if (is(member, "Text")) return text();
    if (is(member, "CellsSRC")) {
      // The three arguments are section, row and cell. Unlike Cells, no existence check follows:
      // only an address the Model cannot build is refused.
      std::optional<CellAddr> a =
          m_->addrFromSRC(*s_, arg(args, 0).toInt(), arg(args, 1).toInt(), arg(args, 2).toInt());
      if (!a) oleError(visio_error::kUnexpectedEndOfFile);
      return Variant(std::make_shared<CellD>(m_, s_, *a));
    }
    if (is(member, "CellsSRCExists")) {
      std::optional<CellAddr> a =
          m_->addrFromSRC(*s_, arg(args, 0).toInt(), arg(args, 1).toInt(), arg(args, 2).toInt());
      // The optional fourth argument, when non-zero, asks about the shape itself only.
      const bool locally = args.size() > 3 && args[3].toInt() != 0;
      return (a && m_->cellExists(*s_, *a, locally)) ? visExists : 0;
    }
    if (is(member, "Cells") || is(member, "CellsU")) {
      std::optional<CellAddr> a = m_->addrFromName(arg(args, 0).toText());
      if (!a || !m_->cellExists(*s_, *a, false)) oleError(visio_error::kUnexpectedEndOfFile);
      return Variant(std::make_shared<CellD>(m_, s_, *a));
    }
    if (is(member, "GetFormulasU")) {
      // The first argument describes the cells to read; the second must be the caller's variable,
      // which receives the formulas.
      out(args, 1) = getFormulas(*m_, {nullptr, s_.get()}, arg(args, 0));
      return {};
    }
    if (is(member, "SetFormulas"))
      return setFormulas(*m_, {nullptr, s_.get()}, arg(args, 0), arg(args, 1));
    if (is(member, "CellExists") || is(member, "CellExistsU")) {
      std::optional<CellAddr> a = m_->addrFromName(arg(args, 0).toText());
      const bool locally = args.size() > 1 && args[1].toInt() != 0;
      return (a && m_->cellExists(*s_, *a, locally)) ? visExists : 0;
    }
    if (is(member, "SendToBack")) {
      m_->sendToBack(*s_);
      return {};
    }
    if (is(member, "Delete")) {
      m_->deleteShape(*s_);
      return {};
    }
    if (is(member, "Connects")) {
      std::vector<pugi::xml_node> nodes;
      // The page's list is copied before sorting, so the shared index keeps its order.
      if (auto it = s_->page->connectsFrom.find(s_->id); it != s_->page->connectsFrom.end())
        nodes = it->second;
      // Visio lists a connector's begin point before its end point.
      std::stable_sort(nodes.begin(), nodes.end(), [](pugi::xml_node a, pugi::xml_node b) {
        auto rank = [](pugi::xml_node n) {
          return std::string_view(n.attribute("FromCell").value()) == "BeginX" ? 0 : 1;
        };
        // The sort is stable, so with FromCells EndX, BeginX, EndX the BeginX comes first and the
        // two EndX keep their order.
        return rank(a) < rank(b);
      });
      return collection(std::make_shared<ConnectsD>(m_, connectsOf(*s_->page, nodes)), args);
    }
    if (is(member, "FromConnects")) {
      std::vector<pugi::xml_node> nodes;
      if (auto it = s_->page->connectsTo.find(s_->id); it != s_->page->connectsTo.end())
        nodes = it->second;
      return collection(std::make_shared<ConnectsD>(m_, connectsOf(*s_->page, nodes)), args);
    }
    if (is(member, "GluedShapes")) return gluedShapes(args);
    if (is(member, "ConnectedShapes")) return connectedShapes(args);
    if (is(member, "Shapes")) return collection(std::make_shared<ShapesD>(m_, s_->page, s_), args);
    if (is(member, "ContainingPage")) return makePage(m_, s_->page);
    if (is(member, "Master")) {
      // Only a top-level shape reports its master; a shape inside a group returns empty even when
      // it has one.
      if (!s_->master || s_->parent) return {};
      return Variant(makeMaster(s_->master));
    }
    unknown(member, "Shape");
  }

  // Which end of a 1-D shape a Connect element starts at: 1 its begin, 2 its
  // end, 0 neither (a 2-D shape glued to another).
  static int endOf(pugi::xml_node connect) {
    const std::string_view cell = connect.attribute("FromCell").value();
    // The FromCell name decides; only when it is empty is FromPart compared with visBegin or
    // visEnd. FromCell "EndX" gives 2, and "PinX" gives 0.
    if (cell == "BeginX" || (cell.empty() && connect.attribute("FromPart").as_int() == visBegin))
      return 1;
    if (cell == "EndX" || (cell.empty() && connect.attribute("FromPart").as_int() == visEnd))
      return 2;
    return 0;
  }

  // GluedShapes(Flags, CategoryFilter[, OtherConnectedShape]): the IDs of the
  // shapes glued to this one, as Visio 2010 and later give them, each once,
  // in the order the connections were made. A 1-D shape is one with begin
  // and end points. This model keeps no shape categories and does not narrow
  // to another shape: a category or another shape is refused as a bad
  // parameter rather than ignored.
  Variant gluedShapes(const Args& args) const {
    const std::int32_t flags = arg(args, 0).toInt();
    if (args.size() > 1 && !arg(args, 1).toText().empty()) badArgs();
    if (args.size() > 2 && !arg(args, 2).isEmpty()) badArgs();
    if (flags < visGluedShapesAll1D || flags > visGluedShapesOutgoing2D) badArgs();
    const std::optional<CellAddr> beginX = m_->addrFromName("BeginX");
    // Whether this shape is 1-D is judged by whether it has a BeginX cell.
    const bool oneD = beginX && m_->cellExists(*s_, *beginX, false);
    const PageM& page = *s_->page;
    auto connects = [&](const auto& index) {
      auto it = index.find(s_->id);
      return it == index.end() ? std::vector<pugi::xml_node>{} : it->second;
    };
    std::vector<Variant> ids;
    auto add = [&](std::int32_t id) {
      // Duplicates are found by a linear search, so each ID appears once, in the place where it
      // was first met.
      if (std::find(ids.begin(), ids.end(), Variant(id)) == ids.end()) ids.emplace_back(id);
    };
    // Connect elements that end at this shape (another glued to it) answer
    // with their FromSheet; those that start at it (it is glued to another)
    // with their ToSheet.
    auto gluedToThis = [&](int end) {
      // Only Connect elements that end at this shape are judged here. Example: a connector with ID
      // 7 whose end point is glued to this box appears in its connectsTo with FromCell EndX; endOf
      // gives 2, so Incoming1D adds 7.
      switch (flags) {
        case visGluedShapesAll1D:
          return end != 0;
        case visGluedShapesIncoming1D:
          return end == 2;
        case visGluedShapesOutgoing1D:
          return end == 1;
        case visGluedShapesAll2D:
          return end == 0;
        case visGluedShapesIncoming2D:
          return !oneD && end == 0;
        default:
          return false;
      }
    };
    auto thisGluedTo = [&](int end) {
      // Only Connect elements that start at this shape are judged here. On a 1-D shape, Incoming2D
      // takes the one from its begin point and Outgoing2D the one from its end point; on a 2-D
      // shape, Outgoing2D takes those with no end (one 2-D shape glued to another); All2D takes
      // every one.
      switch (flags) {
        case visGluedShapesAll2D:
          return true;
        case visGluedShapesIncoming2D:
          return oneD && end == 1;
        case visGluedShapesOutgoing2D:
          return oneD ? end == 2 : end == 0;
        default:
          return false;
      }
    };
    // IDs from Connects ending here are gathered before those starting here.
    for (pugi::xml_node c : connects(page.connectsTo))
      if (gluedToThis(endOf(c))) add(c.attribute("FromSheet").as_int());
    for (pugi::xml_node c : connects(page.connectsFrom))
      if (thisGluedTo(endOf(c))) add(c.attribute("ToSheet").as_int());
    return Variant(std::move(ids));
  }

  // ConnectedShapes(Flags, CategoryFilter): the IDs of the shapes at the
  // other end of the 1-D shapes glued to this one: outgoing, where their
  // begin point is glued here; incoming, where their end point is. Each ID
  // once. Visio refuses it on a 1-D shape as an invalid source; categories
  // are refused as in gluedShapes.
  Variant connectedShapes(const Args& args) const {
    const std::int32_t flags = arg(args, 0).toInt();
    if (args.size() > 1 && !arg(args, 1).toText().empty()) badArgs();
    if (flags < visConnectedShapesAllNodes || flags > visConnectedShapesOutgoingNodes) badArgs();
    const std::optional<CellAddr> beginX = m_->addrFromName("BeginX");
    // A shape with a BeginX cell is refused as an invalid source.
    if (beginX && m_->cellExists(*s_, *beginX, false)) oleError(visio_error::kInvalidSource);
    const PageM& page = *s_->page;
    std::vector<Variant> ids;
    auto it = page.connectsTo.find(s_->id);
    if (it == page.connectsTo.end()) return Variant(std::move(ids));
    for (pugi::xml_node c : it->second) {
      const int here = endOf(c);  // the connector's end glued to this shape
      const bool take = flags == visConnectedShapesAllNodes        ? here != 0
                        : flags == visConnectedShapesOutgoingNodes ? here == 1
                                                                   : here == 2;
      if (!take) continue;
      // Example: connector 5 has its begin glued to A and its end glued to B. Asked on A with the
      // outgoing flag, here is 1, so connector 5 is taken; among its own Connects, the begin one
      // matches here and is skipped, and the end one gives B's ID.
      auto other = page.connectsFrom.find(c.attribute("FromSheet").as_int());
      if (other == page.connectsFrom.end()) continue;
      for (pugi::xml_node o : other->second) {
        // Connects with no end (2-D glue) are skipped as well.
        if (endOf(o) == 0 || endOf(o) == here) continue;  // its other end only
        const Variant id(o.attribute("ToSheet").as_int());
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
      }
    }
    return Variant(std::move(ids));
  }

 private:
  DispatchPtr makeMaster(MasterM* master) const;
  std::string text() const {
    pugi::xml_node t = s_->node.child("Text");
    // A shape with no Text of its own reads the Text of the node it inherits from.
    if (!t && s_->inherits) t = s_->inherits.child("Text");
    std::string out;
    // Plain text and the current text of fields; cp/pp/tp markers carry none.
    for (pugi::xml_node n : t.children()) {
      // Only direct children of Text are read; for a field, child_value gives its first text
      // child.
      if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
        out += n.value();
      else if (std::string_view(n.name()) == "fld")
        out += n.child_value();
    }
    return out;
  }
  std::shared_ptr<ShapeM> s_;
};

DispatchPtr makeShape(const std::shared_ptr<Model>& m, std::shared_ptr<ShapeM> s) {
  return std::make_shared<ShapeD>(m, std::move(s));
}

// ------------------------------------------------------------------ masters

class MasterD final : public Obj {
 public:
  // A plain pointer to a master owned by its Doc, so the wrapper is only usable while that Doc
  // exists.
  MasterD(std::shared_ptr<Model> m, MasterM* master) : Obj(std::move(m)), master_(master) {}
  MasterM* master() const { return master_; }
  Variant invoke(std::string_view member, InvokeKind kind, const Args&) override {
    noPut(member, kind);
    if (is(member, "Name")) return master_->name();
    if (is(member, "NameU")) return master_->nameU();
    if (is(member, "ID")) return master_->id;
    if (is(member, "Document")) return makeDoc(m_, master_->doc);
    unknown(member, "Master");
  }

 private:
  MasterM* master_;
};

DispatchPtr ShapeD::makeMaster(MasterM* master) const {
  return std::make_shared<MasterD>(m_, master);
}

class MastersD final : public Obj {
 public:
  MastersD(std::shared_ptr<Model> m, Doc* d) : Obj(std::move(m)), d_(d) {}
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    if (is(member, "Count")) return static_cast<std::int32_t>(d_->masters.size());
    // ItemU looks names up with masterByNameU, Item and the default member with masterByName; a
    // number is taken as a position for all three.
    const bool universal = is(member, "ItemU");
    if (universal || is(member, "Item") || member.empty()) {
      const Variant& a = arg(args, 0);
      if (isIndex(a))
        return Variant(
            std::make_shared<MasterD>(m_, d_->masters[index(a, d_->masters.size())].get()));
      const std::string name = a.toText();
      MasterM* found = universal ? d_->masterByNameU(name) : d_->masterByName(name);
      if (!found) oleError(visio_error::kObjectNameNotFound);
      return Variant(std::make_shared<MasterD>(m_, found));
    }
    if (is(member, "ItemFromID")) {
      // The lookup is by the master's ID, not by its position.
      MasterM* found = d_->masterById(arg(args, 0).toInt());
      if (!found) oleError(visio_error::kInvalidSheetId);
      return Variant(std::make_shared<MasterD>(m_, found));
    }
    unknown(member, "Masters");
  }

 private:
  Doc* d_;
};

// ------------------------------------------------------------------ pages

class PageD final : public Obj {
 public:
  PageD(std::shared_ptr<Model> m, PageM* p) : Obj(std::move(m)), p_(p) {}
  PageM* page() const { return p_; }
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    if (is(member, "Name")) return p_->name();
    if (is(member, "NameU")) return p_->nameU();
    // The ID is read from the page's entry in the Pages part.
    if (is(member, "ID")) return p_->entry.attribute("ID").as_int();
    if (is(member, "Shapes")) return collection(std::make_shared<ShapesD>(m_, p_, nullptr), args);
    if (is(member, "Document")) return makeDoc(m_, p_->doc);
    if (is(member, "GetFormulasU")) {
      out(args, 1) = getFormulas(*m_, {p_, nullptr}, arg(args, 0));
      return {};
    }
    if (is(member, "SetFormulas"))
      return setFormulas(*m_, {p_, nullptr}, arg(args, 0), arg(args, 1));
    if (is(member, "Drop")) {
      // The first argument must be a reference to a master object, from either document. The drop
      // point is passed to the Model unchanged, and the new shape comes back wrapped.
      auto* master = dynamic_cast<MasterD*>(arg(args, 0).ref().get());
      if (!master) oleError(visio_error::kInappropriateTarget);
      const double x = arg(args, 1).toDouble();
      const double y = arg(args, 2).toDouble();
      return makeShape(m_, m_->drop(*p_, *master->master(), x, y));
    }
    unknown(member, "Page");
  }

 private:
  PageM* p_;
};

DispatchPtr makePage(const std::shared_ptr<Model>& m, PageM* p) {
  return std::make_shared<PageD>(m, p);
}

class PagesD final : public Obj {
 public:
  PagesD(std::shared_ptr<Model> m, Doc* d) : Obj(std::move(m)), d_(d) {}
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    if (is(member, "Count")) return static_cast<std::int32_t>(d_->pages.size());
    const bool universal = is(member, "ItemU");
    if (universal || is(member, "Item") || member.empty()) {
      const Variant& a = arg(args, 0);
      if (isIndex(a)) return makePage(m_, d_->pages[index(a, d_->pages.size())].get());
      const std::string name = a.toText();
      // The first page whose Name (or NameU for ItemU) equals the text is returned.
      for (const auto& p : d_->pages)
        if ((universal ? p->nameU() : p->name()) == name) return makePage(m_, p.get());
      oleError(visio_error::kObjectNameNotFound);
    }
    unknown(member, "Pages");
  }

 private:
  Doc* d_;
};

// ------------------------------------------------------------------ documents

class DocD final : public Obj {
 public:
  DocD(std::shared_ptr<Model> m, Doc* d) : Obj(std::move(m)), d_(d) {}
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    // Name is the file's name; FullName what the document was opened as (a path).
    if (is(member, "Name")) return std::string(fileNameOf(d_->name));
    if (is(member, "FullName")) return d_->name;
    if (is(member, "Masters")) return collection(std::make_shared<MastersD>(m_, d_), args);
    if (is(member, "Pages")) return collection(std::make_shared<PagesD>(m_, d_), args);
    if (is(member, "Type")) return d_->stencil ? 2 : 1;  // visTypeStencil, visTypeDrawing
    unknown(member, "Document");
  }

 private:
  Doc* d_;
};

DispatchPtr makeDoc(const std::shared_ptr<Model>& m, Doc* d) {
  return std::make_shared<DocD>(m, d);
}

class DocumentsD final : public Obj {
 public:
  using Obj::Obj;
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    // The list is rebuilt on every call, drawing first and then stencil, so Item(1) is the stencil
    // whenever no drawing exists.
    std::vector<Doc*> docs;
    if (m_->drawing) docs.push_back(m_->drawing.get());
    if (m_->stencilDoc) docs.push_back(m_->stencilDoc.get());
    if (is(member, "Count")) return static_cast<std::int32_t>(docs.size());
    if (is(member, "Item") || is(member, "ItemU") || member.empty()) {
      const Variant& a = arg(args, 0);
      if (isIndex(a)) return makeDoc(m_, docs[index(a, docs.size())]);
      const std::string name = a.toText();
      for (Doc* d : docs)
        if (docNameMatches(d->name, name)) return makeDoc(m_, d);
      oleError(visio_error::kObjectNameNotFound);
    }
    unknown(member, "Documents");
  }
};

// ------------------------------------------------------------------ window

class SelectionD final : public Obj {
 public:
  SelectionD(std::shared_ptr<Model> m, std::vector<std::shared_ptr<ShapeM>> items)
      : Obj(std::move(m)), items_(std::move(items)) {}
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    if (is(member, "Count")) return static_cast<std::int32_t>(items_.size());
    if (is(member, "Item") || member.empty())
      return makeShape(m_, items_[index(arg(args, 0), items_.size())]);
    unknown(member, "Selection");
  }

 private:
  // Copied from the Model when Selection is read, so later Select calls do not change it.
  std::vector<std::shared_ptr<ShapeM>> items_;  // a snapshot, as Visio's Selection is
};

// Holds no state of its own: every window object made here reads and writes the Model's activePage
// and selection.
class WindowD final : public Obj {
 public:
  using Obj::Obj;
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    if (is(member, "Page")) {
      if (kind == InvokeKind::Put) {
        const Variant& v = arg(args, args.size() - 1);
        PageM* target = nullptr;
        // A page object or a page name is accepted; in a name search the last drawing page whose
        // Name or NameU matches wins, because the loop does not stop at a hit.
        if (v.type() == Variant::Type::Ref) {
          if (auto* p = dynamic_cast<PageD*>(v.ref().get())) target = p->page();
        } else {
          for (const auto& p : m_->drawing->pages)
            if (p->name() == v.toText() || p->nameU() == v.toText()) target = p.get();
        }
        if (!target) oleError(visio_error::kObjectNameNotFound);
        m_->activePage = target;
        // The selection is emptied because Select accepts only shapes on the active page.
        m_->selection.clear();
        return {};
      }
      return makePage(m_, m_->activePage);
    }
    noPut(member, kind);
    if (is(member, "Selection")) {
      // Selection(i) is read as the i-th selected shape.
      if (!args.empty()) return makeShape(m_, m_->selection[index(args[0], m_->selection.size())]);
      return Variant(std::make_shared<SelectionD>(m_, m_->selection));
    }
    if (is(member, "DeselectAll")) {
      m_->selection.clear();
      return {};
    }
    if (is(member, "Select")) {
      auto* shape = dynamic_cast<ShapeD*>(arg(args, 0).ref().get());
      if (!shape) oleError(visio_error::kInappropriateTarget);
      const std::shared_ptr<ShapeM>& s = shape->shape();
      // Deleted shapes and shapes on any page but the active one are refused before the flags are
      // read.
      if (s->deleted || s->page != m_->activePage) oleError(visio_error::kInappropriateTarget);
      const std::int32_t how = arg(args, 1).toInt();
      // Only four values pass: visDeselect removes the shape, visSelect adds it once,
      // visDeselectAll clears, and the sum of the last two leaves the shape selected alone. Any
      // other combination is a bad parameter.
      switch (how) {
        case visDeselect:
          m_->deselect(*s);
          break;
        case visSelect:  // added to the selection
          if (std::find(m_->selection.begin(), m_->selection.end(), s) == m_->selection.end())
            m_->selection.push_back(s);
          break;
        case visDeselectAll:
          m_->selection.clear();
          break;
        case visDeselectAll + visSelect:
          m_->selection.assign(1, s);
          break;
        default:
          badArgs();
      }
      return {};
    }
    if (is(member, "Document")) return makeDoc(m_, m_->drawing.get());
    unknown(member, "Window");
  }
};

class WindowsD final : public Obj {
 public:
  using Obj::Obj;
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    noPut(member, kind);
    if (is(member, "Count")) return 1;
    if (is(member, "Item") || member.empty()) {
      // Only 1 passes the check; its result is not needed, since there is just one window.
      index(arg(args, 0), 1);
      return Variant(std::make_shared<WindowD>(m_));
    }
    unknown(member, "Windows");
  }
};

class ApplicationD final : public Obj {
 public:
  using Obj::Obj;
  Variant invoke(std::string_view member, InvokeKind kind, const Args& args) override {
    if (is(member, "ScreenUpdating")) {
      // Reads give -1 for on and 0 for off. Each Put appends "screen on" or "screen off" to
      // undoLog.
      if (kind != InvokeKind::Put) return m_->screenUpdating ? -1 : 0;  // True, as Visio's Integer
      m_->screenUpdating = arg(args, args.size() - 1).toBool();
      m_->undoLog.push_back(m_->screenUpdating ? "screen on" : "screen off");
      return {};
    }
    noPut(member, kind);
    if (is(member, "BeginUndoScope")) {
      // IDs come from a counter that only grows, so no two scopes share one. openScopes is a stack
      // of (id, name) pairs, with the innermost scope last.
      const std::int32_t id = m_->nextScopeId++;
      const std::string name = arg(args, 0).toText();
      m_->openScopes.emplace_back(id, name);
      m_->undoLog.push_back("begin " + name);
      return id;
    }
    if (is(member, "EndUndoScope")) {
      // Scopes must balance: only the innermost open one can end. Visio does
      // not say how it refuses another; this model calls it a bad parameter.
      // An uncommitted end is noted; this model keeps no undo to roll back.
      const std::int32_t id = arg(args, 0).toInt();
      const bool commit = arg(args, 1).toBool();
      // Example: Begin("A") gives n and Begin("B") gives n+1; End(n) is then refused while B is
      // open. A cancelled end is logged as "end B cancelled".
      if (m_->openScopes.empty() || m_->openScopes.back().first != id) badArgs();
      m_->undoLog.push_back("end " + m_->openScopes.back().second + (commit ? "" : " cancelled"));
      m_->openScopes.pop_back();
      return {};
    }
    // Each read makes a new window object; all of them act on the same Model state.
    if (is(member, "ActiveWindow")) return Variant(std::make_shared<WindowD>(m_));
    if (is(member, "ActivePage")) return makePage(m_, m_->activePage);
    if (is(member, "ActiveDocument")) return makeDoc(m_, m_->drawing.get());
    if (is(member, "Documents")) return collection(std::make_shared<DocumentsD>(m_), args);
    if (is(member, "Windows")) return collection(std::make_shared<WindowsD>(m_), args);
    unknown(member, "Application");
  }
};

}  // namespace

DispatchPtr makeApplication(std::shared_ptr<Model> model) {
  // The root that callers start from; the objects reached from it share this model.
  return std::make_shared<ApplicationD>(std::move(model));
}

}  // namespace tw::drawapp
