#pragma once
// The network check's findings for the planner in Visio: a list built like
// the selection dialog (the colour-marking grid, sorted by a click on a
// title, its placement kept between runs), where a double-click on a finding
// selects its shapes in the drawing's window.
#include <QDialog>
#include <memory>
#include <vector>

#include "drawing/network_check.h"
#include "platform/automation/automation.h"
#include "ui/dbcolorgrideh.h"
#include "ui/formstorageex.h"

class QLabel;
class QPushButton;

namespace Ui {
class TfrmNetworkCheck;
}

namespace tw {

class TfrmNetworkCheck : public QDialog {
  Q_OBJECT
 public:
  // `page`: the checked page, whose shapes a double-click selects in the
  // active window of `application`.
  TfrmNetworkCheck(AutoRef application, AutoRef page, std::vector<Finding> findings,
                   QWidget* parent = nullptr);
  ~TfrmNetworkCheck() override;

  TDBColorGridEh* grdCHECK;
  QLabel* lbHINT;
  QPushButton* btnSELECT;
  QPushButton* btnCLOSE;
  TFormStorageEx* FormStorageEx;

  const std::vector<Finding>& Findings() const { return findings_; }
  // The finding on the grid's current row; null when there is none.
  const Finding* currentFinding() const;

  // Selects the current finding's shapes in the drawing's window.
  void grdCHECKDblClick();
  // Puts the current finding on the clipboard as the check's line (Ctrl+C).
  void copyFinding() const;
  void FormShow();
  void FormClose();
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmNetworkCheck> ui_;
  AutoRef application_;
  AutoRef page_;
  std::vector<Finding> findings_;
  std::unique_ptr<GridSource> rows_;
};

// The check's findings shown to the planner: with none, one message that the
// network is in order; otherwise the dialog, modally, at its stored place.
void ShowNetworkCheck(const AutoRef& application, const AutoRef& page,
                      std::vector<Finding> findings);

// The words of the dialog, for its tests: the caption, the kind's title in
// the grid, the shapes as the grid shows them, the clean page's message.
QString NetworkCheckCaption(std::size_t findings);
QString FindingKindTitle(FindingKind kind);
QString FindingShapesText(const Finding& finding);
extern const char* const kCleanNetworkMessage;

}  // namespace tw
