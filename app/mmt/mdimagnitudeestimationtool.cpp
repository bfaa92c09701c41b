/*
 * Runs the magnitude measurement tool window. Form_Load registers an image-click handler and calls
 * InitializeTool. InitializeTool creates the photometry and astrometry objects, fills the lists
 * and reopens the remembered observer, instrument, aperture and star data files from the data
 * folder. Form_Unload writes the four remembered names back and drops the click handler. The
 * observer and instrument panels share openPanel, SavePanel and RecallPanel, which are driven by
 * Kind tables whose card order must match the order of the boxes. The Stars tab shows one star and
 * one filter of Stars at a time, and each box's entry rule writes an accepted edit straight into
 * Stars.
 */
#include "mmt/mdimagnitudeestimationtool.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include <array>
#include <map>

#include "settings/toolwindowload.h"
#include "fileio/masterstore.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "mmt/propertyentry.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using ToolManagement::ttMagnitudeEstimationTool;
// The same key is given to ShowTool when the window opens and to ToolUnloaded when it closes.
const QString kWindow = QStringLiteral("mdiMagnitudeEstimationTool");
// The stems begin with a space and end in " = ", so a panel title reads like " OBSERVER =
// Observer.MMTO".
const QString kObserverStem = QStringLiteral(" OBSERVER = ");
const QString kInstrumentStem = QStringLiteral(" INSTRUMENTS = ");
// This text stands in the panel title instead of a file name when a save, recall or read fails.
const QString kFailed = QStringLiteral("?????");
const QString kDefaultValues = QStringLiteral("Default Values");
// The prompt labels join their parts with CR LF.
const QString kCRLF = QStringLiteral("\r\n");

// The prompt of each tab, in tab order.
const char* const kTabPrompts[] = {
    "Verify your personal observer information...",
    "Verify your telescope and CCD information...",
    "Select images for photometry, then select a starting image...",
    "Optimize the photometry settings...",
    "Select star data and then select your variable and comp stars...",
    "Choose the output format report that you want...",
    "Select a Guide star and run photometry...",
};

// The Clear values of the observer boxes (code, location, longitude,
// latitude, clock correction) and of the instrument boxes in card order.
const char* const kObserverClear[] = {"My Code", "City, State", "DDD MM SS W", "DD MM SS N", "0.00"};
// There are 14 instrument Clear values, one per entry of instrumentBoxes and per card of
// InstrumentKind. The 5 observer values match the five observer boxes, because the time zone is a
// list and is not among them. The Clear handlers index these arrays by position, so each count and
// order must stay equal to its boxes.
const char* const kInstrumentClear[] = {"Not specified", "100.0", "0.33", "1000.0", "5",    "CV B V R I", "Not specified",
                                        "1024",          "1024",  "0.010", "0.010", "1.00", "10",         "1.00"};

// An empty part gives a blank line. For example, {"A", "", "B"} becomes "A\r\n\r\nB".
QString lines(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) l << QString::fromUtf8(p);
    return l.join(kCRLF);
}

}  // namespace

// ---- Tables ------------------------------------------------------------------

const QStringList& mdiMagnitudeEstimationTool::FilterSubstitutions() {
    // The position in this list is the position of the item in cboFilterInformation. Item 0 is
    // "Use FITS", item 1 is "Use U", and so on.
    static const QStringList codes{"FITS", "U",  "B",  "V",  "R",  "I",  "J",   "H",   "K",   "TG",  "TB",    "TR",   "CV",
                                   "CR",   "SZ", "SU", "SG", "SR", "SI", "STU", "STV", "STB", "STY", "STHBW", "STHBN"};
    return codes;
}

// The number is stored as the item data of cboTZ and is the negated UTC offset: "UTC-5" stores 5
// and "UTC+1" stores -1. The observer file saves the list position, not the hours, so reordering
// or inserting entries changes what existing files select. UTC appears twice, at positions 0 and
// 13.
const std::vector<std::pair<QString, double>>& mdiMagnitudeEstimationTool::TimeZones() {
    static const std::vector<std::pair<QString, double>> zones{
        {"  UTC", 0},
        {"  UTC-1", 1},
        {"  UTC-2", 2},
        {"  UTC-3", 3},
        {"  UTC-4 = AST,EDT", 4},
        {"  UTC-5 = EST,CDT", 5},
        {"  UTC-6 = CST,MDT", 6},
        {"  UTC-7 = MST,PDT", 7},
        {"  UTC-8 = PST,ADT", 8},
        {"  UTC-9 = AST,HDT", 9},
        {"  UTC-10 = HST", 10},
        {"  UTC-11", 11},
        {"  UTC-12", 12},
        {"  UTC = GMT,WET", 0},
        {"  UTC+1 = CET,WEDT", -1},
        {"  UTC+2 = EET,CEST", -2},
        {"  UTC+3 = MST,EEDT", -3},
        {"  UTC+4 = MDT", -4},
        {"  UTC+5", -5},
        {"  UTC+6", -6},
        {"  UTC+7", -7},
        {"  UTC+8 = AWST", -8},
        {"  UTC+9", -9},
        {"  UTC+10 = AEST", -10},
        {"  UTC+11", -11},
        {"  UTC+12", -12},
    };
    return zones;
}

// The lookup is by the box's objectName. For "txtGain" it gives "Press the ENTER key to enter the
// GAIN.", and an unknown name gives an empty string.
QString mdiMagnitudeEstimationTool::EntryAdvisory(const QString& boxName) {
    static const std::map<QString, QString> advisories{
        {"txtObsCode", "your observer code."},
        {"txtObsLocation", "your observer location."},
        {"txtObsLongitude", "your LONGITUDE."},
        {"txtObsLatitude", "your LATITUDE."},
        {"txtClockCorrection", "your clock correction."},
        {"txtTelescope", "your TELESCOPE."},
        {"txtTelescopeAperture", "the TELESCOPE APERTURE."},
        {"txtTelescopeObscuration", "the CENTRAL OBSCURATION."},
        {"txtTelescopeFocalLength", "the TELESCOPE FOCAL LENGTH."},
        {"txtNumberOfFilters", "the NUMBER of FILTERS."},
        {"txtCCDCameraFilters", "the LIST of FILTERS."},
        {"txtCCDCamera", "the CCD CAMERA."},
        {"txtXPixelCount", "the X-Axis PIXEL COUNT."},
        {"txtYPixelCount", "the Y-Axis PIXEL COUNT."},
        {"txtXPixelSize", "the X-Axis PIXEL SIZE."},
        {"txtYPixelSize", "the Y-Axis PIXEL SIZE."},
        {"txtGain", "the GAIN."},
        {"txtReadOutNoise", "the READ-OUT NOISE."},
        {"txtDarkCurrent", "the DARK CURRENT."},
        {"txtStarD", "the APERTURE."},
        {"txtInner", "the INNER ANNULUS."},
        {"txtOuter", "the OUTER ANNULUS."},
        {"txtZeroPoint", "the ZERO POINT."},
        {"txtTargetFunction", "the target function."},
        {"txtTargetID", "the target star ID."},
        {"txtTargetRA", "the target star RA."},
        {"txtTargetDec", "the target star DEC."},
        {"txtCurrentStarFunction", "the star function: C1, C2, C3, etc."},
        {"txtCurrentStarID", "the comp star ID."},
        {"txtCurrentStarRA", "the comp star RA."},
        {"txtCurrentStarDec", "the comp star Dec."},
        {"txtCurrentStarFilter", "the filter name."},
        {"txtCurrentStarMag", "the standard magnitude."},
        {"txtCurrentStarSigma", "the uncertainty in the standard magnitude."},
        {"txtChartDate", "the AAVSO chart code or date."},
        {"txtGuideStarSearchRadius", "the SEARCH RADIUS."},
        {"txtVCStarSearchRadius", "the SEARCH RADIUS."},
        {"txtTolerance", "the MAGNITUDE THRESHOLD."},
        {"txtPause", "the PAUSE."},
    };
    const auto it = advisories.find(boxName);
    return it == advisories.end() ? QString() : QStringLiteral("Press the ENTER key to enter ") + it->second;
}

// The six cards follow the order of observerValues. The "timezone" card holds the cboTZ position
// as text. The two trailing empty strings leave the Recall filter and the wrong-kind text at their
// defaults. The static is built once, on first use.
const MMTKeywordFile::Kind& mdiMagnitudeEstimationTool::ObserverKind() {
    static const MMTKeywordFile::Kind kind{
        "OBSERVER",
        "Observer properties file",
        {{"code", "Observer's name or AAVSO observer code"},
         {"location", "Town or city near observer"},
         {"longitud", "Longitude (West is -ive, East is +ive)"},
         {"latitude", "Latitude (North is +ive, South is -ive)"},
         {"timezone", "Time zone listbox index"},
         {"ClockCor", "Clock correction, true - log, in seconds"}},
        "Save OBSERVER properties file...",
        "Select OBSERVER properties file...",
        "MMT OBSERVER files (*.MMTO)|*.MMTO|All files (*.*)| *.*",
        "Observer.MMTO",
        {},
        {}};
    return kind;
}

// ReadInstrumentFile reads card i into instrumentBoxes entry i, so this order is the box order and
// the order of kInstrumentClear.
const MMTKeywordFile::Kind& mdiMagnitudeEstimationTool::InstrumentKind() {
    static const MMTKeywordFile::Kind kind{
        "INSTRUMENT",
        "Instrument properties file",
        {{"telescop", "Telescope used for observations"},
         {"aperture", "Aperture of telescope in mm"},
         {"obscurat", "Percent central obscuration"},
         {"focallen", "Focal length of telescope"},
         {"numfilte", "Number of filters in filter wheel"},
         {"listfilt", "Space delimited list of filters"},
         {"ccdcamer", "CCD camera mfr and model"},
         {"numxpixs", "X-axis pixel count"},
         {"numypixs", "Y-axis pixel count"},
         {"xpixelsz", "X-axis pixel size in mm"},
         {"ypixelsz", "Y-axis pixel size in mm"},
         {"ccdgain", "CCD gain in electrons/adu"},
         {"ccdronoi", "CCD readout noise in electrons rms"},
         {"ccddkcur", "CCD dark current in electrons/pixel/sec"}},
        "Save INSTRUMENT properties file...",
        "Select INSTRUMENT properties file...",
        "MMT INSTRUMENT files (*.MMTI)|*.MMTI|All files (*.*)| *.*",
        "Instrument.MMTI",
        {},
        {}};
    return kind;
}

// ---- The window ----------------------------------------------------------------

mdiMagnitudeEstimationTool::mdiMagnitudeEstimationTool() {
    // The widgets exist only after setupUi, so it must come before any connect or rule setup.
    setupUi(this);
    connect(sstBigTab, &QTabWidget::currentChanged, this, &mdiMagnitudeEstimationTool::sstBigTab_Click);
    connect(cboTZ, &QComboBox::currentIndexChanged, this, &mdiMagnitudeEstimationTool::cboTZ_Click);
    connect(cmdSaveObserverProperties, &QPushButton::clicked, this,
            &mdiMagnitudeEstimationTool::cmdSaveObserverProperties_Click);
    connect(cmdRecallObserverProperties, &QPushButton::clicked, this,
            &mdiMagnitudeEstimationTool::cmdRecallObserverProperties_Click);
    connect(cmdDefaultObserverProperties, &QPushButton::clicked, this,
            &mdiMagnitudeEstimationTool::cmdDefaultObserverProperties_Click);
    connect(cmdSaveInstrumentProperties, &QPushButton::clicked, this,
            &mdiMagnitudeEstimationTool::cmdSaveInstrumentProperties_Click);
    connect(cmdRecallInstrumentProperties, &QPushButton::clicked, this,
            &mdiMagnitudeEstimationTool::cmdRecallInstrumentProperties_Click);
    connect(cmdDefaultInstrumentProperties, &QPushButton::clicked, this,
            &mdiMagnitudeEstimationTool::cmdDefaultInstrumentProperties_Click);
    attachPropertyRules();
    connectStarControls();
    connectImageControls();
    connectApertureControls();
    connectRunControls();
    connectReportControls();
}

// The window is created through showForm only when the tool management asks for it.
void mdiMagnitudeEstimationTool::Open() { ToolManagement::ShowTool(kWindow, [] { showForm(); }); }

void mdiMagnitudeEstimationTool::Form_Load() {
    // The tallest tab, Execute, needs more than the default size: squeezed,
    // its guiding options overlap and cannot be read.
    resize(size().expandedTo(sizeHint()));
    // The layout is restored only after the resize above, so a saved size can still override the
    // enlarged default.
    LoadToolWindow(this, "mdiMagnitudeEstimationTool", "MagnitudeEstimationTool", ttMagnitudeEstimationTool);
    setWindowTitle(QStringLiteral("Magnitude Measurement Tool v") + KOR::VersionNumber());
    // Clicks on images come here while this tool is the active tool; only
    // the pick image's count.
    ToolManagement::SetMouseEntry(ttMagnitudeEstimationTool, ToolManagement::MouseEvent::Release,
                                  [](const DocHandle& doc, int16_t, int16_t) {
                                      // The handler captures nothing and looks the window up on
                                      // each click. It therefore does nothing once the window is
                                      // not loaded.
                                      mdiMagnitudeEstimationTool* w = ifLoaded();
                                      if (!w) return;
                                      // During a run a click serves only the guide-star wait.
                                      if (w->Running) {
                                          // Only clicks on the run image count. The counter rises
                                          // on each one, so the waiting run can tell a new click
                                          // from the last one and read its position from RunClickX
                                          // and RunClickY.
                                          if (doc.get() && doc.get() == w->RunImage.get()) {
                                              w->RunClickX = doc.get()->XPixelUp;
                                              w->RunClickY = doc.get()->YPixelUp;
                                              ++w->RunImageClicks;
                                          }
                                          return;
                                      }
                                      // When no pick image is alive, a click on any image adds a
                                      // star.
                                      if (w->PickImage.alive() && doc.get() != w->PickImage.get()) {
                                          Ui::get().msgBox(
                                              QStringLiteral("Click on the image you picked on the Images tab."),
                                              Ui::OKOnly, QStringLiteral("Korvane advisory."));
                                          return;
                                      }
                                      w->AddStar();
                                  });
    // The click handler is registered before InitializeTool, so it is in place even if
    // initialization reports errors.
    InitializeTool();
}

void mdiMagnitudeEstimationTool::Form_Activate() {
    ToolManagement::ToolActivated(ttMagnitudeEstimationTool);
    ToolManagement::MagnitudeEstimationToolLoaded = true;
}

void mdiMagnitudeEstimationTool::Form_Unload() {
    auto& record = ToolManagement::Parameters.MagnitudeEstimationTool;
    // The order is observer, instrument, aperture, star data. Each is a bare file name, taken as
    // relative to the data folder when the tool opens again.
    record = {OBSERVERfile, INSTRUMENTfile, APERTUREfile, STARDATAfile};
    ToolManagement::SaveSettingToolParameters(ttMagnitudeEstimationTool);
    // A null entry removes the handler, so later clicks on images no longer reach this window.
    ToolManagement::SetMouseEntry(ttMagnitudeEstimationTool, ToolManagement::MouseEvent::Release, nullptr);
    // The glyphs drawn by this tool on the pick image are erased, and the glyph counter restarts
    // at 0.
    if (mdiDoc* d = pickImage()) {
        d->Draw_ClearMyGlyphs(ttMagnitudeEstimationTool);
        d->CurrentGlyph = 0;
    }
    // Both objects are released here and recreated by InitializeTool the next time the tool loads.
    MMTPhotometry.reset();
    MMTAstrometry.reset();
    ToolManagement::ToolUnloaded(kWindow);
}

void mdiMagnitudeEstimationTool::closeEvent(QCloseEvent* event) {
    // A running photometry run is asked to stop; the window closes after it.
    if (Running) {
        // The run sees AbortRun. closeRequested_ keeps the wish to close until the run has ended.
        AbortRun = true;
        closeRequested_ = true;
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

void mdiMagnitudeEstimationTool::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiMagnitudeEstimationTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiMagnitudeEstimationTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiMagnitudeEstimationTool::InitializeTool() {
    // Fresh objects are made on each load, so no observer or CCD settings carry over from an
    // earlier load.
    MMTPhotometry = std::make_unique<clsPhotometry>();
    MMTAstrometry = std::make_unique<clsAstrometry>();
    sstBigTab->setCurrentIndex(0);
    ImageListMax = 0;
    // Index 0 of the star list is the target, and the pick counter and the count of comp stars
    // chosen start from zero.
    Stars.PickIndex = 0;
    Stars.CompStarsSelected = 0;
    ClearStarList();

    // The default search radii are placed as box text: 20 for the guide star and 10 for the
    // variable and comp stars.
    txtGuideStarSearchRadius->setText(QStringLiteral("20"));
    txtVCStarSearchRadius->setText(QStringLiteral("10"));

    {
        // The blocker keeps cboTZ_Click from running on every clear and addItem. TimeZoneHours is
        // set directly once the list is filled.
        const QSignalBlocker quiet(cboTZ);
        cboTZ->clear();
        for (const auto& [text, hours] : TimeZones()) cboTZ->addItem(text, hours);
    }
    // Item 0 is "  UTC" with 0 hours, so the explicit 0 agrees whether or not the index change
    // emits a signal.
    cboTZ->setCurrentIndex(0);
    TimeZoneHours = 0;

    // GetSettingToolParameters loads the stored record into ToolManagement::Parameters, and the
    // four names are copied from it.
    ToolManagement::GetSettingToolParameters(ttMagnitudeEstimationTool);
    const auto& record = ToolManagement::Parameters.MagnitudeEstimationTool;
    OBSERVERfile = record.OBSERVERfile;
    INSTRUMENTfile = record.INSTRUMENTfile;
    APERTUREfile = record.APERTUREfile;
    STARDATAfile = record.STARDATAfile;

    // Each panel reads its remembered file when it exists in the data folder, and otherwise gets
    // its Clear values.
    openPanel(OBSERVERfile, &mdiMagnitudeEstimationTool::ReadObserverFile,
              &mdiMagnitudeEstimationTool::cmdDefaultObserverProperties_Click, fraObserverProperties, kObserverStem);
    openPanel(INSTRUMENTfile, &mdiMagnitudeEstimationTool::ReadInstrumentFile,
              &mdiMagnitudeEstimationTool::cmdDefaultInstrumentProperties_Click, fraInstrumentProperties,
              kInstrumentStem);
    openPanel(APERTUREfile, &mdiMagnitudeEstimationTool::ReadApertureFile,
              &mdiMagnitudeEstimationTool::cmdDefaultApertureProperties_Click, fraApertureProperties,
              QStringLiteral(" APERTURE = "));

    optFilesOrImages_0->setChecked(true);
    // The handler is called directly, so the image-source panel is set up even when checking the
    // button emits nothing.
    optFilesOrImages_Click(0);

    // The calibration box can be ticked only when calibration is ready, and it starts ticked in
    // that case.
    const bool ready = Calibration::CalibrationReady != 0;
    chkCalibrate->setEnabled(ready);
    chkCalibrate->setChecked(ready);
    // The radial profile plot gets a dark green background and is cleared before any star is
    // measured.
    picRadialProfile->BackColor = PlotBox::RGB(0, 32, 0);
    picRadialProfile->Cls();

    // Star 1 is the first comp star, because index 0 holds the target. Filter 0 is the first
    // filter.
    Stars.CurrentStar = 1;
    Stars.CurrentFilter = 0;
    openStarData();

    cboFilterInformation->clear();
    for (const QString& code : FilterSubstitutions()) cboFilterInformation->addItem(QStringLiteral("Use ") + code);
    cboFilterInformation->setCurrentIndex(0);

    lblVariableStarsSouth->setText(lines({"Variable Stars South (VSS) Format Report", "", "For each image, reports:",
                                          "", "  Vmag, Vsigma", "  Kmag, Ksigma", "  Airmass", "  Filter",
                                          "  Image name", "  Status."}));
    lblRawStarMeasurements->setText(lines({"Raw Star Measurments", "", "For each star in each image, reports:", "",
                                           "  Image number, Julian Day, Exposure, Filter",
                                           "  Star Number, Star Name, Star function",
                                           "  StarX, StarY, ApertureSum, AperturePixels",
                                           "  AnnulusSum, AnnulusPixels, ADUmax, StarADU, SkyADU",
                                           "  Raw Instrumental Mag, Sigma, Airmass, Status."}));
    lblPhotometricDataDump->setText(
        lines({"Photometric Data Dump", "",
               "Returns all of the data collected during a photometry run, classed by observer, image, star, and "
               "measurment properties."}));
    lblAstrometry->setText(lines({"Astrometry Report", "", "For a single target star in each image, reports:", "",
                                  "  Julian Day, Solution focal length, Image position angle", "  Target X, Target Y",
                                  "  Target RA (dec deg), Target Dec (dec deg)", "  RA residual, Dec residual",
                                  "  HH MM SS.ss, +DD MM SS.s", "  Target name"}));

    GuideX = GuideY = GuideMag = 0;
    optGuideMode_2->setChecked(true);
    cmdSkipThisImage->setEnabled(false);
    // Only the checked report button's handler runs, so the panel shown matches the selected
    // format.
    for (int i = 0; i < stkReportPanels->count(); ++i)
        if (reportButton(i)->isChecked()) opbReportFormat_Click(i);
    cmdSecondReport->setEnabled(false);
    cmdGraphTimeSeries->setEnabled(false);
    // These flags restart false, so no run, image choice or guide star carries over from an
    // earlier load.
    AbortRun = ImagesChosen = GuideStarSelected = false;
}

void mdiMagnitudeEstimationTool::openPanel(const QString& remembered, Reader read,
                                           void (mdiMagnitudeEstimationTool::*clear)(), QGroupBox* frame,
                                           const QString& stem) {
    try {
        // The remembered value is a bare name, so the path is always inside the data folder.
        const QString path = KOR::DataPath + '/' + remembered;
        if (FileIO::FileExists(path))
            (this->*read)(path, remembered);
        else
            (this->*clear)();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
        frame->setTitle(stem + kFailed);
    }
}

void mdiMagnitudeEstimationTool::SavePanel(const MMTKeywordFile::Kind& kind, const QStringList& values,
                                           QGroupBox* frame, const QString& stem, QString& remembered) {
    const QString name = MMTKeywordFile::SaveAs(kind, values);
    frame->setTitle(stem + (name.isEmpty() ? kFailed : name));
    // The remembered name changes only on success, so a cancelled save keeps the previous file for
    // the next session.
    if (!name.isEmpty()) remembered = name;
}

void mdiMagnitudeEstimationTool::RecallPanel(const MMTKeywordFile::Kind& kind, Reader read, QGroupBox* frame,
                                             const QString& stem, const QString& remembered) {
    // The remembered name only seeds the dialog. The reader itself records the new name when the
    // read succeeds.
    const QString path = MMTKeywordFile::AskRecall(kind, remembered);
    if (path.isEmpty()) {
        // A cancelled recall leaves the boxes and the remembered name as they were. Only the title
        // changes.
        frame->setTitle(stem + kFailed);
        return;
    }
    try {
        (this->*read)(path, QFileInfo(path).fileName());
    } catch (...) {
        // The boxes read before the error keep their new texts.
        frame->setTitle(stem + kFailed);
    }
}

void mdiMagnitudeEstimationTool::sstBigTab_Click() {
    lblPrompt->clear();
    const int tab = sstBigTab->currentIndex();
    // There are seven prompts. A tab index outside 0..6 leaves the prompt empty.
    if (tab >= 0 && tab < int(std::size(kTabPrompts))) lblPrompt->setText(QString::fromLatin1(kTabPrompts[tab]));
    // Tab 4 is the Stars tab, and returning to it reapplies the state of the edit check box.
    if (tab == 4) chbEditEnabled_Click();
    BringToFront();
}

// ---- Entry boxes -------------------------------------------------------------

EntryBox* mdiMagnitudeEstimationTool::AttachEntryRule(QLineEdit* box, EntryBox::Check check) {
    // The advisory text comes from the box's objectName, so a box whose name is not in
    // EntryAdvisory gets an empty advisory.
    return new EntryBox(box, EntryAdvisory(box->objectName()), std::move(check));
}

void mdiMagnitudeEstimationTool::attachPropertyRules() {
    using namespace MMTEntry;
    // Each factory copies its picture into the returned check, so the C string need not outlive
    // the call.
    const auto number = [](const char* picture) {
        return [p = QString::fromLatin1(picture)](const QString& t) { return Number(t, p); };
    };
    const auto integer = [](const char* picture) {
        return [p = QString::fromLatin1(picture)](const QString& t) { return Integer(t, p); };
    };
    // The prompt label's text is passed in and the text that Angle leaves is written back, so
    // Angle can show its message in the prompt.
    const auto angle = [this](bool longitude) {
        return [this, longitude](const QString& t) {
            QString prompt = lblPrompt->text();
            const Result r = Angle(t, longitude, prompt);
            lblPrompt->setText(prompt);
            return r;
        };
    };
    AttachEntryRule(txtObsCode, UpperText);
    AttachEntryRule(txtObsLocation, PlainText);
    AttachEntryRule(txtObsLongitude, angle(true));
    AttachEntryRule(txtObsLatitude, angle(false));
    // The clock correction is always accepted. The value from TextToSingle becomes the correction
    // in use, and the box shows it with two decimals, so "1.5" becomes "1.50".
    AttachEntryRule(txtClockCorrection, [this](const QString& t) {
        const float v = StringOps::TextToSingle(t);
        ClockCorrection = v;
        return Result{true, NumberFormat::Format(v, QStringLiteral("###0.00"))};
    });
    AttachEntryRule(txtTelescope, UpperText);
    AttachEntryRule(txtTelescopeAperture, number("###0.0"));
    AttachEntryRule(txtTelescopeObscuration, Obscuration);
    AttachEntryRule(txtTelescopeFocalLength, number("####0.0"));
    AttachEntryRule(txtNumberOfFilters, integer("##0"));
    AttachEntryRule(txtCCDCameraFilters, PlainText);
    AttachEntryRule(txtCCDCamera, UpperText);
    AttachEntryRule(txtXPixelCount, integer("####0"));
    AttachEntryRule(txtYPixelCount, integer("####0"));
    AttachEntryRule(txtXPixelSize, PixelSize);
    AttachEntryRule(txtYPixelSize, PixelSize);
    AttachEntryRule(txtGain, number("##0.000"));
    AttachEntryRule(txtReadOutNoise, number("####0.000"));
    AttachEntryRule(txtDarkCurrent, number("##0.000"));
}

void mdiMagnitudeEstimationTool::cboTZ_Click() {
    const int i = cboTZ->currentIndex();
    // The index is -1 only when the list is empty, and then TimeZoneHours keeps its last value.
    if (i >= 0) TimeZoneHours = cboTZ->itemData(i).toDouble();
}

void mdiMagnitudeEstimationTool::selectTimeZone(const QString& position) {
    // The text is the TIMEZONE card, which holds a list position. With 26 entries, "5" selects "
    // UTC-5 = EST,CDT", while "30" or "-1" throws error 380 for the caller's catch.
    const int16_t i = NumberFormat::CInt(position);
    if (i < 0 || i >= cboTZ->count()) throw KorError::standard(380, "cboTZ");
    cboTZ->setCurrentIndex(i);
    // Called directly because setCurrentIndex emits nothing when the index is already i, and
    // TimeZoneHours must still match the list.
    cboTZ_Click();
}

// ---- Observer panel -------------------------------------------------------------

QStringList mdiMagnitudeEstimationTool::observerValues() const {
    // The order is the card order of ObserverKind, and the time zone is saved as its list position
    // in text.
    return {txtObsCode->text(),     txtObsLocation->text(),
            txtObsLongitude->text(), txtObsLatitude->text(),
            QString::number(cboTZ->currentIndex()), txtClockCorrection->text()};
}

void mdiMagnitudeEstimationTool::cmdSaveObserverProperties_Click() {
    SavePanel(ObserverKind(), observerValues(), fraObserverProperties, kObserverStem, OBSERVERfile);
}

void mdiMagnitudeEstimationTool::cmdRecallObserverProperties_Click() {
    RecallPanel(ObserverKind(), &mdiMagnitudeEstimationTool::ReadObserverFile, fraObserverProperties, kObserverStem,
                OBSERVERfile);
}

void mdiMagnitudeEstimationTool::cmdDefaultObserverProperties_Click() {
    QLineEdit* const boxes[] = {txtObsCode, txtObsLocation, txtObsLongitude, txtObsLatitude, txtClockCorrection};
    for (std::size_t i = 0; i < std::size(boxes); ++i)
        boxes[i]->setText(NumberFormat::BoxText(QString::fromUtf8(kObserverClear[i])));
    cboTZ->setCurrentIndex(0);
    cboTZ_Click();
    // The correction in use is the one the box shows.
    ClockCorrection = 0;
    fraObserverProperties->setTitle(kObserverStem + kDefaultValues);
}

void mdiMagnitudeEstimationTool::ReadObserverFile(const QString& FileName, const QString& FileTitle) {
    using MMTKeywordFile::Opened;
    clsHeaderParser cards;
    // Open has already shown its advisory. A file that cannot be opened restores the Clear values,
    // while a non-MMT file or a file of another kind leaves the boxes untouched.
    switch (MMTKeywordFile::Open(cards, FileName, ObserverKind())) {
        case Opened::Ok: break;
        case Opened::CannotOpen: cmdDefaultObserverProperties_Click(); return;
        default: return;
    }
    QString value;
    // A keyword missing from the file leaves its box as it was. For example, a file with no
    // LOCATION card keeps the earlier location text.
    const auto read = [&](const char* keyword, QLineEdit* box) {
        if (cards.FindKeyword(QString::fromLatin1(keyword), value)) box->setText(value);
    };
    read("CODE", txtObsCode);
    read("LOCATION", txtObsLocation);
    read("LONGITUD", txtObsLongitude);
    read("LATITUDE", txtObsLatitude);
    // TIMEZONE is read before CLOCKCOR. If selectTimeZone throws, the clock correction, the title
    // and the remembered name keep their earlier values.
    if (cards.FindKeyword(QStringLiteral("TIMEZONE"), value)) selectTimeZone(value);
    if (cards.FindKeyword(QStringLiteral("CLOCKCOR"), value)) {
        txtClockCorrection->setText(value);
        // The correction in use is the one the box shows.
        ClockCorrection = StringOps::TextToSingle(value);
    }
    fraObserverProperties->setTitle(kObserverStem + FileTitle);
    // The name is remembered only after every card has been read without error.
    OBSERVERfile = FileTitle;
}

void mdiMagnitudeEstimationTool::SendObserverProperties() {
    // Both angles are taken from the box texts at send time, so edits not yet entered with ENTER
    // are sent too.
    const double latitude = MMTEntry::AngleDegrees(txtObsLatitude->text(), false);
    const double longitude = MMTEntry::AngleDegrees(txtObsLongitude->text(), true);
    // TimeZoneHours is refreshed from the list before sending.
    cboTZ_Click();
    MMTPhotometry->ObserverProperties(txtObsCode->text(), longitude, latitude, TimeZoneHours);
}

// ---- Instrument panel -------------------------------------------------------------

namespace {
// The instrument boxes in card order.
template <typename W>
std::array<QLineEdit*, 14> instrumentBoxes(W& w) {
    // The order is the card order of InstrumentKind and the order of kInstrumentClear. Reordering
    // one without the others mixes up the boxes.
    return {w.txtTelescope,   w.txtTelescopeAperture, w.txtTelescopeObscuration, w.txtTelescopeFocalLength,
            w.txtNumberOfFilters, w.txtCCDCameraFilters, w.txtCCDCamera,           w.txtXPixelCount,
            w.txtYPixelCount, w.txtXPixelSize,        w.txtYPixelSize,           w.txtGain,
            w.txtReadOutNoise, w.txtDarkCurrent};
}
}  // namespace

QStringList mdiMagnitudeEstimationTool::instrumentValues() const {
    QStringList values;
    for (const QLineEdit* box : instrumentBoxes(*this)) values << box->text();
    return values;
}

void mdiMagnitudeEstimationTool::cmdSaveInstrumentProperties_Click() {
    SavePanel(InstrumentKind(), instrumentValues(), fraInstrumentProperties, kInstrumentStem, INSTRUMENTfile);
}

void mdiMagnitudeEstimationTool::cmdRecallInstrumentProperties_Click() {
    RecallPanel(InstrumentKind(), &mdiMagnitudeEstimationTool::ReadInstrumentFile, fraInstrumentProperties,
                kInstrumentStem, INSTRUMENTfile);
}

void mdiMagnitudeEstimationTool::cmdDefaultInstrumentProperties_Click() {
    const auto boxes = instrumentBoxes(*this);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(NumberFormat::BoxText(QString::fromUtf8(kInstrumentClear[i])));
    fraInstrumentProperties->setTitle(kInstrumentStem + kDefaultValues);
}

void mdiMagnitudeEstimationTool::ReadInstrumentFile(const QString& FileName, const QString& FileTitle) {
    clsHeaderParser cards;
    // Any result other than Ok leaves the boxes unchanged, including a file that cannot be opened.
    if (MMTKeywordFile::Open(cards, FileName, InstrumentKind()) != MMTKeywordFile::Opened::Ok) return;
    const auto boxes = instrumentBoxes(*this);
    const auto& kind = InstrumentKind();
    QString value;
    // Box i is looked up with the keyword of card i, so the two orders must stay equal.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (cards.FindKeyword(kind.cards[i].keyword, value)) boxes[i]->setText(value);
    fraInstrumentProperties->setTitle(kInstrumentStem + FileTitle);
    INSTRUMENTfile = FileTitle;
}

void mdiMagnitudeEstimationTool::SendInstrumentProperties() {
    using StringOps::TextToSingle;
    // The zero point is taken from txtZeroPoint, not from an instrument box.
    MMTPhotometry->CCDProperties(TextToSingle(txtGain->text()), TextToSingle(txtReadOutNoise->text()),
                                 TextToSingle(txtDarkCurrent->text()), TextToSingle(txtZeroPoint->text()));
    MMTAstrometry->SetImageScale(TextToSingle(txtXPixelSize->text()), TextToSingle(txtYPixelSize->text()),
                                 TextToSingle(txtTelescopeFocalLength->text()));
}

// ---- Stars tab -------------------------------------------------------------------

namespace {
const QString kStarStem = QStringLiteral("STAR DATA = ");
const QString kStarReadError = QStringLiteral(" STAR Data = ERROR");
const QString kSureTitle = QStringLiteral("Are you sure you want to...?");
const QString kStarAdvisory = QStringLiteral("Korvane advisory.");

// A whole number answered in an input box within 1..max; 0 otherwise.
int wholeAnswer(const Ui::InputResult& answer, int max) {
    // A cancelled input gives 0, and callers treat 0 as stop. For example, "7" with a limit of 999
    // gives 7, while "0", "abc" or "1000" give 0.
    if (!answer.ok) return 0;
    bool ok = false;
    const int n = answer.text.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= max ? n : 0;
}

// The file of that name in the folder, found without regard to case when
// the exact name is not there; the exact path when none matches.
QString inFolderAnyCase(const QString& folder, const QString& name) {
    const QString exact = folder + '/' + name;
    // An empty name returns the folder path followed by "/" without scanning the folder.
    if (name.isEmpty() || QFileInfo::exists(exact)) return exact;
    // The entries are scanned in name order and the first case-insensitive match wins. For
    // example, "stars.STAR" finds "Stars.star".
    for (const QString& entry : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + '/' + entry;
    return exact;
}
}  // namespace

void mdiMagnitudeEstimationTool::connectStarControls() {
    using W = mdiMagnitudeEstimationTool;
    connect(chbEditEnabled, &QCheckBox::clicked, this, &W::chbEditEnabled_Click);
    connect(chbDecimalCoordinates, &QCheckBox::clicked, this, &W::chbDecimalCoordinates_Click);
    connect(updCurrentStar, &UpDown::DownClick, this, &W::updCurrentStar_DownClick);
    connect(updCurrentStar, &UpDown::UpClick, this, &W::updCurrentStar_UpClick);
    connect(updCurrentFilter, &UpDown::DownClick, this, &W::updCurrentFilter_DownClick);
    connect(updCurrentFilter, &UpDown::UpClick, this, &W::updCurrentFilter_UpClick);
    connect(cmdAddAStar, &QPushButton::clicked, this, &W::cmdAddAStar_Click);
    connect(cmdDeleteAStar, &QPushButton::clicked, this, &W::cmdDeleteAStar_Click);
    connect(cmdSortStars, &QPushButton::clicked, this, &W::cmdSortStars_Click);
    connect(cmdAllNewData, &QPushButton::clicked, this, &W::cmdAllNewData_Click);
    connect(cmdDataDump, &QPushButton::clicked, this, &W::cmdDataDump_Click);
    connect(cmdSaveStarData, &QPushButton::clicked, this, &W::cmdSaveStarData_Click);
    connect(cmdRecallStarData, &QPushButton::clicked, this, &W::cmdRecallStarData_Click);
    // The rules are attached before editing is disabled. They then hold once the boxes are
    // enabled.
    attachStarRules();
    // Read-only until "Enable Star Editing" is ticked.
    EnableStarEditing(false);
}

void mdiMagnitudeEstimationTool::ClearStarList() { Stars.ClearStarList(); }

void mdiMagnitudeEstimationTool::DefaultStarData() {
    Stars.DefaultStarData();
    fraStarProperties->setTitle(kStarStem + kFailed);
    txtChartDate->setText(Stars.ChartDesignation);
    ShowCurrentStar(1, 0);
}

void mdiMagnitudeEstimationTool::openStarData() {
    const QString path = inFolderAnyCase(KOR::DataPath, STARDATAfile);
    try {
        if (!FileIO::FileExists(path)) {
            DefaultStarData();
            return;
        }
        // A file that cannot be opened gets default data. A non-MMT file or one of another kind
        // keeps the current list, which ShowCurrentStar then shows again.
        if (ReadStarDataFile(path, STARDATAfile) == MMTKeywordFile::Opened::CannotOpen) DefaultStarData();
        ShowCurrentStar(Stars.CurrentStar, Stars.CurrentFilter);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
        DefaultStarData();
        fraStarProperties->setTitle(kStarReadError);
    }
}

MMTKeywordFile::Opened mdiMagnitudeEstimationTool::ReadStarDataFile(const QString& FileName,
                                                                    const QString& FileTitle) {
    const MMTKeywordFile::Opened opened = Stars.ReadStarFile(FileName);
    // On failure the title, the prompt and the remembered name stay as they were.
    if (opened != MMTKeywordFile::Opened::Ok) return opened;
    lblPrompt->setText(QStringLiteral("Select the variable star..."));
    fraStarProperties->setTitle(kStarStem + FileTitle);
    STARDATAfile = FileTitle;
    txtChartDate->setText(Stars.ChartDesignation);
    ShowCurrentStar(1, 0);
    return opened;
}

void mdiMagnitudeEstimationTool::ReadOldStarDataFile(const QString& FileName) {
    Stars.ReadOldStarFile(FileName);
    // An old-format read does not change STARDATAfile, so the remembered name stays the last .STAR
    // file.
    fraStarProperties->setTitle(kStarStem + QStringLiteral("Old format VSD file..."));
    txtChartDate->setText(Stars.ChartDesignation);
    ShowCurrentStar(1, 0);
}

void mdiMagnitudeEstimationTool::ShowCurrentStar(int StarIndex, int FilterIndex) {
    Stars.RefreshCounts();
    const int n = Stars.NumberOfCompStars;
    const int fmax = Stars.FilterMax;
    // The star index is clamped to 1..n and the filter index to 0..FilterMax. With 6 comp stars, 7
    // becomes 6 and 0 becomes 1. When n is 0 the result is still 1.
    const int s = std::max(std::min(StarIndex, n), 1);
    const int f = std::max(std::min(FilterIndex, fmax), 0);
    Stars.CurrentStar = s;
    Stars.CurrentFilter = f;
    const bool decimal = chbDecimalCoordinates->isChecked();

    // Index 0 of StarList always holds the target.
    const MMTStar& target = Stars.StarList[0];
    txtTargetFunction->setText(target.StarFunction);
    txtTargetID->setText(target.StarName);
    txtTargetRA->setText(MMTStarData::RAText(target.StarRA, decimal));
    txtTargetDec->setText(MMTStarData::DecText(target.StarDEC, decimal, true));
    // Only the first letter chooses the title. An empty function gives a null character and falls
    // through to "Target code = ".
    const QChar kind = target.StarFunction.isEmpty() ? QChar() : target.StarFunction[0];
    if (kind == 'V')
        fraTargetName->setTitle(QStringLiteral("Target = Variable star"));
    else if (kind == 'F')
        fraTargetName->setTitle(QStringLiteral("Target = Standard field"));
    else if (kind == 'O')
        fraTargetName->setTitle(QStringLiteral("Target = Object field"));
    else
        fraTargetName->setTitle(QStringLiteral("Target code = ") + target.StarFunction);

    const MMTStar& star = Stars.StarList[std::size_t(s)];
    txtCurrentStarFunction->setText(star.StarFunction);
    txtCurrentStarID->setText(star.StarName);
    txtCurrentStarRA->setText(MMTStarData::RAText(star.StarRA, decimal));
    txtCurrentStarDec->setText(MMTStarData::DecText(star.StarDEC, decimal, false));
    const StdMagEntry& cell = Stars.StdMagTable[std::size_t(s)][std::size_t(f)];
    // NotGiven is shown as an empty box rather than as its number.
    const auto magnitude = [](float v) {
        return v == float(MMTStarData::NotGiven) ? QString() : NumberFormat::Format(v, QStringLiteral("##0.000"));
    };
    txtCurrentStarFilter->setText(cell.FilterName);
    txtCurrentStarMag->setText(magnitude(cell.StdMag));
    txtCurrentStarSigma->setText(magnitude(cell.StdSigma));
    fraCurrentStar->setTitle(QStringLiteral("Star %1 of %2").arg(s).arg(n));
    // Both labels count from 1, so filter index f is shown as f + 1 of FilterMax + 1.
    lblFilterNumber->setText(QStringLiteral("Filter %1 of %2").arg(f + 1).arg(fmax + 1));
}

void mdiMagnitudeEstimationTool::EnableStarEditing(bool Enabled) {
    QWidget* const controls[] = {txtTargetFunction,      txtTargetID,          txtTargetRA,       txtTargetDec,
                                 txtCurrentStarFunction, txtCurrentStarID,     txtCurrentStarRA,  txtCurrentStarDec,
                                 txtCurrentStarFilter,   txtCurrentStarMag,    txtCurrentStarSigma, txtChartDate,
                                 cmdAddAStar,            cmdDeleteAStar,       cmdSortStars,      cmdAllNewData};
    // The chart box and the four list buttons are switched together with the star boxes.
    for (QWidget* c : controls) c->setEnabled(Enabled);
}

void mdiMagnitudeEstimationTool::chbEditEnabled_Click() { EnableStarEditing(chbEditEnabled->isChecked()); }
void mdiMagnitudeEstimationTool::chbDecimalCoordinates_Click() {
    ShowCurrentStar(Stars.CurrentStar, Stars.CurrentFilter);
}
void mdiMagnitudeEstimationTool::updCurrentStar_DownClick() {
    // The down arrow moves to the next star. ShowCurrentStar clamps the index, so stepping past
    // the last star stays on it.
    ShowCurrentStar(Stars.CurrentStar + 1, Stars.CurrentFilter);
}
void mdiMagnitudeEstimationTool::updCurrentStar_UpClick() {
    // The up arrow moves to the previous star, and the clamp stops it at star 1.
    ShowCurrentStar(Stars.CurrentStar - 1, Stars.CurrentFilter);
}
void mdiMagnitudeEstimationTool::updCurrentFilter_DownClick() {
    // The filter arrows follow the star arrows: down moves to the next filter index, and the clamp
    // stops at FilterMax.
    ShowCurrentStar(Stars.CurrentStar, Stars.CurrentFilter + 1);
}
void mdiMagnitudeEstimationTool::updCurrentFilter_UpClick() {
    ShowCurrentStar(Stars.CurrentStar, Stars.CurrentFilter - 1);
}

void mdiMagnitudeEstimationTool::cmdAddAStar_Click() {
    if (!Stars.AddStar()) {
        Ui::get().msgBox(QStringLiteral("The star list holds at most 999 stars."), Ui::OKOnly, kStarAdvisory);
        return;
    }
    // The new star is the last one, so its index equals the count after the add.
    ShowCurrentStar(Stars.NumberOfCompStars, 0);
}

void mdiMagnitudeEstimationTool::cmdDeleteAStar_Click() {
    // The list always keeps at least one comparison star.
    if (Stars.NumberOfCompStars <= 1) {
        Ui::get().msgBox(QStringLiteral("The star list must keep one comparison star."), Ui::OKOnly, kStarAdvisory);
        return;
    }
    const MMTStar& star = Stars.StarList[std::size_t(Stars.CurrentStar)];
    const QString question =
        QStringLiteral("Delete the current star: ") + star.StarFunction + '=' + star.StarName + QStringLiteral(" ?");
    // The star is deleted only on OK, but the display returns to star 1 either way.
    if (Ui::get().msgBox(question, Ui::OKCancel, kSureTitle) == Ui::OK) Stars.DeleteStar(Stars.CurrentStar);
    ShowCurrentStar(1, Stars.CurrentFilter);
}

void mdiMagnitudeEstimationTool::cmdSortStars_Click() {
    Stars.SortStars();
    ShowCurrentStar(1, 0);
}

void mdiMagnitudeEstimationTool::cmdAllNewData_Click() {
    const QString title = QStringLiteral("Create New Set of Star Data");
    // The defaults are 6 comp stars and 4 filters, and each answer must lie within the Stars
    // maximums.
    const int stars =
        wholeAnswer(Ui::get().input({QStringLiteral("Number of COMP STARS"), title, QStringLiteral("6")}),
                    MMTStarData::MaxStars);
    if (stars == 0) return;
    const int filters = wholeAnswer(Ui::get().input({QStringLiteral("Number of FILTERS"), title, QStringLiteral("4")}),
                                    MMTStarData::MaxFilters);
    if (filters == 0) return;
    // The confirmation comes after both counts, so cancelling at any step leaves the current data
    // untouched.
    if (Ui::get().msgBox(QStringLiteral("Wipe ALL current star data prior to entering all new data?"), Ui::OKCancel,
                         kSureTitle) != Ui::OK)
        return;
    Stars.CreateNew(stars, filters);
    fraStarProperties->setTitle(kStarStem + kFailed);
    ShowCurrentStar(1, 0);
}

void mdiMagnitudeEstimationTool::cmdDataDump_Click() {
    Stars.RefreshCounts();
    DataLogger::DataLog(Stars.DataDump(fraStarProperties->title()));
}

void mdiMagnitudeEstimationTool::cmdSaveStarData_Click() {
    Stars.RefreshCounts();
    QStringList values;
    // The kind and its values are built from the current counts, which is why RefreshCounts comes
    // first.
    const MMTKeywordFile::Kind kind = Stars.FileCards(values);
    SavePanel(kind, values, fraStarProperties, kStarStem, STARDATAfile);
}

void mdiMagnitudeEstimationTool::cmdRecallStarData_Click() {
    const QString path = MMTKeywordFile::AskRecall(MMTStarData::FileKind(), STARDATAfile);
    if (path.isEmpty()) {
        fraStarProperties->setTitle(kStarReadError);
        return;
    }
    const QString title = QFileInfo(path).fileName();
    // The suffix is upper-cased, so ".star" and ".STAR" both read as the current format, and
    // ".vsd" reads as the old one.
    const QString suffix = StringOps::ExtensionFromPath(title).toUpper();
    try {
        if (suffix == QLatin1String("STAR"))
            ReadStarDataFile(path, title);
        else if (suffix == QLatin1String("VSD"))
            ReadOldStarDataFile(path);
        else
            Ui::get().msgBox(QStringLiteral("RecallStarData error."), Ui::OKOnly,
                             QStringLiteral("Korvane debugging message"));
    } catch (...) {
        // The list stays as it was before the read.
        fraStarProperties->setTitle(kStarReadError);
    }
}

// ---- Star boxes -----------------------------------------------------------------

void mdiMagnitudeEstimationTool::attachStarRules() {
    using MMTEntry::Result;
    // The star is chosen when the edit is entered, so an edit goes to whichever star is shown at
    // that moment.
    const auto entry = [this](bool target) -> MMTStar& {
        return Stars.StarList[target ? 0 : std::size_t(Stars.CurrentStar)];
    };
    const auto function = [this, entry](bool target) {
        return [this, entry, target](const QString& t) {
            // The first letter decides. The target allows V, F and A, and a comp allows C, S, F
            // and A. For example, " c2" is stored as "C2", while "x" or an empty entry is refused.
            const QString code = t.trimmed().toUpper();
            const QString allowed = target ? QStringLiteral("VFA") : QStringLiteral("CSFA");
            if (code.isEmpty() || !allowed.contains(code[0])) {
                Ui::get().msgBox(target ? QStringLiteral("Target function must begin with V=variable, F=field, or "
                                                         "A=astrometric.")
                                        : QStringLiteral("Star function must begin with C=comp, S=standard, F=field, "
                                                         "or A=astrometric."),
                                 Ui::OKOnly, QStringLiteral("Korvane advisory"));
                // A refused entry leaves the star unchanged.
                return Result{false, {}};
            }
            entry(target).StarFunction = code;
            return Result{true, code};
        };
    };
    const auto identifier = [entry](bool target) {
        return [entry, target](const QString& t) {
            // The name is stored trimmed and upper-cased, and the box shows the stored form.
            entry(target).StarName = t.trimmed().toUpper();
            return Result{true, entry(target).StarName};
        };
    };
    const auto coordinate = [this, entry](bool target, bool ra) {
        return [this, entry, target, ra](const QString& t) {
            QString prompt = lblPrompt->text();
            // The prompt label's text is passed in and written back, so the conversion can report
            // in the prompt.
            const double v = MMTStarData::CoordinateFromEntry(t, ra, prompt);
            lblPrompt->setText(prompt);
            const bool decimal = chbDecimalCoordinates->isChecked();
            MMTStar& star = entry(target);
            if (ra) {
                star.StarRA = v;
                return Result{true, MMTStarData::RAText(v, decimal)};
            }
            star.StarDEC = v;
            // The target's box shows a declination not given as the number.
            if (target && v == MMTStarData::NotGiven) return Result{true, NumberFormat::General(v)};
            // The third argument tells DecText whether it is writing the target's box.
            return Result{true, MMTStarData::DecText(v, decimal, target)};
        };
    };
    const auto magnitude = [this](bool sigma) {
        return [this, sigma](const QString& t) {
            double d = 0;
            // LocaleToDouble only validates the text. The stored value comes from TextToSingle.
            if (NumberFormat::LocaleToDouble(t, d) != NumberFormat::Conversion::Ok) return Result{false, {}};
            const float v = StringOps::TextToSingle(t);
            StdMagEntry& cell = Stars.StdMagTable[std::size_t(Stars.CurrentStar)][std::size_t(Stars.CurrentFilter)];
            (sigma ? cell.StdSigma : cell.StdMag) = v;
            return Result{true, NumberFormat::Format(v, QStringLiteral("##0.000"))};
        };
    };
    AttachEntryRule(txtTargetFunction, function(true));
    AttachEntryRule(txtCurrentStarFunction, function(false));
    AttachEntryRule(txtTargetID, identifier(true));
    AttachEntryRule(txtCurrentStarID, identifier(false));
    AttachEntryRule(txtTargetRA, coordinate(true, true));
    AttachEntryRule(txtCurrentStarRA, coordinate(false, true));
    AttachEntryRule(txtTargetDec, coordinate(true, false));
    AttachEntryRule(txtCurrentStarDec, coordinate(false, false));
    AttachEntryRule(txtCurrentStarFilter, [this](const QString& t) {
        Stars.SetFilterName(Stars.CurrentFilter, t.trimmed());
        // The name is stored trimmed, but the box keeps the text as typed.
        return Result{true, t};
    });
    AttachEntryRule(txtCurrentStarMag, magnitude(false));
    AttachEntryRule(txtCurrentStarSigma, magnitude(true));
    AttachEntryRule(txtChartDate, [this](const QString& t) {
        // The chart designation is stored upper-cased, and the box shows the stored form.
        Stars.ChartDesignation = t.trimmed().toUpper();
        return Result{true, Stars.ChartDesignation};
    });
}
