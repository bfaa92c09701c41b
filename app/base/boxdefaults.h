// The number texts a window's layout gives its boxes ("1.00" in a .ui file)
// are written with "."; the boxes are read in the user's locale, where "."
// may be digit grouping. A window's load rewrites them through the formatter
// so that they mean the same in every locale.
#pragma once

class QWidget;

namespace KOR {

// Every line edit and editable combo box under form whose text (or item) is a
// "." number with decimals gets NumberFormat::BoxText of it, without running
// the boxes' change handlers: the value stays the same. FormInstance's load
// calls it for every window before Form_Load; windows made otherwise call it
// after their setupUi.
void LocaliseBoxDefaults(QWidget* form);

}  // namespace KOR
