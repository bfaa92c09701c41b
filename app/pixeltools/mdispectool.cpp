/*
 * Extracts a spectrum from the rows of one bound image and charts it. bindCurrent stores a handle
 * to the current document and its zoom. Form_Activate binds again and resets everything when the
 * document or its zoom has changed. Six scroll-bar and text pairs choose rows, and each row is
 * shown as an inverted marker line whose last drawn row drawnLine_ remembers so it can be erased.
 * OK reads the six row texts into bands, fills Samples with ExtractSpectrum and charts the result.
 * Save writes Samples as text.
 */
#include "pixeltools/mdispectool.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <new>

#include "calculators/boxevents.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "document/documentfilepath.h"
#include "fileio/savefitsas.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

using namespace PixelTools;
using ToolManagement::ttSpecTool;

namespace {
const QString kTitle = QStringLiteral("KOR for Windows");

void say(const QString& text, int buttons = Ui::OKOnly) { Ui::get().msgBox(text, buttons, kTitle); }


// The text is written in Latin-1.
bool writeText(const QString& path, const QString& text) { return WriteWholeFile(path, text.toLatin1()); }
}  // namespace

mdiSpecTool::mdiSpecTool() {
    setupUi(this);
    txtLines_ = {txtLine_0, txtLine_1, txtLine_2, txtLine_3, txtLine_4, txtLine_5};
    hsbLines_ = {hsbLine_0, hsbLine_1, hsbLine_2, hsbLine_3, hsbLine_4, hsbLine_5};
    for (int i = 0; i < 6; ++i) {
        // Each pair's index is captured, so all six share one handler. The box watch runs the
        // commit on Enter and on losing focus, and the destructor ends it.
        connect(hsbLine(i), &QScrollBar::valueChanged, this, [this, i] { hsbLine_Change(i); });
        Calculators::WatchBox(txtLine(i), {{}, [this, i] { txtLine_KeyPress(i, 13); }, [this, i] { txtLine_LostFocus(i); }});
    }
    connect(cmdOK, &QPushButton::clicked, this, &mdiSpecTool::cmdOK_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiSpecTool::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiSpecTool::cmdCancel_Click);
}

mdiSpecTool::~mdiSpecTool() { Calculators::StopWatching(this); }

void mdiSpecTool::Open() {
    // An open window is left as it is, not brought forward.
    if (loaded()) return;
    showForm();
}

void mdiSpecTool::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("SpecTool"));
    bindCurrent();
    ToolManagement::ToolLoaded(QStringLiteral("mdiSpecTool"), this);
    Initform();
    // Activation re-runs Form_Activate. The other state change clears the active tool.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiSpecTool::bindCurrent() {
    // With no documents the handle is empty, and the next Form_Activate unloads the window.
    Active = DocManagement::DocsExist ? DocHandle::current() : DocHandle();
    if (const mdiDoc* d = Active.get()) Zoom = d->Zoom;
}

void mdiSpecTool::Form_Activate() {
    mdiDoc* d = Active.get();
    if (!d) {
        unload();
        return;
    }
    // Marker positions scale with Zoom, so a zoom change or a different current document
    // redisplays the image, which removes the markers, and then resets the rows.
    if (d->Zoom != Zoom || DocManagement::CurrentDoc != Active.slot()) {
        d->DisplayImage(true, false, false, 0, 0);
        bindCurrent();
        Initform();
    }
    ToolManagement::ToolActivated(ttSpecTool);
}

void mdiSpecTool::Form_Unload() {
    // Redisplaying the image wipes the inverted markers off the picture.
    if (mdiDoc* d = Active.get()) d->DisplayImage(true, false, false, 0, 0);
    Samples = {};
    ToolManagement::ToolUnloaded(QStringLiteral("mdiSpecTool"));
}

void mdiSpecTool::BringToFront() { KOR::BringChildToFront(this); }
float mdiSpecTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiSpecTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiSpecTool::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiSpecTool::cmdCancel_Click() { unload(); }

void mdiSpecTool::Initform() {
    const mdiDoc* d = Active.get();
    const int ymax = d ? d->Ymax : 0;
    for (int i = 0; i < 6; ++i) {
        drawnLine_[size_t(i)] = 0;
        // No marker is drawn: the image was just bound or redisplayed.
        QSignalBlocker block(hsbLine(i));
        hsbLine(i)->setMaximum(ymax);
        hsbLine(i)->setValue(0);
        txtLine(i)->setText(QStringLiteral("0"));
    }
    chrtSpec->SetRowCount(10);
    KOR::DoEvents();
    chrtSpec->SetRow(1);
    // The chart starts as ten zero rows. Row numbers begin at 1 and StoreNext fills them in order.
    for (int r = 0; r < 10; ++r) chrtSpec->StoreNext(0);
    chrtSpec->Refresh();
}

// ---- Markers ----

// One horizontal line across the bound image's picture at a row, drawn with
// the picture's standing (inverting) pen, so a second line at the same row
// removes it. The view's scroll position is not taken into account.
void mdiSpecTool::drawMarker(int16_t row) {
    mdiDoc* d = Active.get();
    if (!d) return;
    PictureBox* pic = d->Picture();
    if (!pic) return;
    const float t = float(KOR::TwipsPerPixel);
    // A wide pixel aspect stretches the line's length, not its height. For example, row 100 at 15
    // twips per pixel and zoom 2 is drawn at y = 3000.
    const float k = d->AspectRatio > 1 ? d->AspectRatio : 1.0f;
    const float y = row * t * Zoom;
    pic->Line(0, y, d->Xmax * t * Zoom * k, y);
}

void mdiSpecTool::hsbLine_Change(int Index) {
    const int16_t r = int16_t(hsbLine(Index)->value());
    txtLine(Index)->setText(QString::number(r));
    // Drawing at the old row erases the previous marker with the inverting pen before the new one
    // is drawn.
    drawMarker(drawnLine_[size_t(Index)]);
    drawMarker(r);
    drawnLine_[size_t(Index)] = r;
}

void mdiSpecTool::txtLine_KeyPress(int Index, int KeyAscii) {
    if (KeyAscii == 13) txtLine_Commit(Index);
}

void mdiSpecTool::txtLine_LostFocus(int Index) { txtLine_Commit(Index); }

void mdiSpecTool::txtLine_Commit(int Index) {
    const mdiDoc* d = Active.get();
    if (!d) return;
    QLineEdit* box = txtLine(Index);
    const double v = NumberFormat::Val(box->text());
    // For example, with Ymax 511 a text of 600 becomes 511. Setting the scroll bar then runs
    // hsbLine_Change when the value differs.
    if (v > d->Ymax)
        box->setText(QString::number(d->Ymax));
    else if (v < 0)
        box->setText(QStringLiteral("0"));
    // A text that is no number reads as row 0; the scroll bar holds its range.
    hsbLine(Index)->setValue(RowOfText(box->text()));
}

// ---- Extraction ----

void mdiSpecTool::cmdOK_Click() {
    try {
        // The handle reports a closed image here instead of failing inside the extraction.
        if (!Active.alive()) {
            say(QStringLiteral("Spectrum image was closed!"));
            return;
        }
        SpectrumExtraction();
    } catch (...) {
        // Any exception reaching here is reported with the tool's help context.
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiSpecTool::SpectrumExtraction() {
    mdiDoc& d = Active.require();
    // The working copy is the tool's own, released on every way out.
    VBArray<float> work;
    try {
        chrtSpec->SetLogarithmic(optVScaleType_1->isChecked());
        // One sample slot for each image column, 0 through Xmax.
        Samples.Resize(d.Xmax + 1);
        d.CopyFromFPDImage(work);
        std::array<QString, 6> texts;
        for (int i = 0; i < 6; ++i) texts[size_t(i)] = txtLine(i)->text();
        const SpectrumBands bands = ReadBands(texts);
        // A zero-sized band charts nothing and leaves Save as it was.
        if (bands.ZeroSized()) {
            say(QStringLiteral("You have selected a zero-sized region for the spectrum"));
            return;
        }
        ExtractSpectrum(work, bands, optMode_0->isChecked() ? SkyMode::Slit : SkyMode::Objective, Samples);
        const std::vector<double> values = ChartValues(Samples);
        // The chart has one row per sample from minsam to maxsam, labelled from 1. For example,
        // minsam 10 and maxsam 500 give 491 rows.
        const int32_t rows = Samples.maxsam - Samples.minsam + 1;
        chrtSpec->SetRowCount(rows);
        for (int32_t r = 1; r <= rows; ++r) chrtSpec->SetRowLabel(r, ChartLabel(Samples, r));
        // The image copy is released before the event pump and the chart filling.
        work.erase();
        KOR::DoEvents();
        chrtSpec->SetRow(1);
        for (double v : values) chrtSpec->StoreNext(v);
        chrtSpec->Refresh();
    } catch (...) {
        work.erase();
        KorError e = KorError::fromCurrentException();
        Ui::get().msgBox(QStringLiteral("Error number %1 occurred.").arg(e.number()) +
                             QString::fromStdString(e.description()),
                         Ui::Exclamation, kTitle);
        return;
    }
    // Save becomes available only after a successful extraction.
    cmdSave->setEnabled(true);
}

// ---- Save ----

void mdiSpecTool::cmdSave_Click() {
    QString path;
    {
        FileIO::ToolTimerPause pause;
        Ui::SaveRequest r;
        r.title = QStringLiteral("Save Spectrum Report File as:");
        r.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
        r.filterIndex = 1;
        r.initialName = QStringLiteral("spectrum.txt");
        r.overwritePrompt = false;  // the question below is the tool's own
        path = Ui::get().saveFile(r).path;
    }
    if (path.isEmpty()) return;
    // A report cannot be written over the file of the image being measured.
    if (const mdiDoc* d = Active.get(); d && FileIO::SameFile(path, FileIO::DocumentFilePath(*d))) {
        say(path + QStringLiteral(" is being measured; choose another name."));
        return;
    }
    // The overwrite question comes here, because the dialog's own prompt is turned off.
    if (!FileIO::MayOverwrite(path)) return;
    if (!writeText(path, SpectrumFileText(Samples)))
        Ui::get().msgBox(QStringLiteral("The spectrum could not be saved to %1.").arg(path), Ui::Exclamation, kTitle);
}
