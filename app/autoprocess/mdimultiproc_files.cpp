// The auto-process window's file list, master frame and background region:
// Select Files, the master list and the master load, "Normalize images", the
// Bkgnd buttons and the "Region..." buttons that open mdiSelectROI.
#include <QLineEdit>
#include <cmath>

#include "autoprocess/canvas.h"
#include "autoprocess/fileselection.h"
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/mdiselectroi.h"
#include "autoprocess/processoptions.h"
#include "autoprocess/roiregion.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/transforms.h"
#include "binder/binder.h"
#include "calibration/calibrate.h"
#include "autoprocess/colourservices.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitstext.h"
#include "fileio/importimage.h"
#include "fileio/openimages.h"
#include "document/currentheader.h"
#include "settings/startup.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "base/stringops.h"
#include "ui/ui.h"

using namespace MultiProc;

namespace {

const QString kTitle = QStringLiteral("KOR: MultiProc");
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpCopyByteArrayToSingleArray{
    "libkor32fp.so", "fpCopyByteArrayToSingleArray"};

void say(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kTitle); }

int16_t halfToEven(double v) { return int16_t(std::nearbyint(v)); }

// KOR::BatchRunning for the length of a load, also when it fails.
struct BatchRun {
    BatchRun() { KOR::BatchRunning = true; }
    ~BatchRun() { KOR::BatchRunning = false; }
};

}  // namespace

void mdiMultiProc::connectFileSelection() {
    cboMaster->setEditable(true);
    cboMaster->setInsertPolicy(QComboBox::NoInsert);
    connect(cmdSelectFiles, &QPushButton::clicked, this, &mdiMultiProc::cmdSelectFiles_Click);
    connect(cboMaster, &QComboBox::activated, this, &mdiMultiProc::cboMaster_Click);
    connect(cboMaster->lineEdit(), &QLineEdit::textEdited, this, &mdiMultiProc::cboMaster_Change);
    connect(chkNormalize, &QCheckBox::clicked, this, &mdiMultiProc::chkNormalize_Click);
    for (int i = 0; i < 2; ++i) {
        connect(cmdROI[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdROI_Click(i); });
        connect(cmdRegion[size_t(i)], &QPushButton::clicked, this, &mdiMultiProc::cmdRegion_Click);
    }
}

void mdiMultiProc::enableRegionButtons(bool on) {
    for (QPushButton* b : cmdROI) b->setEnabled(on);
    for (QPushButton* b : cmdRegion) b->setEnabled(on);
}

void mdiMultiProc::onMaster(const std::function<void(mdiDoc&)>& action) {
    try {
        action(MasterHandle.require());
    } catch (const KorError& e) {
        if (e.number() != 91) throw;
        Ui::get().msgBox(QString::fromStdString(e.description()), Ui::Exclamation);
    }
}

// ---- Select Files ----

void mdiMultiProc::cmdSelectFiles_Click() {
    int count = 0;
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files to Auto-Process"), SelectedFiles, count)) return;
    Files = int16_t(count);
    if (Files < 2) {
        say(QStringLiteral("Select more than one file."));
        return;
    }
    const QStringList names = SelectedFiles.mid(1, Files);
    SelectionFolder = SelectedFiles[0];

    // The previous selection is forgotten.
    cboMaster->clear();
    KOR::ROISelected = false;
    FilesSelected = false;
    MasterLoaded = false;
    for (const QString& n : names) cboMaster->addItem(StringOps::FileNameFromPath(n));
    SourceImages = QStringLiteral("Original images: ") + StringOps::FileNameFromPath(names.front()) +
                   QStringLiteral(" - ") + StringOps::FileNameFromPath(names.back());
    MasterDoc = 0;
    MasterHandle = DocHandle();
    // The star picks need a master of this list.
    for (QPushButton* b : cmdStar) b->setEnabled(false);
    cboMaster->setEnabled(true);
    Radius = 6.0f;
    fraAlign->setEnabled(true);

    const FileListCheck check = CheckFileList(SelectionFolder, names);
    if (!check.Accepted) {
        if (!check.Message.isEmpty()) say(check.Message);
        if (check.DisableControls) {
            cboMaster->setEnabled(false);
            fraAlign->setEnabled(false);
        }
        return;
    }
    MaxWidth = check.MaxWidth;
    MaxHeight = check.MaxHeight;
    resetOptionsForKind(check.Kind);
    lblStat->setText(QString::number(Files) + QStringLiteral(" files selected"));
    FilesSelected = true;
    tabMultiProc->setEnabled(true);
}

// Each kind starts from no geometry, no enhancement and nothing ticked; what
// the kind cannot use is off.
void mdiMultiProc::resetOptionsForKind(int32_t Kind) {
    const bool grey = Kind == itImageFrame;
    for (QCheckBox* box : {chkResample, chkSquare, chkPreScale, chkRotate, chkFlipV, chkFlipH}) {
        box->setChecked(false);
        box->setEnabled(grey);
    }
    chkCalibrate->setChecked(false);
    chkCalibrate->setEnabled(true);
    chkNoiseFilter->setChecked(false);
    chkNoiseFilter->setEnabled(Kind != itColor);
    optScaling[enNone]->setChecked(true);
    for (QRadioButton* o : optScaling) o->setEnabled(grey);
    // Free again after a master of the previous list locked them; the third
    // row follows its option (off with "No Enhancement").
    for (QWidget* c : enhancementRows())
        if (c != fraParam[prmEnhance]) c->setEnabled(true);
    if (grey) fraBayer->setVisible(true);
}

// ---- Master list ----

void mdiMultiProc::cboMaster_Change() {
    StarSet = {false, false};
    chkResample->setEnabled(false);
}

void mdiMultiProc::cboMaster_Click() {
    const QString text = cboMaster->currentText();
    if (text.isEmpty()) return;
    LoadMasterFile(text);
    if (!MasterLoaded) return;
    enableRegionButtons(true);
    if (ProcMode == pmSigmaClipStack) DefaultBackgroundRegion();
}

void mdiMultiProc::loadMaster(const QString& FileName) {
    // The box index names a mark of the previous master's overlay, which
    // this load replaces or leaves behind in another window.
    RectangleIndex = -1;
    RectangleDoc = DocHandle();
    scaler = Param[prmScaleFactor];
    Deviation = Param[prmDeviation];
    // The master is prepared as the boxes show: a box whose handler did not
    // run (a window set back to its start) counts as it stands, as it will
    // for the slaves when the run reads the boxes.
    Calibrate = chkCalibrate->isChecked();
    NoiseFilter = chkNoiseFilter->isChecked();
    PreScale = chkPreScale->isChecked();
    Resample2X = chkResample->isChecked();
    SquarePixels = chkSquare->isChecked();
    StarSet = {false, false};
    lblStat->setText(QStringLiteral("Loading master file: \r\n") + FileName);
    MasterLoaded = false;

    const int32_t kind = FileIO::GetImageTypeOfFile(PathOfSelected(FileName));
    bool loaded = false;
    switch (kind) {
    case itImageFrame:
        if (chkBayer->isChecked()) {
            SourceImageType = itBayer;
            MasterFileName = FileName;
            loaded = DSLR::OpenBayerMasterImage(*this, true, FileName, SetBayerType());
        } else {
            loaded = loadGreyMaster(FileName);
        }
        break;
    case itColor: loaded = loadColourMaster(FileName); break;
    case itBayer:
        SourceImageType = itBayer;
        MasterFileName = FileName;
        loaded = DSLR::OpenBayerMasterImage(*this, false, FileName, SetBayerType());
        break;
    case itColorFITS:
    case itTIFF16:
        SourceImageType = kind;
        MasterFileName = FileName;
        loaded = DSLR::OpenColorMasterImage(*this, kind, FileName);
        break;
    default: break;
    }
    // A colour run starts from the master's colour planes as the load left
    // them (the grey load keeps its own prepared record); the window has
    // its own copies.
    if (loaded && SourceImageType != itImageFrame) {
        PreparedMaster() = std::move(KOR::CCDImage);
        FileIO::InitCCDImage();
    }
    if (loaded) masterLoaded();
}

bool mdiMultiProc::loadGreyMaster(const QString& FileName) {
    CCDImageRecord& r = KOR::CCDImage;
    SourceImageType = itImageFrame;
    bool read = false;
    {
        BatchRun batch;
        read = FileIO::LoadImage(PathOfSelected(FileName));
    }
    MasterFileName = FileName;
    if (!read) return false;
    const StageControls controls = stageControls();
    PreprocessImage(r, *this, controls);
    if (Resample2X) {
        FloatTopLeft(r, int16_t(2 * r.ImageWidth), int16_t(2 * r.ImageHeight), 0);
        TransformImage(r, 0, 0, 0, 0, 0, 2, 2);
        ForgetPlateSolutions(r);
    }
    if (SquarePixels) MultiProc::SquarePixels(r);
    // A copy of the plane before the enhancement only when the enhancement
    // changes it.
    SetMasterBeforeEnhancement(EnhancementChangesPixels(*this) ? r.FPDImage : VBArray<float>());
    PostProcessImage(r, *this, controls);
    // Not turned or mirrored here: the slaves are aligned unturned on the
    // stars picked on this image, and every run turns its result (each file
    // of an individual-files run, the master's included) with the options
    // set when it starts.
    // The plane joins the prepared master once the window has its copy.
    {
        VBArray<float> plane = std::move(r.FPDImage);
        PreparedMaster() = r;
        r.FPDImage = std::move(plane);
    }

    // A grey master keeps its window while it is open; a master window the
    // user closed, or one of another kind, gives way to a new one.
    const mdiDoc* kept = MasterCreated && MasterDoc != 0 ? MasterHandle.get() : nullptr;
    if (kept && kept->ImageType == itImageFrame) {
        DocManagement::CurrentDoc = MasterDoc;
    } else {
        int16_t slot = 0;
        DocManagement::CreateNewInstance(slot, itImageFrame);
        if (slot == 0) return false;
        MasterDoc = slot;
        MasterHandle = DocHandle::ofSlot(slot);
    }
    mdiDoc& d = MasterHandle.require();
    d.InitDoc(r.ImageWidth, r.ImageHeight, 0);
    d.LoadDocData();
    d.SetCaption(QStringLiteral("[") + QString::number(d.Number) + QStringLiteral("] Master Image"));
    d.ImageModified = false;
    d.HistoryChange = false;
    DisplayPanel::get().ShowPanel();
    DisplayPanel::get().UpdateCameraSpecs();
    DocManagement::SetMenusForImageType(r.ImageType);
    d.SetDisplayCenter(halfToEven(d.Xmax / 2.0), halfToEven(d.Ymax / 2.0));
    d.DisplayImage(true, true, false, 0, 0);
    if (!d.FITSFile) FileIO::BuildFITSHeader();
    PreparedMaster().FPDImage = std::move(r.FPDImage);
    return true;
}

bool mdiMultiProc::loadColourMaster(const QString& FileName) {
    CCDImageRecord& r = KOR::CCDImage;
    FileIO::InitCCDImage();
    SourceImageType = itColor;
    MasterFileName = FileName;
    VBArray<uint8_t> red, grn, blu;
    BusyCursor hourglass;
    KOR::StatusSession status(QStringLiteral("Loading Color Image"), 6, KOR::StatusSession::Button::Hidden);
    KOR::DoEvents();
    status.setProgress(1);
    int16_t w = 0, h = 0;
    const bool read = FileIO::ImportImage(PathOfSelected(FileName), red, grn, blu, w, h);
    status.setProgress(2);
    if (!read) return false;
    r.RedArray = red;
    r.GrnArray = grn;
    r.BluArray = blu;

    // A colour master always gets a window of its own.
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itColor);
    if (slot == 0) return false;
    MasterDoc = slot;
    MasterHandle = DocHandle::ofSlot(slot);
    status.setProgress(3);
    {
        mdiDoc& d = MasterHandle.require();
        d.InitDoc(w, h, 0);
        d.SetCaption(QStringLiteral("[") + QString::number(d.Number) + QStringLiteral("] Master Image"));
        d.CopyToRGBArrays(red, grn, blu);
        status.setProgress(4);
        d.DisplayImage(false, false, false, 0, 0);
    }
    KOR::DoEvents();
    for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) p->redim2(0, w - 1, 0, h - 1);
    fpCopyByteArrayToSingleArray(r.RedImage.ppsa(), red.ppsa());
    fpCopyByteArrayToSingleArray(r.GrnImage.ppsa(), grn.ppsa());
    fpCopyByteArrayToSingleArray(r.BluImage.ppsa(), blu.ppsa());
    if (chkCalibrate->isChecked()) {
        status.setCaption(QStringLiteral("Calibrating Image"));
        Calibration::CalibrateColorImage(r.RedImage, r.GrnImage, r.BluImage);
    }
    // The window may have been closed while events ran: the handle says so.
    mdiDoc& d = MasterHandle.require();
    status.setCaption(QStringLiteral("Converting color image to HSL colorspace"));
    d.Color_CombineRGBImages_to_LumHueSat(r.RedImage, r.GrnImage, r.BluImage, 0, 0, 0, 1, 1, 1);
    status.setProgress(5);
    status.setCaption(QStringLiteral("Displaying Image"));
    d.DisplayImage(true, true, false, 0, 0);
    status.setProgress(6);
    d.AddFITSHistory(QStringLiteral("Original image: ") + MasterFileName);
    DocManagement::SetMenusForImageType(itColor);
    return true;
}

// What every master load ends with once the master is shown.
void mdiMultiProc::masterLoaded() {
    // The window was listed when it was made, before it had its caption.
    DisplayPanel::get().UpdateDocList();
    // Clear too: like the two picks it waited for a master.
    for (QPushButton* b : cmdStar) b->setEnabled(true);
    fraRadius->setEnabled(true);

    // The slaves in selection order; one empty entry more than there are.
    SlaveFiles.clear();
    for (int i = 1; i <= Files; ++i)
        if (SelectedFiles.value(i) != MasterFileName) SlaveFiles << SelectedFiles.value(i);
    while (SlaveFiles.size() < Files) SlaveFiles << QString();

    if (DataLogger::HeadingNeeded(ToolManagement::ttMultiProc)) {
        if (KOR::SaveAlignData == 1) DataLogger::DataLog(QStringLiteral("Deep-Sky Auto-Process\r\n"));
        DataLogger::HeadingWritten(ToolManagement::ttMultiProc, DocManagement::CurrentDoc);
    }
    if (KOR::SaveAlignData == 1) DataLogger::DataLog(QStringLiteral("Master Image: ") + MasterFileName);

    MasterCreated = true;
    lockPreparation();
    for (QRadioButton* o : optAlign) o->setEnabled(true);
    MasterLoaded = true;

    mdiDoc& d = MasterHandle.require();
    d.CurrentGlyph = cgApertureCircle;
    d.PixelRadius = Radius;
    d.TwipRadius = d.Zoom * Radius * float(KOR::TwipsPerPixel);
    ToolManagement::ActiveTool = ToolManagement::ttMultiProc;
    lblStat->clear();  // the master is in: no longer loading
}

// The master is prepared and enhanced now; every slave must be treated
// alike, so the options that prepare and enhance a frame stay as they are
// until a new file list sets them free (resetOptionsForKind). Changing one
// would leave the master as it was loaded while the slaves and the history
// follow the new setting.
void mdiMultiProc::lockPreparation() {
    for (QWidget* c : std::initializer_list<QWidget*>{chkResample, chkSquare, chkCalibrate, chkNoiseFilter, chkPreScale,
                                                      fraParam[prmScaleFactor], fraParam[prmDeviation]})
        c->setEnabled(false);
    for (QRadioButton* o : optScaling) o->setEnabled(false);
    for (QWidget* c : enhancementRows()) c->setEnabled(false);
}

// The rows that set the chosen enhancement's parameters.
std::vector<QWidget*> mdiMultiProc::enhancementRows() const {
    return {fraGamma, fraGammaLog, fraParam[prmEnhance], fraSkew, fraHp, fraLp, fraBrightness};
}

// ---- Background region ----

void mdiMultiProc::drawRegionBox(mdiDoc& d) {
    RectangleIndex = int16_t(KOR::DrawRegionRectangle(d, ToolManagement::ttMultiProc));
    RectangleDoc = MasterHandle;
}

// The box's index on the master, or -1: an index drawn on another window
// (an earlier master, or one since closed) names none of the master's marks,
// and one whose mark has been freed (Clear, a run, an untick) may name a star
// mark drawn since; either is forgotten.
int16_t mdiMultiProc::regionBox() {
    const mdiDoc* drawnOn = RectangleDoc.get();
    const auto stillTheBox = [this, drawnOn] {
        const std::vector<GlyphEntry>& g = drawnOn->Glyphs();
        const size_t i = size_t(RectangleIndex);
        return i < g.size() && g[i].InUse && g[i].Kind == gkRectangle && g[i].Tool == ToolManagement::ttMultiProc;
    };
    if (RectangleIndex >= 0 && (!drawnOn || drawnOn != MasterHandle.get() || !stillTheBox())) {
        RectangleIndex = -1;
        RectangleDoc = DocHandle();
    }
    return RectangleIndex;
}

void mdiMultiProc::DefaultBackgroundRegion() {
    onMaster([this](mdiDoc& d) {
        if (KOR::SetDefaultRegion(d.Xmax, d.Ymax)) drawRegionBox(d);
    });
}

void mdiMultiProc::chkNormalize_Click() {
    if (!MasterLoaded) return;
    if (chkNormalize->isChecked()) {
        DefaultBackgroundRegion();
        return;
    }
    if (regionBox() < 0) return;
    onMaster([this](mdiDoc& d) {
        d.Draw_UndrawOneGlyph(RectangleIndex);
        d.DisplayImage(false, false, false, 0, 0);
        KOR::ROISelected = false;
    });
}

void mdiMultiProc::cmdROI_Click(int Index) {
    if (Index == 1 && !chkNormalize->isChecked()) return;
    onMaster([this](mdiDoc& d) {
        if (regionBox() >= 0) {
            d.Draw_UndrawOneGlyph(RectangleIndex);
            d.DisplayImage(false, false, false, 0, 0);
        }
        if (d.Xmax < 100 || d.Ymax < 100) {
            KOR::SetWholeImageRegion(d.Xmax, d.Ymax);
            return;
        }
        KOR::SetRegionAroundPoint(std::nearbyint(d.XPixelUp), std::nearbyint(d.YPixelUp), d.Xmax, d.Ymax);
        drawRegionBox(d);
    });
}

void mdiMultiProc::cmdRegion_Click() { mdiSelectROI::showForm(); }
