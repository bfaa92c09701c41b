// The main window's command surface as tables: every menu item in menu order
// (caption, shortcut, start state, the command it runs) and every button of
// the toolbar tlbMain. frmKOR builds its menus and toolbar from them; the
// commands themselves live in dispatch.h.
#pragma once
#include <QString>
#include <vector>

class frmKOR;
class QAction;
class QMenu;

namespace MainMenus {

enum class Kind { Item, Submenu, Separator, Array };

struct MenuEntry {
    Kind kind;
    const char* name;      // objectName; "" for a plain separator
    const char* caption;   // with "&" marking the access key ("&&" shows one "&")
    const char* in;        // the top-level menu or submenu holding it
    bool startOn = true;   // enabled when the window is created
    const char* shortcut = "";
    bool checkable = false;
    bool hidden = false;   // never shown (kept for its enabled state)
    bool trapped = false;  // reports a run-time error with the window's help context
    const char* command = nullptr;  // the command it runs; nullptr: its own name
};

// Every entry of the thirteen menus, menu by menu, each in menu order.
const std::vector<MenuEntry>& MenuTable();

// The command an item runs (its name unless the table names another).
QString CommandOf(const MenuEntry& e);
// The name of an item's click handler: "<item>_Click".
QString HandlerName(const MenuEntry& e);

struct ToolbarButton {
    const char* key;          // "" for a separator
    const char* toolTip;
    const char* description;  // what a customisation list shows
    const char* command;      // the command it runs (see dispatch.h)
    bool startOn = false;
    bool hidden = false;
};

// The 28 buttons of tlbMain in order, separators included.
const std::vector<ToolbarButton>& ToolbarTable();

// Builds the items of the thirteen top-level menus and the toolbar buttons of
// w from the tables, connects them to the dispatcher and sets their start state.
void BuildMenus(frmKOR& w);
void BuildToolbar(frmKOR& w);

}  // namespace MainMenus
