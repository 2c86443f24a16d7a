// The grid's searching: the incremental search that typing starts in the
// sorted (else the current) column, shown in a label at the bottom and ended
// by a pause, a move or a click; and the find dialog.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "ui/dbcolorgrideh.h"
#include "ui/grid_find_dialog.h"

namespace tw {

bool TDBColorGridEh::searchKey(const QKeyEvent& event) {
  const QString text = event.text();
  const bool plain =
      !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (searchPaused()) endSearch();
  if (plain && event.key() == Qt::Key_Backspace && !searchText_.isEmpty()) {
    searchText_.chop(1);
    lastSearchKey_.start();
    showSearchText();
    return true;
  }
  if (plain && !text.isEmpty() && text.at(0).isPrint() &&
      !(text == QLatin1String(" ") && searchText_.isEmpty())) {
    incrementalSearch(text);
    return true;
  }
  return false;
}

bool TDBColorGridEh::incrementalSearch(const QString& text) {
  const QList<SortKey>& keys = model_->sortKeys();
  const int col = !keys.isEmpty() ? keys.front().column : currentIndex().column();
  if (col < 0) return false;
  if (searchPaused() || col != searchColumn_) searchText_.clear();
  searchColumn_ = col;
  // What was typed is kept (and shown) even when nothing matches, so that
  // the planner sees why; the pause or a move starts afresh.
  searchText_ += text;
  lastSearchKey_.start();
  const int row = model_->findPrefix(col, searchText_);
  searchFound_ = row >= 0;
  showSearchText();
  if (!searchFound_) {
    QApplication::beep();
    return false;
  }
  searchMoving_ = true;
  setCurrentIndex(model_->index(row, currentIndex().isValid() ? currentIndex().column() : col));
  searchMoving_ = false;
  scrollTo(currentIndex());
  return true;
}

bool TDBColorGridEh::searchPaused() const {
  return !searchText_.isEmpty() &&
         (!lastSearchKey_.isValid() ||
          lastSearchKey_.elapsed() > QApplication::keyboardInputInterval());
}

void TDBColorGridEh::endSearch() {
  searchText_.clear();
  searchFound_ = false;
  if (searchLabel_) searchLabel_->hide();
}

void TDBColorGridEh::showSearchText() {
  if (searchText_.isEmpty()) {
    endSearch();
    return;
  }
  if (!searchLabel_) {
    searchLabel_ = new QLabel(viewport());
    searchLabel_->setObjectName(QStringLiteral("lbSEARCH"));
    searchLabel_->setMargin(2);
    searchHide_ = new QTimer(this);
    searchHide_->setSingleShot(true);
    connect(searchHide_, &QTimer::timeout, this, [this] {
      if (searchPaused()) endSearch();
    });
  }
  // Dark on the tool-tip colour while rows match, red once nothing does.
  searchLabel_->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; }")
          .arg(palette().color(QPalette::ToolTipBase).name(),
               searchFound_ ? palette().color(QPalette::ToolTipText).name()
                            : QStringLiteral("#c00000"),
               palette().color(QPalette::Mid).name()));
  searchLabel_->setText(searchText_);
  searchLabel_->adjustSize();
  searchLabel_->move(2, viewport()->height() - searchLabel_->height() - 2);
  searchLabel_->show();
  searchLabel_->raise();
  searchHide_->start(QApplication::keyboardInputInterval() + 50);
}

void TDBColorGridEh::showFindDialog() {
  if (!findDialog_) findDialog_ = new GridFindDialog(this);
  findDialog_->refreshColumns();
  findDialog_->show();
  findDialog_->raise();
  findDialog_->activateWindow();
}

}  // namespace tw
