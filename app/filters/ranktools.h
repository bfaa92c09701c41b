// What the rank process, local adaptive sharpening and extreme value windows
// share: the radius box's reading and the Apply that runs an operator on a
// copy of the current image and shows the result as a new image.
#pragma once
#include <QLineEdit>
#include <QString>
#include <functional>

#include "safearray/vbarray.h"

class mdiDoc;
class QCloseEvent;
class QEvent;
class QWidget;

namespace RankTools {

// The box's leading number (VB Val): above Largest the text becomes
// Largest, below 1 it becomes "1"; the text's number rounded halves to even.
int16_t ReadRadiusBox(QLineEdit* box, int Largest);

// A key press of Enter or Return: the boxes read their text on it.
bool EnterKey(QEvent* event);

// One Apply of a tool window. Run takes the work copy of the current image's
// plane and the source document and says whether the run finished (false:
// cancelled, nothing is made); then the copy becomes a new image captioned
// "[new] <CaptionText><Separator>[source]" with one HISTORY line. The window is
// disabled and the tool timer paused meanwhile. No open image: "No images
// loaded." and false. A fault of Run passes to the caller.
bool ApplyToCurrent(QWidget* Window, const std::function<bool(VBArray<float>&, const mdiDoc&)>& Run,
                    const QString& CaptionText, const QString& History,
                    const QString& Separator = QStringLiteral(": "));

// True while an Apply of Window runs. A close asked for meanwhile presses
// the status window's Cancel and is remembered: CloseAsked(Window) says so
// once the run is over.
bool Running(const QWidget* Window);
bool HoldClose(QWidget* Window, QCloseEvent* event);
// The same hold for an unload asked by the tool registry: true when held.
bool HoldUnload(QWidget* Window);
bool CloseAsked(const QWidget* Window);

}  // namespace RankTools
