/*
 * Sets a TDBColorGridEh up as a pick list: whole-row selection, fixed-height titles and row
 * heights that all rows share when dragged. A style sheet covers the titles and grid lines. The
 * colours and fonts of selected and marked cells and rows come partly from fixed values and partly
 * from the grid's palette.
 */
#include "pick_list_look.h"

#include <QHeaderView>

#include "ui/dbcolorgrideh.h"
#include "ui/vclfont.h"

namespace tw {

void ApplyPickListLook(TDBColorGridEh& g, const QFont& font, const QColor& face) {
  const QColor fixed = bgrColor(14734006);  // titles and indicator
  constexpr int kTitleHeight = 40;
  g.setRowSelect(true);
  g.horizontalHeader()->setMinimumHeight(kTitleHeight);
  // Minimum and fixed height together pin the title row at kTitleHeight.
  g.horizontalHeader()->setFixedHeight(kTitleHeight);
  g.setShowGrid(true);
  g.setFrameShape(QFrame::NoFrame);  // flat
  // Rows may be sized by dragging an indicator edge; every row takes the height.
  g.verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // A size equal to the default section size is ignored; any other dragged size goes to
  // setRowHeightEh. The grid is the connection's context, so the connection ends with the grid
  // that g refers to.
  QObject::connect(g.verticalHeader(), &QHeaderView::sectionResized, &g, [&g](int, int, int size) {
    if (size != g.verticalHeader()->defaultSectionSize()) g.setRowHeightEh(size, 0);
  });
  g.MinAutoFitWidth = 20;
  // %1 is the title colour, %2 a shade of it darkened to 130% for title borders and grid lines,
  // and %3 the face colour behind the table.
  g.setStyleSheet(
      QStringLiteral(
          "QHeaderView::section { background: %1; border: none; border-right: 1px solid %2;"
          " border-bottom: 1px solid %2; padding: 2px; }"
          "QTableView { gridline-color: %2; background: %3; }")
          .arg(fixed.name(), fixed.darker(130).name(), face.name()));
  const QPalette gp = g.palette();
  g.setSelectedCellColor(bgrColor(12446884));
  g.setSelectedRowColor(QColor(192, 220, 192));  // clMoneyGreen
  g.setMarkedColor(gp.color(QPalette::Highlight));
  g.setMarkedSelectedCellColor(gp.color(QPalette::Highlight));
  g.setMarkedSelectedRowColor(gp.color(QPalette::Highlight));
  g.setSelectedCellFont(GridFont{font, gp.color(QPalette::ButtonText)});
  g.setSelectedRowFont(GridFont{font, gp.color(QPalette::Text)});
  const GridFont highlight{font, gp.color(QPalette::HighlightedText)};
  g.setMarkedFont(highlight);
  g.setMarkedSelectedCellFont(highlight);
  g.setMarkedSelectedRowFont(highlight);
}

}  // namespace tw
