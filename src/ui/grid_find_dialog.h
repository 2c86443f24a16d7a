#pragma once
// The grid's find dialog: a text looked for in one column or in all, with or
// without letter case, in part of a cell or the whole cell; each press of
// "Найти далее" moves the grid's current row to the next match, wrapping to
// the top.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tw {

class TDBColorGridEh;

class GridFindDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit GridFindDialog(TDBColorGridEh* grid);
  // Offers the grid's shown columns, in their order, after "Все поля".
  void refreshColumns();
  void findNext();

 private:
  TDBColorGridEh* grid_;
  QLineEdit* text_;
  QComboBox* where_;
  QCheckBox* matchCase_;
  QCheckBox* whole_;
};

}  // namespace tw
