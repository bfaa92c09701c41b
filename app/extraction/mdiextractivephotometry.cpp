/*
 * The extractive photometry window reads aperture radii, instrument constants and star limits from
 * its boxes. A press and release on an image measures either a star's sigma or a sky level.
 * Extract finds stars over the whole current image, measures them, marks them and sends a report
 * to the data log or to a text file. Form_Load registers GetImageCharacteristics as the click
 * handler and sets circle drags, then restores the saved column separator, which Form_Unload
 * stores again. cmdExtract_Click copies every box into members and checks the image before extract
 * runs the steps finder, sort by peak, close-star removal, measurement, sort by magnitude and
 * report. Those steps recheck that the image is still open after each stage that can pause.
 */
#include "extraction/mdiextractivephotometry.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <vector>

#include "astrometry/platesolution.h"
#include "document/docmanagement.h"
#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "extraction/extractivereport.h"
#include "extraction/skysample.h"
#include "fileio/filehelpers.h"
#include "document/documentfilepath.h"
#include "fileio/savefitsas.h"
#include "photometry/constantboxes.h"
#include "photometry/radiigroup.h"
#include "photometry/startoolload.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "settings/typedreaders.h"
#include "base/arrayops.h"
#include "settings/datalogger.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace {

using ToolManagement::ttExtractivePhotometry;
using StarDataExtractor::CandidateList;
constexpr int32_t kGreen = 65280, kBlue = 16711680, kYellow = 65535;
const QString kExtractiveWindow = QStringLiteral("mdiExtractivePhotometry");
const QString kSection = QStringLiteral("PhotometryConstants");
const QString kExtractiveWarning = QStringLiteral("KOR for Windows Warning");
const QString kAdvisory = QStringLiteral("Korvane Advisory");

// The sensitivity entries and their item data (the threshold factor x 100).
const std::pair<const char*, int> kSensitivity[] = {{"Ultra-Low", 800}, {"Very Low", 400}, {"Low", 200},
                                                    {"Normal", 120},    {"High", 90},      {"Very High", 45},
                                                    {"Ultra-High", 20}};
// Index of "Normal" in kSensitivity; its item data 120 gives a threshold factor of 1.2.
constexpr int kNormal = 3;

// The checks of the star, sky and limit boxes: an empty text replaced, then
// an upper and a lower limit each replacing the text.
struct ExtractiveBoxRule {
    // NumericBox_LostFocus fills these fields by position ({empty, hasLow, low, lowText, hasHigh,
    // high, highText}), so reordering them changes every rule. This one is the text that replaces
    // an empty box.
    const char* empty = nullptr;
    bool hasLow = false;
    float low = 0;
    const char* lowText = nullptr;
    bool hasHigh = false;
    float high = 0;
    const char* highText = nullptr;
    bool plainText = false;  // the box then shows the plain number text of the value
};


}  // namespace

mdiExtractivePhotometry::mdiExtractivePhotometry() {
    setupUi(this);
    // The radius boxes and their up-down controls are handled as one group; the five constant
    // boxes are each bound to the member that ConstantBoxes keeps for them.
    radii_ = new RadiiGroup(this, txtStarD, updStarD, txtInner, updInner, txtOuter, updOuter);
    constants_ = new ConstantBoxes(this, {{txtDarkCurrent, &DarkCurrent},
                                          {txtGain, &Gain},
                                          {txtIntegrationTime, &IntegrationTime},
                                          {txtReadOutNoise, &ReadoutNoise},
                                          {txtZconstant, &Zconstant}});
    // The item data is the threshold factor x 100, which cmdExtract_Click divides back down.
    for (const auto& [text, data] : kSensitivity) cboThresh->addItem(QString::fromLatin1(text), data);
    // This window offers only separators 0 to 2; the buttons are found by the names "opbColSep_0"
    // to "opbColSep_2".
    for (int i = 0; i < 3; ++i)
        connect(option("opbColSep", i), &QRadioButton::clicked, this, [this, i] { opbColSep_Click(i); });
    // Each of these limit and sky boxes is checked both when it loses focus (through eventFilter)
    // and when Return is pressed.
    for (QLineEdit* box : {txtStarSigma, txtSkyBackground, txtSkyNoise, txtMinimumStarADUs, txtMaximumStarMag,
                           txtMaximumSigmaMag, txtMinimumStarDistance}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this, box] { NumericBox_LostFocus(box); });
    }
    connect(cmdClose, &QPushButton::clicked, this, &mdiExtractivePhotometry::cmdClose_Click);
    connect(cmdExtract, &QPushButton::clicked, this, &mdiExtractivePhotometry::cmdExtract_Click);
    connect(cmdDefaults, &QPushButton::clicked, this, &mdiExtractivePhotometry::cmdDefaults_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiExtractivePhotometry::cmdSave_Click);
    connect(cmdRecall, &QPushButton::clicked, this, &mdiExtractivePhotometry::cmdRecall_Click);
}

void mdiExtractivePhotometry::Form_Load() {
    // GetImageCharacteristics becomes the handler for a press and release on an image.
    LoadStarTool(this, "mdiExtractivePhotometry", "ExtractivePhotometry", ttExtractivePhotometry,
                 &mdiExtractivePhotometry::GetImageCharacteristics, true);
    // The circle of a click's drag on every image that becomes current, and
    // on the current one now, so that the first click is recorded.
    ToolManagement::SetMouseMode(ttExtractivePhotometry, [] { return int32_t(cgCircle); });
    takeMouseMode();
    // The options come after the recalled parameters, which leave them alone.
    InitOptions();
}

// Activating the window makes the extractive tool the active one again and puts the circle glyph
// back on the current image.
void mdiExtractivePhotometry::Form_Activate() {
    ToolManagement::ToolActivated(ttExtractivePhotometry);
    takeMouseMode();
}

void mdiExtractivePhotometry::takeMouseMode() {
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) d->CurrentGlyph = cgCircle;
}

void mdiExtractivePhotometry::Form_Unload() {
    // The separator is read from the buttons before the window is torn down.
    SaveOptions();
    ToolManagement::SetMouseMode(ttExtractivePhotometry, nullptr);
    UnloadStarTool("mdiExtractivePhotometry", ttExtractivePhotometry);
    // A failure while clearing marks is swallowed so that unloading still finishes.
    try {
        if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc))
            d->Draw_ClearMyGlyphs(ttExtractivePhotometry);
    } catch (const std::exception&) {
    }
}

void mdiExtractivePhotometry::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiExtractivePhotometry::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiExtractivePhotometry::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiExtractivePhotometry::Open() { ToolManagement::ShowTool(kExtractiveWindow, [] { showForm(); }); }

QRadioButton* mdiExtractivePhotometry::option(const char* name, int index) const {
    // For example, option("opbColSep", 2) finds the child named "opbColSep_2"; findChild returns
    // null when no such child exists.
    return findChild<QRadioButton*>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
}

// This resets the options and star limits only. The radii and constants are reset by
// cmdDefaults_Click, which calls this first.
void mdiExtractivePhotometry::Initform() {
    option("opbColSep", 0)->setChecked(true);
    opbColSep_Click(0);
    cboThresh->setCurrentIndex(kNormal);
    option("opbOutputData", 0)->setChecked(true);
    option("opbOutputReport", 0)->setChecked(true);
    radii_->SetRanges();
    MinimumStarDistance = 6;
    StarSigma = 2;
    MinimumStarADUs = 1;
    MaximumStarMag = 25;
    MaximumSigmaMag = 1;
    showLimits();
}

void mdiExtractivePhotometry::showLimits() {
    using StringOps::SingleToText;
    txtStarSigma->setText(SingleToText(StarSigma));
    txtMinimumStarADUs->setText(SingleToText(MinimumStarADUs));
    txtMaximumStarMag->setText(SingleToText(MaximumStarMag));
    txtMaximumSigmaMag->setText(SingleToText(MaximumSigmaMag));
    txtMinimumStarDistance->setText(SingleToText(MinimumStarDistance));
}

void mdiExtractivePhotometry::InitOptions() {
    option("opbColSep", 0)->setChecked(true);
    opbColSep_Click(0);
    cboThresh->setCurrentIndex(kNormal);
    option("opbOutputData", 0)->setChecked(true);
    option("opbOutputReport", 0)->setChecked(true);
    // The stored index is read with a range of 0 to 2 and a default of 0; the defaults set just
    // above stay in effect for the buttons it does not touch.
    SeparatorIndex = ToolManagement::GetSettingInteger(kSection, QStringLiteral("ColSepOption"), 0, 2, 0);
    // Another tool may have stored an index this window does not offer.
    if (SeparatorIndex < 0 || SeparatorIndex > 2) SeparatorIndex = 0;
    option("opbColSep", SeparatorIndex)->setChecked(true);
    opbColSep_Click(SeparatorIndex);
}

void mdiExtractivePhotometry::SaveOptions() {
    // If no separator button is checked, the previous SeparatorIndex is saved unchanged.
    for (int i = 0; i < 3; ++i)
        if (option("opbColSep", i)->isChecked()) SeparatorIndex = int16_t(i);
    // A failed save is ignored so that closing is never blocked.
    try {
        Settings::SaveSetting(kSection, QStringLiteral("ColSepOption"), QString::number(SeparatorIndex));
    } catch (const std::exception&) {
    }
}

// Any other index leaves ColumnSeparator as it was.
void mdiExtractivePhotometry::opbColSep_Click(int index) {
    if (index == 0) ColumnSeparator = QStringLiteral(" ");
    if (index == 1) ColumnSeparator = QStringLiteral(",");
    if (index == 2) ColumnSeparator = QStringLiteral("\t");
}

void mdiExtractivePhotometry::cmdClose_Click() { unload(); }

void mdiExtractivePhotometry::cmdDefaults_Click() {
    using NumberFormat::General;
    Initform();
    StarD = 6;
    inner = 9;
    outer = 15;
    radii_->Show(StarD, inner, outer);
    Zconstant = 25;
    Gain = 1;
    DarkCurrent = 1;
    IntegrationTime = 60;
    ReadoutNoise = 10;
    txtZconstant->setText(General(Zconstant));
    txtGain->setText(General(Gain));
    txtDarkCurrent->setText(General(DarkCurrent));
    txtIntegrationTime->setText(General(IntegrationTime));
    txtReadOutNoise->setText(General(ReadoutNoise));
    MinimumStarADUs = 1;
    StarSigma = 2;
    MaximumStarMag = 25;
    MaximumSigmaMag = 1;
    // The minimum star distance follows the default aperture radius, which is 6 here, matching
    // Initform's value.
    MinimumStarDistance = StarD;
    showLimits();
}

void mdiExtractivePhotometry::cmdRecall_Click() {
    using NumberFormat::General;
    // The stored parameters are loaded into ToolManagement::Parameters. TakeParameters copies its
    // share of them, the five limits are copied below, and then every box is refreshed from the
    // members.
    ToolManagement::GetSettingToolParameters(ttExtractivePhotometry);
    const auto& p = ToolManagement::Parameters.ExtractivePhotometry;
    TakeParameters(*this, p);
    StarSigma = p.StarSigma;
    MinimumStarADUs = p.MinimumStarADUs;
    MaximumStarMag = p.MaximumStarMag;
    MaximumSigmaMag = p.MaximumSigmaMag;
    MinimumStarDistance = p.MinimumStarDistance;
    radii_->Show(StarD, inner, outer);
    txtZconstant->setText(General(Zconstant));
    txtGain->setText(General(Gain));
    txtDarkCurrent->setText(General(DarkCurrent));
    txtIntegrationTime->setText(General(IntegrationTime));
    txtReadOutNoise->setText(General(ReadoutNoise));
    showLimits();
}

void mdiExtractivePhotometry::cmdSave_Click() {
    using StringOps::TextToSingle;
    // The boxes are read directly, so edits that have not yet been checked on leaving the box are
    // saved as typed.
    StarD = TextToSingle(txtStarD->text());
    inner = TextToSingle(txtInner->text());
    outer = TextToSingle(txtOuter->text());
    constants_->Read({txtZconstant, txtIntegrationTime, txtGain, txtReadOutNoise, txtDarkCurrent});
    StarSigma = TextToSingle(txtStarSigma->text());
    MinimumStarADUs = TextToSingle(txtMinimumStarADUs->text());
    MaximumStarMag = TextToSingle(txtMaximumStarMag->text());
    MaximumSigmaMag = TextToSingle(txtMaximumSigmaMag->text());
    MinimumStarDistance = TextToSingle(txtMinimumStarDistance->text());
    auto& p = ToolManagement::Parameters.ExtractivePhotometry;
    PutParameters(*this, p);
    p.StarSigma = StarSigma;
    p.MinimumStarADUs = MinimumStarADUs;
    p.MaximumStarMag = MaximumStarMag;
    p.MaximumSigmaMag = MaximumSigmaMag;
    p.MinimumStarDistance = MinimumStarDistance;
    ToolManagement::SaveSettingToolParameters(ttExtractivePhotometry);
}

void mdiExtractivePhotometry::NumericBox_LostFocus(QLineEdit* box) {
    using StringOps::TextToSingle;
    if (box == txtDarkCurrent || box == txtGain || box == txtIntegrationTime || box == txtReadOutNoise ||
        box == txtZconstant) {
        // The constant boxes have their own checks in ConstantBoxes.
        constants_->LostFocus(box);
        return;
    }
    ExtractiveBoxRule rule;
    float* variable = nullptr;
    if (box == txtStarSigma) {
        rule = {"1.6", true, 0.5f, "0.5", true, 20, "20.0"};
        variable = &StarSigma;
    } else if (box == txtSkyBackground) {
        rule = {"1000", true, 0, "0"};
        variable = &SkyBackground;
    } else if (box == txtSkyNoise) {
        rule = {"10"};
        variable = &SkyNoise;
    } else if (box == txtMinimumStarADUs) {
        rule = {"1", true, 1, "1"};
        variable = &MinimumStarADUs;
    } else if (box == txtMaximumStarMag) {
        rule = {"25", true, 0, "0"};
        rule.plainText = true;
        variable = &MaximumStarMag;
    } else if (box == txtMaximumSigmaMag) {
        rule = {"1", true, 0.01f, "0.01"};
        variable = &MaximumSigmaMag;
    } else if (box == txtMinimumStarDistance) {
        rule = {"1", true, 1, "1"};
        variable = &MinimumStarDistance;
    } else {
        return;
    }
    QString text = box->text();
    // The order is empty text, then the upper cap, then the lower floor, so the floor wins if both
    // apply. For txtStarSigma, "" becomes "1.6", "25" becomes "20.0" and "0.2" becomes "0.5".
    // txtSkyNoise only gets an empty-text replacement.
    if (text.isEmpty()) text = NumberFormat::BoxText(QString::fromLatin1(rule.empty));
    if (rule.hasHigh && TextToSingle(text) > rule.high)
        text = NumberFormat::BoxText(QString::fromLatin1(rule.highText));
    if (rule.hasLow && TextToSingle(text) < rule.low) text = NumberFormat::BoxText(QString::fromLatin1(rule.lowText));
    *variable = TextToSingle(text);
    // Only txtMaximumStarMag is rewritten from the stored value; the other boxes keep the checked
    // text as it stands.
    box->setText(rule.plainText ? NumberFormat::General(*variable) : text);
}

bool mdiExtractivePhotometry::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on afterwards, so the focus change itself goes ahead.
    if (event->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) NumericBox_LostFocus(box);
    return QWidget::eventFilter(watched, event);
}

void mdiExtractivePhotometry::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing the frame runs the same teardown as the Close button.
    unload();
}

// ---- The image click --------------------------------------------------------

void mdiExtractivePhotometry::GetImageCharacteristics(const DocHandle& clicked) {
    using StringOps::TextToSingle;
    mdiDoc* d = clicked.get();
    if (!d) return;
    // The radii are taken from the boxes as they stand, so an edit still being typed counts for
    // this click.
    StarD = TextToSingle(txtStarD->text());
    inner = TextToSingle(txtInner->text());
    outer = TextToSingle(txtOuter->text());
    const float Xd = d->XPixelDown, Yd = d->YPixelDown;
    float Xu = d->XPixelUp, Yu = d->YPixelUp;
    d->CurrentGlyph = cgCircle;
    // A click without a drag gets a one-pixel diagonal, as in the magnitude extraction tool.
    if (std::fabs(Xd - Xu) + std::fabs(Yd - Yu) < 1) {
        Xu = Xd + 1;
        Yu = Yd + 1;
    }
    // Here r is the full drag length, not half of it, with a floor of StarD; the circle is centred
    // on the press point, not on the midpoint.
    float r = float(std::sqrt(double(Xd - Xu) * (Xd - Xu) + double(Yd - Yu) * (Yd - Yu)));
    if (r < StarD) r = StarD;
    const int32_t xc = int32_t(std::nearbyint(Xd)), yc = int32_t(std::nearbyint(Yd));
    d->Display_DrawChunk();

    float X = Xd, Y = Yd;
    // A press counts as a star only if the centroid and the sigma both succeed and the sigma is at
    // least 0.5. Otherwise the same circle is sampled as sky.
    if (d->Photometry_Centroid(StarD, X, Y) && d->Photometry_Sigma(X, Y, StarD, inner, outer, StarSigma) &&
        StarSigma >= 0.5f) {
        d->Draw_Circle(float(xc), float(yc), r, kGreen, ttExtractivePhotometry);
        txtStarSigma->setText(NumberFormat::Format(StarSigma, QStringLiteral("##0.00")));
        return;
    }

    const std::vector<float> sky = SkySample::Gather(*d, xc, yc, r);
    // The sample needs more than 40 pixels; with fewer, nothing is drawn or changed.
    if (sky.size() <= 40) return;
    d->Draw_Circle(float(xc), float(yc), r, kBlue, ttExtractivePhotometry);
    const SkySample::Levels levels = SkySample::Statistics(sky);
    SkyBackground = levels.Level;
    SkyNoise = levels.Noise;
    txtSkyBackground->setText(StringOps::SingleToText(SkyBackground));
    txtSkyNoise->setText(QChar(0xB1) + NumberFormat::Format(SkyNoise, QStringLiteral("#####0.00")));
}

// ---- Pixel to sky and the report's texts -----------------------------------

void mdiExtractivePhotometry::ConvertXYtoRADEC(float X, float Y, double& AA, double& DD) const {
    // The plate solution of the current image is used, not that of any image passed elsewhere.
    Astrometry::ConvertXYtoRADEC(DocManagement::Docs(DocManagement::CurrentDoc), X, Y, AA, DD);
}

QString mdiExtractivePhotometry::BuildReportHeader(const mdiDoc& doc, const CandidateList& list) const {
    ExtractiveReport::Inputs in;
    in.StarD = StarD;
    in.inner = inner;
    in.outer = outer;
    // The constants go into the header as the box texts, not as the members parsed from them.
    in.ZeroPoint = txtZconstant->text();
    in.IntegrationTime = txtIntegrationTime->text();
    in.Gain = txtGain->text();
    in.ReadoutNoise = txtReadOutNoise->text();
    in.DarkCurrent = txtDarkCurrent->text();
    in.Separator = ColumnSeparator;
    in.Astrometry = option("opbOutputData", 1)->isChecked();
    return ExtractiveReport::BuildReportHeader(doc, list, in);
}

QString mdiExtractivePhotometry::FormatLocationLine(const CandidateList& list, int32_t i) const {
    return ExtractiveReport::FormatLocationLine(list, i, ColumnSeparator);
}

QString mdiExtractivePhotometry::FormatAstrometryLine(const mdiDoc& doc, const CandidateList& list,
                                                      int32_t i) const {
    return ExtractiveReport::FormatAstrometryLine(doc, list, i, ColumnSeparator);
}

// ---- Extract ------------------------------------------------------------------

QString mdiExtractivePhotometry::chooseReportFile(const mdiDoc& doc) {
    Ui::SaveResult res;
    {
        // The tool's timer is paused only while the dialog is open; the scope ends before the
        // checks below.
        FileIO::ToolTimerPause pause;
        QString folder = KOR::PhotoPath;
        // A missing or empty remembered folder falls back to the program folder.
        if (folder.isEmpty() || !QDir(folder).exists()) folder = KOR::ProgramPath;
        QDir::setCurrent(folder);
        Ui::SaveRequest req;
        req.title = QStringLiteral("Save Photometry Data File as:");
        req.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
        req.filterIndex = 1;
        req.initialFolder = folder;
        req.initialName = QStringLiteral("Photo.txt");
        req.overwritePrompt = false;  // asked below, with No as the default
        res = Ui::get().saveFile(req);
    }
    if (res.cancelled()) return {};
    // The chosen folder is remembered even if a check below then refuses the name.
    KOR::PhotoPath = QFileInfo(res.path).absolutePath();
    // Writing the report over the image being measured is refused.
    if (FileIO::SameFile(res.path, FileIO::DocumentFilePath(doc))) {
        Ui::get().msgBox(res.path + QStringLiteral(" is being measured; choose another name."), Ui::OKOnly,
                         kExtractiveWarning);
        return {};
    }
    // Every refusal returns an empty path, which cmdExtract_Click treats as an abort.
    if (!FileIO::MayOverwrite(res.path)) return {};
    return res.path;
}

void mdiExtractivePhotometry::cmdExtract_Click() {
    using StringOps::TextToSingle;
    StarD = TextToSingle(txtStarD->text());
    inner = TextToSingle(txtInner->text());
    outer = TextToSingle(txtOuter->text());
    Zconstant = TextToSingle(txtZconstant->text());
    IntegrationTime = TextToSingle(txtIntegrationTime->text());
    Gain = TextToSingle(txtGain->text());
    ReadoutNoise = TextToSingle(txtReadOutNoise->text());
    DarkCurrent = TextToSingle(txtDarkCurrent->text());
    MaximumStarMag = TextToSingle(txtMaximumStarMag->text());
    MinimumStarADUs = TextToSingle(txtMinimumStarADUs->text());
    MaximumSigmaMag = TextToSingle(txtMaximumSigmaMag->text());
    MinimumStarDistance = TextToSingle(txtMinimumStarDistance->text());
    // The member holds 2.35 times the box value (a box of 2 gives 4.7); the box itself keeps
    // showing the unscaled number.
    StarSigma = float(2.35 * double(TextToSingle(txtStarSigma->text())));
    // For "Normal" the item data 120 gives a factor of 1.2.
    ThresholdFactor = float(double(cboThresh->currentData().toInt()) / 100);

    if (!DocManagement::DocsExist) {
        Ui::get().msgBox(QStringLiteral("No images are open."), Ui::OKOnly, kExtractiveWarning);
        return;
    }
    const DocHandle doc = DocHandle::current();
    if (!doc.stillOpen()) return;
    // Old marks go before the astrometry check, so a refusal below leaves the image unmarked.
    doc.require().Draw_ClearMyGlyphs(ttExtractivePhotometry);
    if (option("opbOutputData", 1)->isChecked() && !doc.require().AstrometrySet) {
        Ui::get().msgBox(QStringLiteral("Astrometric coefficients not available."), Ui::OKOnly, kExtractiveWarning);
        return;
    }
    QString path;
    if (option("opbOutputReport", 1)->isChecked()) {
        path = chooseReportFile(doc.require());
        if (path.isEmpty()) return;
        // Every error from here on ends the command with its report.
        try {
            extract(doc, path);
        } catch (const std::exception&) {
            const KorError e = KorError::fromCurrentException();
            Ui::get().msgBox(QStringLiteral("Error number %1 occurred.").arg(e.number()) +
                                 QString::fromStdString(e.description()),
                             int(Ui::OKOnly) | int(Ui::Exclamation), QStringLiteral("KOR for Windows"));
        }
        return;
    }
    extract(doc, path);
}

void mdiExtractivePhotometry::extract(const DocHandle& doc, const QString& path) {
    // The window is locked for the whole run.
    KOR::RunLock lock({this});
    CandidateList list;
    {
        // Progress is counted over Xmax + 1 columns and can be cancelled; the braces close the
        // status session before the later steps.
        KOR::StatusSession status(QStringLiteral("Finding stars..."), float(doc.require().Xmax + 1),
                                  KOR::StatusSession::Button::Cancel);
        const mdiDoc& d = doc.require();
        StarDataExtractor::FindStarCandidates(doc.slot(), StarSigma, StarD, ThresholdFactor, 0, d.Xmax, 0, d.Ymax,
                                              list, &status);
    }
    // The image may have been closed while the finder ran, so this is checked after each step that
    // can pause.
    if (!doc.stillOpen()) return;
    StarDataExtractor::SortCandidatesByPeak(list);
    if (!doc.stillOpen()) return;
    // n is the number of candidates left after the close-star removal; they sit at indexes 1 to n.
    const int32_t n = StarDataExtractor::RemoveCloseCandidates(MinimumStarDistance, list);
    mdiDoc& d = doc.require();
    for (int32_t i = 1; i <= n; ++i) {
        const StarCandidate& c = list[size_t(i)];
        // Each candidate gets a blue cross 8 pixels wide and 8 pixels high.
        d.Draw_Line(c.X - 4, c.Y, c.X + 4, c.Y, kBlue, ttExtractivePhotometry);
        d.Draw_Line(c.X, c.Y - 4, c.X, c.Y + 4, kBlue, ttExtractivePhotometry);
    }
    // Above 999 candidates the user may stop the run and lower the sensitivity; the image is
    // rechecked after the message box.
    if (n > 999) {
        const QString text = QStringLiteral(" %1 candidate stars found.\r\nIf this is too many, click on Cancel.\r\n"
                                            "Reduce Sensitivity, then try again.")
                                 .arg(n);
        if (Ui::get().msgBox(text, Ui::OKCancel, kAdvisory) == Ui::Cancel) return;
        if (!doc.stillOpen()) return;
    }
    // m is the number of stars that pass the limits; the steps below read list entries 1 to m.
    const int32_t m = StarDataExtractor::MeasureCandidates(doc.slot(), StarD, inner, outer, Gain, ReadoutNoise,
                                                           DarkCurrent, IntegrationTime, Zconstant, MinimumStarADUs,
                                                           MaximumStarMag, MaximumSigmaMag, list);
    if (m == 0) {
        Ui::get().msgBox(QStringLiteral("Limit parameters eliminated every star."), Ui::OKOnly, kAdvisory);
        // get() is used because the image may have closed meanwhile; the crosses are cleared only
        // if it is still open.
        if (mdiDoc* still = doc.get()) still->Draw_ClearMyGlyphs(ttExtractivePhotometry);
        return;
    }
    StarDataExtractor::SortCandidatesByMagnitude(list);
    if (!doc.stillOpen()) return;
    mdiDoc& measured = doc.require();
    // The measured stars are drawn as yellow circles of radius StarD over the crosses.
    for (int32_t i = 1; i <= m; ++i)
        measured.Draw_Circle(list[size_t(i)].X, list[size_t(i)].Y, StarD, kYellow, ttExtractivePhotometry);

    // The whole report is formed before any of it goes out, so that a failing
    // line leaves neither a partial file nor a partial log.
    QStringList pieces;
    pieces << BuildReportHeader(measured, list);
    const bool astrometry = option("opbOutputData", 1)->isChecked();
    for (int32_t i = 1; i <= m; ++i)
        pieces << (astrometry ? FormatAstrometryLine(measured, list, i) : FormatLocationLine(list, i));
    // Without a file, each piece goes to the data log separately, header first.
    if (path.isEmpty()) {
        for (const QString& p : pieces) DataLogger::DataLog(p);
        return;
    }
    // The report goes out as UTF-8 in one write. A failure raises KorError 75, which
    // cmdExtract_Click catches because a path is set only on a file run.
    if (!WriteWholeFile(path, pieces.join(QString()).toUtf8()))
        throw KorError(75, "Path/File access error", "mdiExtractivePhotometry");
}
