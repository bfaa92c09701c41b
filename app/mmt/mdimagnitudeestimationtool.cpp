#include "mmt/mdimagnitudeestimationtool.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QSignalBlocker>

#include <array>
#include <map>

#include "brightness/toolwindowload.h"
#include "calibration/masterstore.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "mmt/propertyentry.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "shell/numberformat.h"
#include "shell/placement.h"
#include "shell/reporterror.h"
#include "shell/shellstate.h"
#include "shell/stringops.h"

namespace {

using ToolManagement::ttMagnitudeEstimationTool;
const QString kWindow = QStringLiteral("mdiMagnitudeEstimationTool");
const QString kObserverStem = QStringLiteral(" OBSERVER = ");
const QString kInstrumentStem = QStringLiteral(" INSTRUMENTS = ");
const QString kFailed = QStringLiteral("?????");
const QString kDefaults = QStringLiteral("Default Values");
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
const char* const kInstrumentClear[] = {"Not specified", "100.0", "0.33", "1000.0", "5",    "CV B V R I", "Not specified",
                                        "1024",          "1024",  "0.010", "0.010", "1.00", "10",         "1.00"};

QString lines(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) l << QString::fromUtf8(p);
    return l.join(kCRLF);
}

}  // namespace

// ---- Tables ------------------------------------------------------------------

const QStringList& mdiMagnitudeEstimationTool::FilterSubstitutions() {
    static const QStringList codes{"FITS", "U",  "B",  "V",  "R",  "I",  "J",   "H",   "K",   "TG",  "TB",    "TR",   "CV",
                                   "CR",   "SZ", "SU", "SG", "SR", "SI", "STU", "STV", "STB", "STY", "STHBW", "STHBN"};
    return codes;
}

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
        "Observer.MMTO"};
    return kind;
}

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
        "Instrument.MMTI"};
    return kind;
}

// ---- The window ----------------------------------------------------------------

mdiMagnitudeEstimationTool::mdiMagnitudeEstimationTool() {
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
}

void mdiMagnitudeEstimationTool::Open() { ToolManagement::ShowTool(kWindow, [] { showForm(); }); }

void mdiMagnitudeEstimationTool::Form_Load() {
    LoadToolWindow(this, "mdiMagnitudeEstimationTool", "MagnitudeEstimationTool", ttMagnitudeEstimationTool);
    setWindowTitle(QStringLiteral("Magnitude Measurement Tool v") + KOR::VersionNumber());
    InitializeTool();
}

void mdiMagnitudeEstimationTool::Form_Activate() {
    ToolManagement::ToolActivated(ttMagnitudeEstimationTool);
    ToolManagement::MagnitudeEstimationToolLoaded = true;
}

void mdiMagnitudeEstimationTool::Form_Unload() {
    auto& record = ToolManagement::Parameters.MagnitudeEstimationTool;
    record = {OBSERVERfile, INSTRUMENTfile, APERTUREfile, STARDATAfile};
    ToolManagement::SaveSettingToolParameters(ttMagnitudeEstimationTool);
    // The pick image's marks go with the image selection, which keeps the
    // pick image; until then the tool has marked nothing.
    MMTPhotometry.reset();
    MMTAstrometry.reset();
    ToolManagement::ToolUnloaded(kWindow);
}

void mdiMagnitudeEstimationTool::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiMagnitudeEstimationTool::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiMagnitudeEstimationTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiMagnitudeEstimationTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiMagnitudeEstimationTool::InitializeTool() {
    MMTPhotometry = std::make_unique<clsPhotometry>();
    MMTAstrometry = std::make_unique<clsAstrometry>();
    sstBigTab->setCurrentIndex(0);

    txtGuideStarSearchRadius->setText(QStringLiteral("20"));
    txtVCStarSearchRadius->setText(QStringLiteral("10"));

    {
        const QSignalBlocker quiet(cboTZ);
        cboTZ->clear();
        for (const auto& [text, hours] : TimeZones()) cboTZ->addItem(text, hours);
    }
    cboTZ->setCurrentIndex(0);
    TimeZoneHours = 0;

    ToolManagement::GetSettingToolParameters(ttMagnitudeEstimationTool);
    const auto& record = ToolManagement::Parameters.MagnitudeEstimationTool;
    OBSERVERfile = record.OBSERVERfile;
    INSTRUMENTfile = record.INSTRUMENTfile;
    APERTUREfile = record.APERTUREfile;
    STARDATAfile = record.STARDATAfile;

    openPanel(OBSERVERfile, &mdiMagnitudeEstimationTool::ReadObserverFile,
              &mdiMagnitudeEstimationTool::cmdDefaultObserverProperties_Click, fraObserverProperties, kObserverStem);
    openPanel(INSTRUMENTfile, &mdiMagnitudeEstimationTool::ReadInstrumentFile,
              &mdiMagnitudeEstimationTool::cmdDefaultInstrumentProperties_Click, fraInstrumentProperties,
              kInstrumentStem);

    const bool ready = Calibration::CalibrationReady != 0;
    chkCalibrate->setEnabled(ready);
    chkCalibrate->setChecked(ready);
    picRadialProfile->BackColor = PlotBox::RGB(0, 32, 0);
    picRadialProfile->Cls();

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
    cmdSecondReport->setEnabled(false);
    cmdGraphTimeSeries->setEnabled(false);
    AbortRun = ImagesChosen = GuideStarSelected = false;
}

void mdiMagnitudeEstimationTool::openPanel(const QString& remembered, Reader read,
                                           void (mdiMagnitudeEstimationTool::*clear)(), QGroupBox* frame,
                                           const QString& stem) {
    try {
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
    if (!name.isEmpty()) remembered = name;
}

void mdiMagnitudeEstimationTool::RecallPanel(const MMTKeywordFile::Kind& kind, Reader read, QGroupBox* frame,
                                             const QString& stem, const QString& remembered) {
    const QString path = MMTKeywordFile::AskRecall(kind, remembered);
    if (path.isEmpty()) {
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
    if (tab >= 0 && tab < int(std::size(kTabPrompts))) lblPrompt->setText(QString::fromLatin1(kTabPrompts[tab]));
    BringToFront();
}

// ---- Entry boxes -------------------------------------------------------------

void mdiMagnitudeEstimationTool::AttachEntryRule(QLineEdit* box, EntryBox::Check check) {
    new EntryBox(box, EntryAdvisory(box->objectName()), std::move(check));
}

void mdiMagnitudeEstimationTool::attachPropertyRules() {
    using namespace MMTEntry;
    const auto number = [](const char* picture) {
        return [p = QString::fromLatin1(picture)](const QString& t) { return Number(t, p); };
    };
    const auto integer = [](const char* picture) {
        return [p = QString::fromLatin1(picture)](const QString& t) { return Integer(t, p); };
    };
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
    if (i >= 0) TimeZoneHours = cboTZ->itemData(i).toDouble();
}

void mdiMagnitudeEstimationTool::selectTimeZone(const QString& position) {
    const int16_t i = NumberFormat::CInt(position);
    if (i < 0 || i >= cboTZ->count()) throw KorError::standard(380, "cboTZ");
    cboTZ->setCurrentIndex(i);
    cboTZ_Click();
}

// ---- Observer panel -------------------------------------------------------------

QStringList mdiMagnitudeEstimationTool::observerValues() const {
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
    for (std::size_t i = 0; i < std::size(boxes); ++i) boxes[i]->setText(QString::fromUtf8(kObserverClear[i]));
    cboTZ->setCurrentIndex(0);
    cboTZ_Click();
    // The correction in use is the one the box shows.
    ClockCorrection = 0;
    fraObserverProperties->setTitle(kObserverStem + kDefaults);
}

void mdiMagnitudeEstimationTool::ReadObserverFile(const QString& FileName, const QString& FileTitle) {
    using MMTKeywordFile::Opened;
    clsHeaderParser cards;
    switch (MMTKeywordFile::Open(cards, FileName, ObserverKind())) {
        case Opened::Ok: break;
        case Opened::CannotOpen: cmdDefaultObserverProperties_Click(); return;
        default: return;
    }
    QString value;
    const auto read = [&](const char* keyword, QLineEdit* box) {
        if (cards.FindKeyword(QString::fromLatin1(keyword), value)) box->setText(value);
    };
    read("CODE", txtObsCode);
    read("LOCATION", txtObsLocation);
    read("LONGITUD", txtObsLongitude);
    read("LATITUDE", txtObsLatitude);
    if (cards.FindKeyword(QStringLiteral("TIMEZONE"), value)) selectTimeZone(value);
    if (cards.FindKeyword(QStringLiteral("CLOCKCOR"), value)) {
        txtClockCorrection->setText(value);
        // The correction in use is the one the box shows.
        ClockCorrection = StringOps::TextToSingle(value);
    }
    fraObserverProperties->setTitle(kObserverStem + FileTitle);
    OBSERVERfile = FileTitle;
}

void mdiMagnitudeEstimationTool::SendObserverProperties() {
    const double latitude = MMTEntry::AngleDegrees(txtObsLatitude->text(), false);
    const double longitude = MMTEntry::AngleDegrees(txtObsLongitude->text(), true);
    cboTZ_Click();
    MMTPhotometry->ObserverProperties(txtObsCode->text(), longitude, latitude, TimeZoneHours);
}

// ---- Instrument panel -------------------------------------------------------------

namespace {
// The instrument boxes in card order.
template <typename W>
std::array<QLineEdit*, 14> instrumentBoxes(W& w) {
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
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->setText(QString::fromUtf8(kInstrumentClear[i]));
    fraInstrumentProperties->setTitle(kInstrumentStem + kDefaults);
}

void mdiMagnitudeEstimationTool::ReadInstrumentFile(const QString& FileName, const QString& FileTitle) {
    clsHeaderParser cards;
    if (MMTKeywordFile::Open(cards, FileName, InstrumentKind()) != MMTKeywordFile::Opened::Ok) return;
    const auto boxes = instrumentBoxes(*this);
    const auto& kind = InstrumentKind();
    QString value;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (cards.FindKeyword(kind.cards[i].keyword, value)) boxes[i]->setText(value);
    fraInstrumentProperties->setTitle(kInstrumentStem + FileTitle);
    INSTRUMENTfile = FileTitle;
}

void mdiMagnitudeEstimationTool::SendInstrumentProperties() {
    using StringOps::TextToSingle;
    MMTPhotometry->CCDProperties(TextToSingle(txtGain->text()), TextToSingle(txtReadOutNoise->text()),
                                 TextToSingle(txtDarkCurrent->text()), TextToSingle(txtZeroPoint->text()));
    MMTAstrometry->SetImageScale(TextToSingle(txtXPixelSize->text()), TextToSingle(txtYPixelSize->text()),
                                 TextToSingle(txtTelescopeFocalLength->text()));
}
