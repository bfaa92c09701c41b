// The Aperture tab of the magnitude measurement tool: the four boxes with
// their Enter checks, Clear, Save as and Recall of .MMTA files, and the
// preview of the aperture on the star last clicked on the pick image with its
// profile, curve-of-growth and signal-to-noise graphs.
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "mmt/propertyentry.h"
#include "mmt/mmtcolours.h"
#include "fileio/photometry.h"
#include "photometry/stargraphs.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using ToolManagement::ttMagnitudeEstimationTool;
using W = mdiMagnitudeEstimationTool;
using namespace MMTColours;
using MMTEntry::Result;
using NumberFormat::Format;

// Prefix of the frame title. Clear appends "Default Values" to it, and Save as and Recall receive
// it so that the title can name the file.
const QString kStem = QStringLiteral(" APERTURE = ");
const QString kBoxAdvisory = QStringLiteral("Korvane advisory");
// Defaults in box order: aperture, inner, outer, zero point. notNumeric's box number and the loop
// in Clear both index this table, so its order must match the boxes arrays and the card order in
// ApertureKind.
const char* const kApertureDefaults[] = {"6.0", "9.0", "15.0", "20.0"};

// Background of the star-profile graph. The two greens draw the grid and the thick markers of the
// signal-to-noise graph.
constexpr int32_t kBackground = PlotBox::RGB(0, 32, 0);
constexpr int32_t kApertureGrid = PlotBox::RGB(64, 108, 0);
constexpr int32_t kMarker = PlotBox::RGB(40, 144, 0);

// Every advisory is one OK box under a single title. The rule that raised it then carries on, so
// advice alone never rejects an entry.
void advise(const char* text) { Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, kBoxAdvisory); }

bool numeric(const QString& text) { return MMTEntry::IsNumeric(text); }

// Radii are shown with one decimal, e.g. 6 gives "6.0".
QString radius(float v) { return Format(v, QStringLiteral("#0.0")); }

// Elements 0..n of a series, element 0 the value given.
VBArray<float> series(const std::vector<float>& values) {
    // Index i of the array takes values[i] directly. The placeholder that PreviewAperture pushes
    // first therefore lands at 0, and the measured radii land at 1..n, where last() looks for
    // them.
    VBArray<float> a(0, int32_t(values.size()) - 1);
    for (std::size_t i = 0; i < values.size(); ++i) a(int32_t(i)) = values[i];
    return a;
}

// The highest index of a 1-based series; 0 when it holds no element.
int32_t last(const VBArray<float>& a) { return a.empty() ? 0 : a.ubound(1); }

}  // namespace

// Built once on first call. ReadApertureFile pairs cards[i] with the i-th box, so reordering the
// four cards changes which box each keyword fills.
const MMTKeywordFile::Kind& mdiMagnitudeEstimationTool::ApertureKind() {
    static const MMTKeywordFile::Kind kind{"APERTURE",
                                           "Aperture properties file",
                                           {{"aperture", "Radius of star aperture in pixels"},
                                            {"innerann", "Inner radius of annulus in pixels"},
                                            {"outerann", "Outer radius of annulus in pixels"},
                                            {"zeropoin", "Photometric zero point"}},
                                           "Save APERTURE properties file...",
                                           "Select APERTURE properties file...",
                                           "MMT APERTURE files (*.MMTA)|*.MMTA|All files (*.*)| *.*",
                                           "Aperture.MMTA",
                                           {},
                                           {}};
    return kind;
}

// All three graph buttons call the same handler. The index is ignored there, because
// PreviewAperture reads which button is checked. The Enter rules are attached last, from here.
void mdiMagnitudeEstimationTool::connectApertureControls() {
    connect(CmdRecallApertureProperties, &QPushButton::clicked, this, &W::CmdRecallApertureProperties_Click);
    connect(cmdSaveApertureProperties, &QPushButton::clicked, this, &W::cmdSaveApertureProperties_Click);
    connect(cmdDefaultApertureProperties, &QPushButton::clicked, this, &W::cmdDefaultApertureProperties_Click);
    connect(opbGraphChoice_0, &QRadioButton::clicked, this, [this] { opbGraphChoice_Click(0); });
    connect(opbGraphChoice_1, &QRadioButton::clicked, this, [this] { opbGraphChoice_Click(1); });
    connect(opbGraphChoice_2, &QRadioButton::clicked, this, [this] { opbGraphChoice_Click(2); });
    attachApertureRules();
}

// Each rule receives the typed text and returns a Result: whether the text was accepted and the
// formatted text to show. The Committed hook set on each returned entry reruns the preview.
void mdiMagnitudeEstimationTool::attachApertureRules() {
    using StringOps::TextToSingle;
    // A radius that is no number puts every box back to its default.
    const auto notNumeric = [this](int box) {
        // A bad radius resets all four boxes and then returns the default of the box being edited.
        // For example, typing "abc" in Inner leaves "9.0" there and 6.0 and 20.0 in the other
        // radius boxes.
        advise("Aperture, Inner, and Outer radii must be numeric.");
        cmdDefaultApertureProperties_Click();
        return Result{false, NumberFormat::BoxText(QString::fromLatin1(kApertureDefaults[box]))};
    };
    const auto preview = [this] { PreviewAperture(); };
    // The aperture is capped at the current Inner value, e.g. 12 with Inner 9.0 becomes "9.0". A
    // value below 2 is kept and only advised.
    AttachEntryRule(txtStarD, [this, notNumeric](const QString& t) {
        if (!numeric(t)) return notNumeric(0);
        float A = TextToSingle(t);
        const float inner = TextToSingle(txtInner->text());
        if (A > inner) A = inner;
        if (A < 2.0f) advise("Aperture should not be less than 2.0 except in special cases.");
        return Result{true, radius(A)};
    })->Committed = preview;
    // Inner is raised to at least the aperture. If it then exceeds Outer, Outer is pushed to Inner
    // + 3, e.g. Inner 25 with Outer 20 makes Outer "28.0".
    AttachEntryRule(txtInner, [this, notNumeric](const QString& t) {
        if (!numeric(t)) return notNumeric(1);
        float I = TextToSingle(t);
        const float aperture = TextToSingle(txtStarD->text());
        if (I < aperture) I = aperture;
        if (I > TextToSingle(txtOuter->text())) {
            txtOuter->setText(radius(I + 3));
            advise("Inner cannot be greater than Outer.");
        }
        return Result{true, radius(I)};
    })->Committed = preview;
    // An Outer below Inner becomes Inner + 3, e.g. 5 with Inner 9.0 gives "12.0". Above 50 it is
    // only advised.
    AttachEntryRule(txtOuter, [this, notNumeric](const QString& t) {
        if (!numeric(t)) return notNumeric(2);
        float O = TextToSingle(t);
        const float inner = TextToSingle(txtInner->text());
        if (O < inner) {
            O = inner + 3;
            advise("Outer cannot be less than Inner.");
        }
        if (O > 50) advise("Outer should not be greater than 50 except in special cases.");
        return Result{true, radius(O)};
    })->Committed = preview;
    // A non-numeric zero point is refused with its own text and the other boxes are left alone. An
    // accepted value goes straight into the ZeroPoint member, shown with two decimals.
    AttachEntryRule(txtZeroPoint, [this](const QString& t) {
        if (!numeric(t)) {
            advise("Zero Point must be numeric.");
            return Result{false, t};
        }
        ZeroPoint = TextToSingle(t);
        if (ZeroPoint < 0) advise("Zero Point should not be less negative except in special cases.");
        if (ZeroPoint > 50) advise("Zero Point should not be greater than 50 except in special cases.");
        return Result{true, Format(ZeroPoint, QStringLiteral("#0.00"))};
    })->Committed = preview;
}

// ---- Clear, Save as, Recall ------------------------------------------------------

void mdiMagnitudeEstimationTool::cmdDefaultApertureProperties_Click() {
    // Only the box texts and the frame title change; APERTUREfile keeps its last value.
    QLineEdit* const boxes[] = {txtStarD, txtInner, txtOuter, txtZeroPoint};
    for (std::size_t i = 0; i < std::size(boxes); ++i)
        boxes[i]->setText(NumberFormat::BoxText(QString::fromLatin1(kApertureDefaults[i])));
    fraApertureProperties->setTitle(kStem + QStringLiteral("Default Values"));
}

void mdiMagnitudeEstimationTool::cmdSaveApertureProperties_Click() {
    // The box texts are passed in the same order as ApertureKind's cards.
    SavePanel(ApertureKind(), {txtStarD->text(), txtInner->text(), txtOuter->text(), txtZeroPoint->text()},
              fraApertureProperties, kStem, APERTUREfile);
}

void mdiMagnitudeEstimationTool::CmdRecallApertureProperties_Click() {
    RecallPanel(ApertureKind(), &W::ReadApertureFile, fraApertureProperties, kStem, APERTUREfile);
}

// A file that cannot be opened restores the defaults. Any other failed open returns and leaves the
// boxes as they are.
void mdiMagnitudeEstimationTool::ReadApertureFile(const QString& FileName, const QString& FileTitle) {
    using MMTKeywordFile::Opened;
    clsHeaderParser cards;
    switch (MMTKeywordFile::Open(cards, FileName, ApertureKind())) {
    case Opened::Ok: break;
    case Opened::CannotOpen: cmdDefaultApertureProperties_Click(); return;
    default: return;
    }
    QLineEdit* const boxes[] = {txtStarD, txtInner, txtOuter, txtZeroPoint};
    QString value;
    for (std::size_t i = 0; i < std::size(boxes); ++i)
        if (cards.FindKeyword(ApertureKind().cards[i].keyword, value)) boxes[i]->setText(value);
    APERTUREfile = FileTitle;
    fraApertureProperties->setTitle(QStringLiteral("APERTURE = ") + FileTitle);
}

// Only the three radii are sent. The zero point reaches the measurement through the ZeroPoint
// member that its rule sets.
void mdiMagnitudeEstimationTool::SendApertureProperties() {
    using StringOps::TextToSingle;
    MMTPhotometry->ApertureProperties(TextToSingle(txtStarD->text()), TextToSingle(txtInner->text()),
                                      TextToSingle(txtOuter->text()));
}

// ---- Preview ------------------------------------------------------------------------

void mdiMagnitudeEstimationTool::opbGraphChoice_Click(int) {
    // Previews only with an open document, chosen images and a pick image. Otherwise the user is
    // asked for a pick image.
    if (DocManagement::FirstOpenDoc() != 0 && ImagesChosen && pickImage())
        PreviewAperture();
    else
        askForPickImage();
}

// Clears both magnitude labels and the graph, and shows the reason. Circles already drawn on the
// image stay.
void mdiMagnitudeEstimationTool::previewFailed(const QString& why) {
    lblRawInstrumentalMag->clear();
    lblSigmaMag->clear();
    lblPrompt->setText(why);
    picRadialProfile->Cls();
}

void mdiMagnitudeEstimationTool::PreviewAperture() {
    if (DocManagement::FirstOpenDoc() == 0) return;
    mdiDoc* d = pickImage();
    if (!d) return;
    const float T = readMeasuringValues(*d);
    // The search starts at the last click on the pick image. Photometry_Centroid moves X and Y
    // onto the star.
    float X = d->XPixelUp, Y = d->YPixelUp;
    if (!d->Photometry_Centroid(ApertureRadius, X, Y)) return previewFailed(QStringLiteral("No centroid"));
    d->Photometry_Centroid(ApertureRadius, X, Y);

    float StSum = 0, StPix = 0, SkSum = 0, SkPix = 0, StarMax = 0;
    const bool measured =
        d->Photometry_SoftAperture(X, Y, ApertureRadius, InnerRadius, OuterRadius, StSum, StPix, SkSum, SkPix, StarMax);
    // The circles are drawn after centring and before the measurement is checked, so they mark the
    // centred star even when the preview then fails.
    d->Draw_ClearMyGlyphs(ttMagnitudeEstimationTool);
    d->Draw_Circle(X, Y, ApertureRadius, kYellow, ttMagnitudeEstimationTool);
    d->Draw_Circle(X, Y, InnerRadius, kRed, ttMagnitudeEstimationTool);
    d->Draw_Circle(X, Y, OuterRadius, kRed, ttMagnitudeEstimationTool);
    const QString unsuitable = QStringLiteral("Unsuitable for photometry");
    if (!measured) return previewFailed(unsuitable);

    // The magnitude and its sigma of one aperture radius; false when the
    // noise model cannot be evaluated (no net signal or noise).
    struct Measure {
        float mag = 0, sigma = 0, snr = 0;
    };
    // A KorError from any of the photometry calls marks this radius as unmeasurable instead of
    // ending the preview. The same electrons and noise variables are passed first to the sigma
    // call and then to the ratio call.
    const auto measure = [&](float st, float stPix, float sk, float skPix, Measure& m) {
        try {
            float electrons = 0, noise = 0;
            m.mag = Photometry::SoftApertureMagnitude(st, sk, stPix, skPix, T, ZeroPoint);
            m.sigma = Photometry::SoftApertureMagnitudeSigma(st, sk, stPix, skPix, Gain, DarkCurrent, ReadoutNoise,
                                                             electrons, noise);
            m.snr = Photometry::SoftApertureSignalToNoise(st, sk, stPix, skPix, Gain, DarkCurrent, ReadoutNoise,
                                                          electrons, noise);
            return true;
        } catch (const KorError&) {
            return false;
        }
    };
    Measure star;
    if (!measure(StSum, StPix, SkSum, SkPix, star)) return previewFailed(unsuitable);
    const float Mag = star.mag;
    lblRawInstrumentalMag->setText(Format(Mag, QStringLiteral("##0.000")));
    // QChar 0xB1 is the plus-minus sign.
    lblSigmaMag->setText(QChar(0xB1) + Format(star.sigma, QStringLiteral("##0.000")));

    // Graph 0, the radial profile. Its sky level is the mean annulus value per pixel, SkSum /
    // SkPix.
    if (opbGraphChoice_0->isChecked()) {
        VBArray<float> R, P;
        d->Photometry_StarProfile(X, Y, OuterRadius, R, P);
        const float sky = SkSum / SkPix;
        lblMaxPV->setText(StringOps::SingleToText(StarMax));
        lblMag->setText(QStringLiteral("PV"));
        lblSkyPV->setText(StringOps::SingleToText(sky));
        lblProfAperture->setText(QStringLiteral("Aperture = ") + radius(ApertureRadius));
        lblProfAnnulus->setText(radius(InnerRadius) + QStringLiteral(" > Annulus > ") +
                                Format(OuterRadius, QStringLiteral("##0.0")));
        PlotStarProfile(ApertureRadius, InnerRadius, OuterRadius, sky, StarMax, R, P);
        return;
    }

    // The same star measured with apertures of 1, 1.5, 2 ... pixels up to the
    // annulus; a radius that cannot be measured is left out.
    std::vector<float> r{0}, m{0}, s{0}, snr{0};
    float SNRmax = 0;
    // Radii run 1.0, 1.5, 2.0 and so on. The +0.25 keeps a radius equal to Inner, e.g. Inner 9.0
    // gives 17 radii, the last being 9.0.
    for (int j = 0;; ++j) {
        const float rj = 1.0f + 0.5f * float(j);
        if (rj > InnerRadius + 0.25f) break;
        float st = 0, stPix = 0, sk = 0, skPix = 0, peak = 0;
        Measure at;
        if (!d->Photometry_SoftAperture(X, Y, rj, InnerRadius, OuterRadius, st, stPix, sk, skPix, peak)) continue;
        if (!measure(st, stPix, sk, skPix, at)) continue;
        r.push_back(rj);
        m.push_back(at.mag);
        s.push_back(at.sigma);
        snr.push_back(at.snr);
        SNRmax = std::max(SNRmax, at.snr);
    }
    lblProfAperture->setText(QStringLiteral("Aperture: ") + radius(ApertureRadius) + QStringLiteral(" pixels"));
    lblProfAnnulus->setText(QStringLiteral("Inner: ") + radius(InnerRadius));
    if (opbGraphChoice_1->isChecked()) {
        PlotCurveofGrowth(series(r), series(m), series(s), ApertureRadius);
        // The labels show Mag - 0.4 and Mag + 0.6, e.g. Mag 12.000 shows 11.600 and 12.600.
        lblMaxPV->setText(Format(Mag - 0.4f, QStringLiteral("##0.000")));
        lblSkyPV->setText(Format(Mag + 0.6f, QStringLiteral("##0.000")));
        lblMag->setText(QStringLiteral("Mag"));
    } else {
        // Any choice but the first two draws the signal-to-noise graph.
        PlotSignalToNoiseRatio(series(r), series(snr), ApertureRadius, SNRmax);
        lblMaxPV->setText(Format(SNRmax, QStringLiteral("##0.000")));
        lblMag->setText(QStringLiteral("SNR"));
        lblSkyPV->setText(QStringLiteral("0.0"));
    }
}

// ---- Graphs --------------------------------------------------------------------------

void mdiMagnitudeEstimationTool::PlotStarProfile(float Aper, float inner, float outer, float SkyPV, float MaxPV,
                                                 const VBArray<float>& R, const VBArray<float>& P) {
    picRadialProfile->BackColor = kBackground;
    StarGraphs::Profile(*picRadialProfile, Aper, inner, outer, SkyPV, MaxPV, R, P);
}

// The point (0, 0) is drawn with the others.
void mdiMagnitudeEstimationTool::PlotCurveofGrowth(const VBArray<float>& R, const VBArray<float>& m,
                                                   const VBArray<float>& S, float A) {
    // The final 0 is passed through to StarGraphs::CurveOfGrowth unchanged.
    StarGraphs::CurveOfGrowth(*picRadialProfile, R, m, S, A, 0);
}

void mdiMagnitudeEstimationTool::PlotSignalToNoiseRatio(const VBArray<float>& R, const VBArray<float>& Snr, float A,
                                                        float SNRmax) {
    PlotBox& g = *picRadialProfile;
    g.Cls();
    const int32_t n = last(R);
    // Without a positive ratio the axis would have no height.
    if (n < 1 || !(SNRmax > 0)) return;
    // The height c = 1.1 * SNRmax leaves headroom above the highest point. Scale puts the top at
    // 1.01c and the bottom at -0.01c, so y grows upward. For example, SNRmax 100 gives c 110, a
    // range of -1.1 to 111.1, and grid lines every 11.
    const double c = 1.1 * SNRmax, right = R(n) + 0.5;
    g.Scale(0, 1.01 * c, right, -0.01 * c);
    g.DrawWidth = 1;
    // A vertical grid line stands at 0.5 and at each measured radius; eleven horizontal lines
    // divide the height into tenths.
    g.Line(0.5, 0, 0.5, c, kApertureGrid);
    for (int32_t i = 1; i <= n; ++i) g.Line(R(i), 0, R(i), c, kApertureGrid);
    for (int j = 0; j <= 10; ++j) g.Line(0, 0.1 * j * c, right, 0.1 * j * c, kApertureGrid);
    g.DrawWidth = 3;
    // Thick markers show the chosen aperture and the largest radius measured.
    g.Line(A, 0, A, c, kMarker);
    g.Line(R(n), 0, R(n), c, kMarker);
    // Plotting starts at i = 0, so the placeholder point (0, 0) is drawn too.
    for (int32_t i = 0; i <= n; ++i) g.PSet(R(i), Snr(i), kYellow);
}
