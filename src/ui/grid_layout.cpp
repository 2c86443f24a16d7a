// The grid's layout as the form placement keeps it: one section per grid,
// the row height and lines in its default value, one value per column
// (index, width, sort marker, visible, sort index, drop-down rows and width).
#include <QHeaderView>
#include <QSettings>
#include <algorithm>
#include <vector>

#include "ui/dbcolorgrideh.h"

namespace tw {

void TDBColorGridEh::StoreGridLayout(QSettings& s, const QString& section) const {
  s.remove(section);  // the section is written whole every time
  s.beginGroup(section);
  s.setValue(QStringLiteral("Default"), QStringLiteral("%1,%2").arg(rowHeight_).arg(rowLines_));
  for (int c = 0; c < columnCountEh(); ++c) {
    const GridColumn& col = columns_[static_cast<std::size_t>(c)];
    const QString value = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                              .arg(dataColumn(c))
                              .arg(columnWidth(c))
                              .arg(static_cast<int>(col.sortMarker))
                              .arg(columnVisible(c) ? 1 : 0)
                              .arg(col.sortIndex)
                              .arg(col.dropDownRows)
                              .arg(col.dropDownWidth);
    s.setValue(objectName() + QLatin1Char('.') + model_->fieldName(c), value);
  }
  s.endGroup();
}

void TDBColorGridEh::LoadGridLayout(QSettings& s, const QString& section,
                                    TDBGridEhRestoreParams params) {
  if (params == 0) return;
  s.beginGroup(section);
  struct Stored {
    int column, index, width, marker, visible, sortIndex, ddRows, ddWidth;
  };
  std::vector<Stored> stored;
  for (int c = 0; c < columnCountEh(); ++c) {
    const QVariant v = s.value(objectName() + QLatin1Char('.') + model_->fieldName(c));
    if (!v.isValid()) continue;  // a missing column keeps its settings
    const QStringList parts = v.toString().split(QLatin1Char(','));
    if (parts.size() != 7) continue;
    int n[7];
    bool ok = true;
    for (int i = 0; i < 7 && ok; ++i) n[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) continue;  // damaged value: ignored, like a missing one
    stored.push_back(Stored{c, n[0], n[1], n[2], n[3], n[4], n[5], n[6]});
  }
  if (hasParam(params, GridRestoreParam::grpRowHeightEh)) {
    const QStringList row = s.value(QStringLiteral("Default")).toString().split(QLatin1Char(','));
    // A missing row value means the unset values.
    const int height = row.size() == 2 ? row[0].toInt() : 0;
    const int lines = row.size() == 2 ? row[1].toInt() : 0;
    setRowHeightEh(height, lines);
  }
  s.endGroup();

  bool resort = false;
  for (const Stored& st : stored) {
    GridColumn& col = column(st.column);
    if (hasParam(params, GridRestoreParam::grpColWidthsEh) && st.width > 0)
      setColumnWidthEh(st.column, st.width);
    if (hasParam(params, GridRestoreParam::grpColVisibleEh))
      setColumnVisible(st.column, st.visible != 0);
    if (hasParam(params, GridRestoreParam::grpSortMarkerEh)) {
      col.sortMarker = st.marker == 1   ? SortMarker::Down
                       : st.marker == 2 ? SortMarker::Up
                                        : SortMarker::None;
      col.sortIndex = col.sortMarker == SortMarker::None ? 0 : st.sortIndex;
      resort = true;
    }
    if (hasParam(params, GridRestoreParam::grpDropDownRowsEh)) col.dropDownRows = st.ddRows;
    if (hasParam(params, GridRestoreParam::grpDropDownWidthEh)) col.dropDownWidth = st.ddWidth;
  }
  if (hasParam(params, GridRestoreParam::grpColIndexEh)) {
    std::vector<Stored> byIndex = stored;
    std::stable_sort(byIndex.begin(), byIndex.end(),
                     [](const Stored& a, const Stored& b) { return a.index < b.index; });
    movingBack_ = true;  // restoring is not a user's move
    for (const Stored& st : byIndex) {
      const int target = std::clamp(st.index, 0, columnCountEh() - 1);
      const int from = dataColumn(st.column);
      if (from != target) horizontalHeader()->moveSection(from, target);
    }
    movingBack_ = false;
  }
  if (resort) applySortMarkers();
  viewport()->update();
}

}  // namespace tw
