/*
 * Shows the colour windows' advisories in an OK-only message box.
 */
#include "colorops.h"

#include "ui/ui.h"

namespace ColorOps {

void Advise(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, QStringLiteral("Korvane advisory.")); }

}  // namespace ColorOps
