/*
 * Paints check-list items as usual, then paints the check box of any item that has a check state a
 * second time, as it would look unselected, so its mark stays readable on the highlighted row.
 */
#include "check_list.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace tw {

void ReadableCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const QVariant state = index.data(Qt::CheckStateRole);
  if (!state.isValid()) return;
  // The highlight's white text would paint the mark white on the box's white
  // face; the box is painted again as on an unselected row.
  QStyleOptionViewItem box = option;
  initStyleOption(&box, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
  // The selection bit and the old check bits are cleared, then the one bit for the item's check
  // state is set.
  box.state &= ~QStyle::State_Selected;
  box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
  switch (static_cast<Qt::CheckState>(state.toInt())) {
    case Qt::Checked:
      box.state |= QStyle::State_On;
      break;
    case Qt::PartiallyChecked:
      box.state |= QStyle::State_NoChange;
      break;
    case Qt::Unchecked:
      box.state |= QStyle::State_Off;
      break;
  }
  const QPalette plain = widget ? widget->palette() : QApplication::palette();
  box.palette = plain;
  // The Active group's text colour draws the mark even when the list is not focused.
  box.palette.setColor(QPalette::Text, plain.color(QPalette::Active, QPalette::Text));
  painter->save();
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
  painter->restore();
}

}  // namespace tw
