// The program's help: a local page of ours beside the program, opened in the
// desktop's browser. Nothing is fetched from a network address.
#pragma once
#include <QString>
#include <functional>

namespace KOR {

// The help page; set at start-up to <program folder>/help/index.html.
extern QString HelpFile;

// How a page is shown (tests replace it); true when it was opened.
extern std::function<bool(const QString& path)> OpenHelpPage;

// Help > Help On ... and the toolbar's help button: opens HelpFile when it
// exists, otherwise says where the help was looked for.
void ShowHelp();

}  // namespace KOR
