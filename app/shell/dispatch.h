// The main window's command dispatcher. Every menu item and toolbar button
// names a command; a command runs only when the subsystem that carries it has
// registered it. An item whose command is not registered stays disabled
// whatever anyone sets, so a command that is not built is never offered.
//
// The subsystems' commands are registered in RegisterBuiltCommands
// (dispatch.cpp): a subsystem that builds a command adds its line there.
#pragma once
#include <QString>
#include <functional>

class QAction;

namespace Dispatch {

// index: the element of a menu control array (recent files), else 0.
using Command = std::function<void(int index)>;

// Registers (or replaces) a command. Items attached before the command was
// registered keep their state until they are enabled again.
void Register(const QString& name, Command fn);
void Unregister(const QString& name);
bool Available(const QString& name);

// Runs a registered command; false when none is registered under the name.
bool Run(const QString& name, int index = 0);

// Connects a menu item to its command: start is the designed enabled state,
// kept only when the command is available. A trapped item reports a run-time
// error with the main window's help context instead of passing it on.
void Attach(QAction* item, const QString& command, bool start, bool trapped);
// The same for a toolbar button; tlbMain_ButtonClick runs its command.
void AttachButton(QAction* button, const QString& command, bool start);

// The command an item or button is attached to.
QString CommandOf(const QAction* a);

// Registers every command whose subsystem is built.
void RegisterBuiltCommands();

}  // namespace Dispatch
