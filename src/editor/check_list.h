#pragma once
// Items of a check list paint their check box the same on the current row as
// on the others, whatever the row's highlight colours.
#include <QStyledItemDelegate>

namespace tw {

class ReadableCheckDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace tw
