/*
 * Runs the CCD calculator window: the camera, telescope and optics pickers fill the size and scope
 * boxes, and the three scope boxes recompute each other through CCDCalc. Form_Load must run first.
 * It sets the held sizes and fills the camera list, then calls ReadTables, whose telescope pick
 * marks all three scope values as given and whose optics pick rescales the focal ratio. Enter in a
 * scope box, or leaving one, goes through WithFallback, SetGiven and CalculateScope. Calculate
 * turns the four size boxes and the held focal length into field of view and resolution.
 */
#include "calculators/mdiccdcalc.h"

#include <QCloseEvent>
#include <QFile>

#include <cmath>

#include "calculators/boxevents.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "settings/cameras.h"
#include "settings/startup.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

using NumberFormat::Format;

namespace {

// For each scope box, the text and value put back after a failure, and the largest value accepted
// when the focus leaves.
struct BoxRule {
    const char* DefaultText;
    float DefaultValue;
    float Limit;
    const char* LimitText;
};
// Indexed by int(ScopeBox), so the rows must stay in the enum's order: aperture, focal length,
// focal ratio.
const BoxRule kRules[3] = {
    {"200", 200, 8000, "8000"},
    {"1000", 1000, 250000, "250000"},
    {"10", 10, 100, "100"},
};

// A value shown as a whole number, halves to even.
QString wholeText(float v) { return Format(std::nearbyint(double(v)), "#0"); }

// Reads a table file in one pass; empty when it is missing or unreadable.
bool readTable(const QString& fileName, QByteArray& text) {
    QFile file(KOR::ProgramPath + "/Data/" + fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = file.readAll();
    // A read error after a successful open also counts as failure, though text has already been
    // replaced by what readAll returned.
    return file.error() == QFileDevice::NoError;
}

}  // namespace

mdiCCDCalc::mdiCCDCalc() {
    setupUi(this);
    const std::pair<QLineEdit*, ScopeBox> boxes[] = {
        {txtAperture, ScopeBox::Aperture}, {txtFocalLength, ScopeBox::FocalLength}, {txtFocalRatio, ScopeBox::FocalRatio}};
    // No click handler; Enter and losing the focus both pass the box's ScopeBox on to the shared
    // handlers.
    for (const auto& [box, which] : boxes)
        Calculators::WatchBox(box, {{}, [this, w = which] { ScopeBox_Enter(w); }, [this, w = which] {
                                        ScopeBox_LostFocus(w);
                                    }});
    connect(cboCamera, &QComboBox::activated, this, &mdiCCDCalc::cboCamera_Click);
    connect(cboTelescope, &QComboBox::activated, this, &mdiCCDCalc::cboTelescope_Click);
    connect(cboFR, &QComboBox::activated, this, &mdiCCDCalc::cboFR_Click);
    connect(cmdCalc, &QPushButton::clicked, this, &mdiCCDCalc::cmdCalc_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
}

mdiCCDCalc::~mdiCCDCalc() { Calculators::StopWatching(this); }

void mdiCCDCalc::Open() { showForm(); }

void mdiCCDCalc::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiCCDCalc::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::OuterWindow(this)->adjustSize();
    KOR::CentreOnMainWindow(this);
    txtImageSource->setText(QStringLiteral("Unknown"));
    PixelWidth = PixelHeight = CCDWidth = CCDHeight = 1;
    for (QLineEdit* box : {txtPixelWidth, txtPixelheight, txtCCDWidth, txtCCDHeight}) box->setText(Format(1.0f, "0.00"));
    OpticsFactor = 1;

    cboCamera->clear();
    // Entry 0 of KOR::Cameras is never listed, so list index i stands for KOR::Cameras[i + 1].
    for (size_t i = 1; i < KOR::Cameras.size(); ++i) cboCamera->addItem(KOR::Cameras[i].Name);
    int position = 0;
    // The document's CameraType counts from 1 in the same numbering; without a document, or with a
    // type below 1, the first camera is picked.
    if (mdiDoc* doc = DocManagement::DocOrNull(DocManagement::CurrentDoc); doc && doc->CameraType >= 1)
        position = doc->CameraType - 1;
    if (position < cboCamera->count()) {
        cboCamera->setCurrentIndex(position);
        cboCamera_Click(position);
    }
    // Cleared before ReadTables, whose telescope pick marks all three as given again when the
    // table has rows.
    Scope.ApertureGiven = Scope.FocalLengthGiven = Scope.FocalRatioGiven = false;
    ReadTables();
}

void mdiCCDCalc::ReadTables() {
    // A missing table leaves its picker empty; typed values still work.
    auto report = [](const std::vector<int>& errors) {
        for (int number : errors) KOR::ReportError(number, 0);
    };
    QByteArray text;
    cboTelescope->clear();
    Telescopes.clear();
    // Telescopes are read before optics because cboFR_Click scales the focal ratio of the current
    // telescope row.
    if (readTable(QStringLiteral("Telescopes.dat"), text)) {
        std::vector<int> errors;
        Telescopes = CCDCalc::ParseTelescopes(text, &errors);
        report(errors);
        for (const auto& row : Telescopes) cboTelescope->addItem(row.Name);
        if (!Telescopes.empty()) {
            cboTelescope->setCurrentIndex(0);
            cboTelescope_Click(0);
        }
    } else {
        Ui::get().msgBox(QStringLiteral("Telescope Data File: Telescopes.dat not found"), Ui::OKOnly,
                         Ui::applicationTitle());
    }
    cboFR->clear();
    AuxOptics.clear();
    if (readTable(QStringLiteral("AuxOptics.dat"), text)) {
        std::vector<int> errors;
        AuxOptics = CCDCalc::ParseAuxOptics(text, &errors);
        report(errors);
        for (const auto& row : AuxOptics) cboFR->addItem(row.Name);
        if (!AuxOptics.empty()) {
            cboFR->setCurrentIndex(0);
            cboFR_Click(0);
        }
    } else {
        Ui::get().msgBox(QStringLiteral("Auxiliary Optics Data File: AuxOptics.dat not found"), Ui::OKOnly,
                         Ui::applicationTitle());
    }
}

void mdiCCDCalc::cboCamera_Click(int index) {
    const size_t entry = size_t(index) + 1;
    if (index < 0 || entry >= KOR::Cameras.size()) return;
    const CameraSpec& c = KOR::Cameras[entry];
    txtPixelWidth->setText(NumberFormat::General(c.PixelWidth));
    txtPixelheight->setText(NumberFormat::General(c.PixelHeight));
    // Imager size in millimetres is pixel count times pixel size in micrometres over 1000: 1024
    // pixels of 9 µm give 9.216.
    txtCCDWidth->setText(Format(float(c.Width) * c.PixelWidth / 1000, "#0.0#"));
    txtCCDHeight->setText(Format(float(c.Height) * c.PixelHeight / 1000, "#0.0#"));
}

void mdiCCDCalc::ShowFocalLength() { txtFocalLength->setText(wholeText(Scope.FocalLength)); }

void mdiCCDCalc::cboTelescope_Click(int index) {
    if (index < 0 || size_t(index) >= Telescopes.size()) return;
    const CCDCalc::TelescopeSpec& r = Telescopes[size_t(index)];
    txtAperture->setText(Format(r.Aperture, "#0.0#"));
    // The ratio is the table ratio times the current optics factor. The values are read back from
    // the boxes so that Scope holds what is shown: aperture 200 and ratio 10 give focal length
    // 2000.
    txtFocalRatio->setText(Format(r.FocalRatio * OpticsFactor, "#0.0"));
    Scope.Aperture = StringOps::TextToSingle(txtAperture->text());
    Scope.FocalRatio = StringOps::TextToSingle(txtFocalRatio->text());
    Scope.FocalLength = Scope.FocalRatio * Scope.Aperture;
    ShowFocalLength();
    Scope.ApertureGiven = Scope.FocalLengthGiven = Scope.FocalRatioGiven = true;
}

void mdiCCDCalc::cboFR_Click(int index) {
    if (index < 0 || size_t(index) >= AuxOptics.size()) return;
    OpticsFactor = AuxOptics[size_t(index)].Factor;
    // Without a telescope row there is no focal ratio to scale.
    const int telescope = cboTelescope->currentIndex();
    if (telescope < 0 || size_t(telescope) >= Telescopes.size()) return;
    // Scales the telescope's table ratio, not the box's current text, so choosing optics again
    // does not compound factors: ratio 10 with factor 0.5 shows 5.0. The given flags stay as they
    // are.
    txtFocalRatio->setText(Format(Telescopes[size_t(telescope)].FocalRatio * OpticsFactor, "#0.0"));
    Scope.FocalRatio = StringOps::TextToSingle(txtFocalRatio->text());
    Scope.FocalLength = Scope.Aperture * Scope.FocalRatio;
    ShowFocalLength();
}

void mdiCCDCalc::SetGiven(ScopeBox which) {
    switch (which) {
    case ScopeBox::Aperture:
        Scope.ApertureGiven = true;
        break;
    case ScopeBox::FocalLength:
        Scope.FocalLengthGiven = true;
        // With the aperture given, the other derived value is dropped so CalculateScope recomputes
        // it from the new entry. A new focal length re-derives the ratio; a new ratio re-derives
        // the focal length. Without an aperture both stay given, and the aperture is derived.
        if (Scope.ApertureGiven) Scope.FocalRatioGiven = false;
        break;
    case ScopeBox::FocalRatio:
        Scope.FocalRatioGiven = true;
        if (Scope.ApertureGiven) Scope.FocalLengthGiven = false;
        break;
    }
}

void mdiCCDCalc::CalculateScope() {
    switch (CCDCalc::CalculateScope(Scope)) {
    case CCDCalc::Derived::FocalRatio:
        txtFocalRatio->setText(Format(Scope.FocalRatio, "#0.0#"));
        break;
    case CCDCalc::Derived::FocalLength:
        ShowFocalLength();
        break;
    case CCDCalc::Derived::Aperture:
        // A derived aperture is shown whole; a failed division raises a KorError out of here to
        // WithFallback.
        txtAperture->setText(wholeText(Scope.Aperture));
        break;
    case CCDCalc::Derived::Nothing:
        break;
    }
}

namespace {

QLineEdit* boxOf(mdiCCDCalc& w, mdiCCDCalc::ScopeBox which) {
    switch (which) {
    case mdiCCDCalc::ScopeBox::Aperture: return w.txtAperture;
    case mdiCCDCalc::ScopeBox::FocalLength: return w.txtFocalLength;
    case mdiCCDCalc::ScopeBox::FocalRatio: return w.txtFocalRatio;
    }
    return w.txtAperture;
}

float& valueOf(CCDCalc::Scope& s, mdiCCDCalc::ScopeBox which) {
    switch (which) {
    case mdiCCDCalc::ScopeBox::Aperture: return s.Aperture;
    case mdiCCDCalc::ScopeBox::FocalLength: return s.FocalLength;
    case mdiCCDCalc::ScopeBox::FocalRatio: return s.FocalRatio;
    }
    return s.Aperture;
}

}  // namespace

void mdiCCDCalc::WithFallback(ScopeBox which, const std::function<void()>& step) {
    try {
        step();
    } catch (const KorError&) {
        // Text that does not convert, or a division CCDCalc rejects, lands here. The box gets its
        // default, such as 1000 for focal length, and the scope is recomputed with it.
        const BoxRule& rule = kRules[int(which)];
        boxOf(*this, which)->setText(QString::fromLatin1(rule.DefaultText));
        valueOf(Scope, which) = rule.DefaultValue;
        SetGiven(which);
        CalculateScope();
    }
}

void mdiCCDCalc::ScopeBox_Enter(ScopeBox which) {
    WithFallback(which, [this, which] {
        valueOf(Scope, which) = StringOps::TextToSingle(boxOf(*this, which)->text());
        SetGiven(which);
        CalculateScope();
    });
}

void mdiCCDCalc::ScopeBox_LostFocus(ScopeBox which) {
    WithFallback(which, [this, which] {
        QLineEdit* box = boxOf(*this, which);
        const BoxRule& rule = kRules[int(which)];
        const float typed = StringOps::TextToSingle(box->text());
        // Out-of-range text is replaced before it is read back: an aperture of 9000 becomes 8000,
        // a negative one 200.
        if (typed < 0)
            box->setText(QString::fromLatin1(rule.DefaultText));
        else if (typed > rule.Limit)
            box->setText(QString::fromLatin1(rule.LimitText));
        float& value = valueOf(Scope, which);
        value = StringOps::TextToSingle(box->text());
        // Focal length is shown as a whole number, aperture and ratio with the two-decimal
        // pattern.
        box->setText(which == ScopeBox::FocalLength ? wholeText(value) : Format(value, "#0.0#"));
        SetGiven(which);
        CalculateScope();
    });
}

void mdiCCDCalc::cmdCalc_Click() {
    // Needs a focal length that a pick or an entry has set; with zero, CCDCalc would only raise
    // its overflow error.
    if (Scope.FocalLengthGiven && Scope.FocalLength != 0) CalculateCCD();
}

void mdiCCDCalc::CalculateCCD() {
    const QString message = QStringLiteral("Pixel and imager sizes must be numbers.");
    float sizes[4];
    QLineEdit* const boxes[4] = {txtPixelWidth, txtPixelheight, txtCCDWidth, txtCCDHeight};
    for (int i = 0; i < 4; ++i) {
        double v = 0;
        if (NumberFormat::LocaleToDouble(boxes[i]->text(), v) != NumberFormat::Conversion::Ok) {
            Ui::get().msgBox(message, Ui::OKOnly, Ui::applicationTitle());
            return;
        }
        try {
            // Each size goes through the two-decimal text and back, so the computation uses the
            // value as rounded by that format.
            sizes[i] = NumberFormat::CSng(Format(v, "#0.0#"));
        } catch (const KorError&) {
            Ui::get().msgBox(message, Ui::OKOnly, Ui::applicationTitle());
            return;
        }
    }
    CCDCalc::Field f;
    try {
        f = CCDCalc::CalculateCCD(sizes[0], sizes[1], sizes[2], sizes[3], Scope.FocalLength);
    } catch (const KorError&) {
        Ui::get().msgBox(message, Ui::OKOnly, Ui::applicationTitle());
        return;
    }
    // Held sizes and results change only after all four sizes and the calculation succeed; any
    // failure leaves them and the result boxes as they were.
    PixelWidth = sizes[0];
    PixelHeight = sizes[1];
    CCDWidth = sizes[2];
    CCDHeight = sizes[3];
    Results = f;
    txtFOVwidth->setText(Format(f.FOVWidth, "#0.0#"));
    txtFOVheight->setText(Format(f.FOVHeight, "#0.0#"));
    txtResWidth->setText(Format(f.ResWidth, "#0.0#"));
    txtResHeight->setText(Format(f.ResHeight, "#0.0#"));
}
