/*
 * A base for the synthetic-image tool windows, built around a fixed Identity that provides the
 * tool, window name, placement stem and error handling. loadGenerator turns the widget into a
 * placed, registered child tool window, and closing or a finished generation unregisters it
 * through UnloadTool. reformatOnLostFocus registers line edits whose text is rewritten to a number
 * pattern when they lose focus. execute wraps a step sequence in the identity's error handling,
 * and runAddGenerator makes a copy of the current image, lets a callback write into its plane, and
 * displays the result with a history line.
 */
#include "synthetic/generatorwindow.h"

#include <QCloseEvent>
#include <QEvent>

#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

GeneratorWindow::GeneratorWindow(const Identity& id) : Id(id) {}

void GeneratorWindow::BringToFront() { KOR::BringChildToFront(this); }
float GeneratorWindow::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float GeneratorWindow::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

// Activating the window makes its tool the active one; loadGenerator hooks this to the
// window-state watch.
void GeneratorWindow::Form_Activate() { ToolManagement::ActiveTool = Id.Tool; }

// The size is fitted before the window becomes a fixed child, so that placement uses its final
// outer size.
void GeneratorWindow::loadGenerator() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QString::fromLatin1(Id.Stem));
    ToolManagement::ToolLoaded(QString::fromLatin1(Id.WindowName), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
}

void GeneratorWindow::Form_Unload() { ToolManagement::ToolUnloaded(QString::fromLatin1(Id.WindowName)); }

void GeneratorWindow::connectButtons(QPushButton* cmdExecute, QPushButton* cmdClose) {
    connect(cmdExecute, &QPushButton::clicked, this, [this] { cmdExecute_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

void GeneratorWindow::reformatOnLostFocus(QLineEdit* box, const QString& pattern) {
    patterns_.insert(box, pattern);
    box->installEventFilter(this);
}

bool GeneratorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        // The text is parsed to a float and written back in the pattern that was registered for
        // that box.
        if (box && patterns_.contains(box))
            box->setText(NumberFormat::Format(StringOps::TextToSingle(box->text()), patterns_.value(box)));
    }
    // The event is always passed on, so focus handling is unchanged.
    return QWidget::eventFilter(watched, event);
}

void GeneratorWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadTool();
}

void GeneratorWindow::execute(const std::function<void()>& steps) {
    // Untrapped lets errors propagate to the caller; the other modes catch them all, either
    // reporting them with the help context or showing the procedure error box.
    if (Id.Handling == Errors::Untrapped) {
        steps();
        return;
    }
    try {
        steps();
    } catch (...) {
        if (Id.Handling == Errors::ReportError) KOR::ReportCurrentError(Id.HelpContextID);
        else KOR::ShowProcedureError(Id.BoxProcedure);
    }
}

bool GeneratorWindow::runAddGenerator(const QString& middle, const QString& history,
                                      const std::function<void(VBArray<float>&)>& generate,
                                      const std::function<void(int32_t Xmax, int32_t Ymax)>& refuse) {
    // The window can outlive the image it was opened for.
    const DocHandle source = DocHandle::current();
    if (!source.alive()) return false;
    // refuse sees the source's bounds before any document is made.
    if (refuse) refuse(source.require().Xmax, source.require().Ymax);
    const int16_t slot = DocManagement::CreateNewDocument(source.require().ImageWidth, source.require().ImageHeight,
                                                          0, itImageFrame);
    // The new window's show lets events run.
    if (!source.alive()) {
        // Creating the new document let events run; if the source closed meanwhile, the half-made
        // document is discarded and the call fails.
        DocManagement::DiscardHalfMade(slot);
        source.stillOpen();
        return false;
    }
    DocManagement::CopyDocument(source.slot(), slot);
    mdiDoc& made = DocManagement::Docs(slot);
    // For new document 4 made from document 2 with middle "Noise", the caption is "[4]Noise[2]".
    made.SetCaption(QStringLiteral("[%1]%2[%3]").arg(made.Number).arg(middle).arg(source.number()));
    DisplayPanel::get().UpdateDocList();
    VBArray<float> work;
    // The generator works on a copy of the plane, which is written back only after it returns.
    made.CopyFromFPDImage(work);
    generate(work);
    made.CopyToFPDImage(work);
    // A failed display returns before the history line is added, and the tool stays loaded.
    if (!made.DisplayImage(true, false, false, 0, 0)) return false;
    made.AddFITSHistory(history);
    UnloadTool();
    return true;
}

namespace SyntheticImages {
void CurrentBounds(int16_t& Xmax, int16_t& Ymax) {
    // With no current image both bounds are 0.
    Xmax = 0;
    Ymax = 0;
    if (const mdiDoc* doc = DocHandle::current().get()) {
        Xmax = doc->Xmax;
        Ymax = doc->Ymax;
    }
}

QString StarPropertiesText(float Sigma, float Photons) {
    // A dot is forced as the decimal point whatever the locale.
    constexpr auto Dot = NumberFormat::DecimalPoint::Dot;
    return QStringLiteral(" Sig:") + NumberFormat::General(Sigma, Dot) + QStringLiteral(" Photons:") +
           NumberFormat::General(Photons, Dot);
}
}  // namespace SyntheticImages
