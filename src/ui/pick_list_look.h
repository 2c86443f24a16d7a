#pragma once
// The look of a pick list's grid, as the selection dialog's form sets up its
// TDBColorGridEh: whole rows, titles 40 pixels high, rows sized by dragging,
// and its colours (titles light blue, the current row money green, the
// current cell mint, marked rows in the highlight colour).
#include <QFont>
#include <QPalette>

namespace tw {

class TDBColorGridEh;

// `font` is the form's font, `face` its button-face colour.
void ApplyPickListLook(TDBColorGridEh& grid, const QFont& font, const QColor& face);

}  // namespace tw
