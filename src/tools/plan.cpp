/*
 * Builds planning drawings through the drawing application's automation interface. findMasters
 * looks up the event and connector masters in the stencil. build drops one event shape per
 * PlanEvent at its x and y and writes its property rows. It then drops one connector per link and
 * glues it between the two shapes, whose indices in the event list the link gives. demoPlan,
 * gridPlan and squarePlan only fill the event and link lists that build consumes.
 */
#include "plan.h"

#include <cmath>

#include "drawing/events.h"
#include "drawing/predecessors.h"
#include "drawing/stencil.h"
#include "platform/automation/visio.h"

namespace tw::plan {

Masters findMasters(const AutoRef& app) {
  const AutoRef masters = FindStencil(app).getRef("Masters");
  Masters m;
  // Masters are looked up by their universal names.
  m.event = masters.getRef("ItemU", {std::string(EventMasterName)});
  m.connector = masters.getRef("ItemU", {std::string(ConnectorMasterName)});
  return m;
}

AutoRef dropEvent(const AutoRef& page, const Masters& m, const PlanEvent& e) {
  // Drop places the master on the page at the event's x and y.
  const AutoRef shape = AutoRef::fromVariant(page.call("Drop", {m.event.asVariant(), e.x, e.y}));
  for (std::int32_t row = 0; row < EventRowCount; ++row)
    if (!e.values[static_cast<std::size_t>(row)].empty())
      WritePropValue(shape, row, e.values[static_cast<std::size_t>(row)]);
  return shape;
}

AutoRef dropConnector(const AutoRef& page, const Masters& m, const AutoRef& from,
                      const AutoRef& to) {
  // Dropped at the origin; LayOutAndGlueConnector then moves it and glues both ends.
  const AutoRef c = AutoRef::fromVariant(
      page.call("Drop", {m.connector.asVariant(), std::int32_t{0}, std::int32_t{0}}));
  LayOutAndGlueConnector(c, from, to);
  return c;
}

std::vector<AutoRef> build(const AutoRef& app, const std::vector<PlanEvent>& events,
                           const std::vector<std::pair<std::size_t, std::size_t>>& links) {
  const Masters m = findMasters(app);
  const AutoRef page = app.getRef("ActivePage");
  std::vector<AutoRef> shapes;
  shapes.reserve(events.size());
  // All events are dropped first, so a link may join any two events regardless of their order.
  for (const auto& e : events) shapes.push_back(dropEvent(page, m, e));
  // A link index past the end of the event list makes at() throw std::out_of_range once every
  // event shape is already on the page.
  for (const auto& [from, to] : links) dropConnector(page, m, shapes.at(from), shapes.at(to));
  return shapes;
}

void demoPlan(std::vector<PlanEvent>& events,
              std::vector<std::pair<std::size_t, std::size_t>>& links) {
  struct Row {
    std::int32_t x, y;
    const char* subdivision;
    const char* code;
    const char* name;
    const char* percent;
    const char* planned;
  };
  // Four stages from left to right on an A4 page; numbers are left for
  // renumbering to give.
  const Row rows[] = {
      {1, 9, "ПТО", "01.01", "Утверждение проекта", "100", "15.01.2027"},
      {1, 6, "ОКС", "01.02", "Отвод земельного участка", "100", "20.01.2027"},
      {1, 3, "ОМТС", "01.03", "Заказ металлоконструкций", "80", "01.02.2027"},
      {3, 10, "СМУ-1", "02.01", "Подготовка площадки", "60", "15.02.2027"},
      {3, 7, "СМУ-1", "02.02", "Устройство фундаментов", "30", "15.03.2027"},
      {3, 4, "ОМТС", "02.03", "Поставка металлоконструкций", "20", "01.04.2027"},
      {5, 9, "СМУ-2", "03.01", "Монтаж каркаса", "0", "15.05.2027"},
      {5, 6, "СМУ-2", "03.02", "Кровля и стеновые панели", "0", "15.06.2027"},
      {5, 3, "ЭМУ", "03.03", "Электромонтажные работы", "0", "01.07.2027"},
      {7, 9, "СТУ", "04.01", "Пусконаладочные работы", "0", "01.08.2027"},
      {7, 6, "ПТО", "04.02", "Исполнительная документация", "0", "15.08.2027"},
      {7, 3, "Дирекция", "04.03", "Ввод объекта в эксплуатацию", "0", "01.09.2027"},
  };
  events.clear();
  for (const auto& r : rows) {
    PlanEvent e;
    e.x = r.x;
    e.y = r.y;
    // One entry per property row; the first, sixth and eighth stay empty here.
    e.values = {"", r.subdivision, r.code, r.name, r.percent, "", r.planned, ""};
    events.push_back(e);
  }
  events[0].values[RowActualDate] = "12.01.2027";
  events[1].values[RowActualDate] = "22.01.2027";
  events[2].values[RowExtraInfo] = "Поставщик: «Северсталь»";
  // Each pair joins event `from` to event `to` by index into rows; for example, {0, 3} links the
  // first event of the first stage to the first event of the second stage.
  links = {{0, 3}, {1, 3}, {3, 4}, {2, 5},  {4, 6},  {5, 6},  {6, 7},
           {4, 8}, {7, 9}, {8, 9}, {0, 10}, {9, 11}, {10, 11}};
}

// Lays out columns × rows events, column by column, so the event at column c and row r has index c
// * rows + r and sits at x = 1 + 2c, y = 1 + 2r.
void gridPlan(std::int32_t columns, std::int32_t rows, std::size_t linkCount,
              std::vector<PlanEvent>& events,
              std::vector<std::pair<std::size_t, std::size_t>>& links) {
  events.clear();
  links.clear();
  for (std::int32_t c = 0; c < columns; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      PlanEvent e;
      e.x = 1 + 2 * c;
      e.y = 1 + 2 * r;
      e.values = {"",
                  "Отдел " + std::to_string(r % 7 + 1),
                  std::to_string(c) + "." + std::to_string(r),
                  "Событие плана " + std::to_string(c * rows + r + 1),
                  std::to_string((c * 7 + r) % 101),
                  "",
                  "01.02.2027",
                  ""};
      events.push_back(e);
    }
  }
  auto at = [rows](std::int32_t c, std::int32_t r) {
    return static_cast<std::size_t>(c * rows + r);
  };
  // The first pass links each event to the event in the same row of the next column, stopping once
  // linkCount links exist.
  for (std::int32_t c = 1; c < columns && links.size() < linkCount; ++c)
    for (std::int32_t r = 0; r < rows && links.size() < linkCount; ++r)
      links.emplace_back(at(c - 1, r), at(c, r));
  // The second pass links each event to the event one row lower in the previous column, wrapping
  // around. With 3 rows, row 2 takes its link from row 0. The two passes together give at most 2 ×
  // (columns − 1) × rows links.
  for (std::int32_t c = 1; c < columns && links.size() < linkCount; ++c)
    for (std::int32_t r = 0; r < rows && links.size() < linkCount; ++r)
      links.emplace_back(at(c - 1, (r + 1) % rows), at(c, r));
}

void squarePlan(std::int32_t count, std::vector<PlanEvent>& events,
                std::vector<std::pair<std::size_t, std::size_t>>& links) {
  // Takes rows as the rounded square root of count and columns as count divided by rows, rounded
  // up. For count 10, rows is 3 and columns is 4, so 12 events are made and then cut back to 10.
  const auto rows = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(count))));
  const std::int32_t columns = (count + rows - 1) / rows;
  gridPlan(columns, rows, static_cast<std::size_t>(count), events, links);
  events.resize(static_cast<std::size_t>(count));
  // Drops the links that touched the cut events, in the example those to indices 10 and 11.
  std::erase_if(
      links, [&](const auto& l) { return l.first >= events.size() || l.second >= events.size(); });
}

}  // namespace tw::plan
