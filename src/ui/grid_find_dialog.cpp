/*
 * Builds the grid's find dialog and searches the grid's model from it. refreshColumns must run
 * before a search, since findNext reads the chosen model column from the column box's item data.
 * Each search starts at the grid's current row, and a second search from -1 covers the rest, so a
 * failed pass wraps once before the not-found message.
 */
#include "grid_find_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dbcolorgrideh.h"
#include "ui/messages.h"

namespace tw {

// The grid is the dialog's Qt parent, so the dialog is deleted with the grid.
GridFindDialog::GridFindDialog(TDBColorGridEh* grid) : QDialog(grid), grid_(grid) {
  setObjectName(QStringLiteral("dlgFIND"));
  setWindowTitle(QStringLiteral("Поиск"));
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("edtFIND"));
  where_ = new QComboBox(this);
  where_->setObjectName(QStringLiteral("cbFINDIN"));
  matchCase_ = new QCheckBox(QStringLiteral("С учётом регистра"), this);
  matchCase_->setObjectName(QStringLiteral("chkCASE"));
  whole_ = new QCheckBox(QStringLiteral("Ячейка целиком"), this);
  whole_->setObjectName(QStringLiteral("chkWHOLE"));
  auto* next = new QPushButton(QStringLiteral("Найти далее"), this);
  next->setObjectName(QStringLiteral("btnFINDNEXT"));
  next->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  close->setObjectName(QStringLiteral("btnFINDCLOSE"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Текст:"), this), 0, 0);
  layout->addWidget(text_, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("Искать в:"), this), 1, 0);
  layout->addWidget(where_, 1, 1);
  layout->addWidget(matchCase_, 2, 1);
  layout->addWidget(whole_, 3, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(next);
  buttons->addWidget(close);
  buttons->addStretch();
  layout->addLayout(buttons, 0, 2, 4, 1);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(next, &QPushButton::clicked, this, &GridFindDialog::findNext);
}

void GridFindDialog::refreshColumns() {
  where_->clear();
  // Item data -1 stands for every column; findNext hands it to findText unchanged.
  where_->addItem(QStringLiteral("Все поля"), -1);
  GridModel& model = *grid_->gridModel();
  for (int v = 0; v < model.columnCount(); ++v) {
    // v walks the columns in shown order; c is the model column it maps to, and c is what gets
    // stored and searched.
    const int c = grid_->modelColumn(v);
    if (!grid_->columnVisible(c)) continue;
    const QString title = grid_->column(c).title;
    // An untitled column is offered under its field name.
    where_->addItem(title.isEmpty() ? model.fieldName(c) : title, c);
  }
}

void GridFindDialog::findNext() {
  GridModel& model = *grid_->gridModel();
  const int column = where_->currentData().toInt();
  // Both check boxes are read on every press, so changes apply to the next search without
  // reopening.
  const bool cs = matchCase_->isChecked(), w = whole_->isChecked();
  int row = model.findText(column, text_->text(), grid_->currentRow(), cs, w);
  if (row < 0) row = model.findText(column, text_->text(), -1, cs, w);  // wrap to the top
  if (row < 0) {
    messageBoxes().show(MsgIcon::Information, QStringLiteral("Поиск"),
                        QStringLiteral("Текст \"%1\" не найден.").arg(text_->text()));
    return;
  }
  grid_->setCurrentRow(row);
}

}  // namespace tw
