/*
 * The SNR calculator window fills its boxes from the camera table and built-in defaults, and
 * rescales the dark current when the temperature box changes. On Evaluate it hands
 * SNRCalc::Evaluate a reader that maps each Box to its line edit and a writer that maps each Label
 * to its result label. A KorError from either calculation is caught here and shown as one alert,
 * and labels already written keep their text.
 */
#include "calculators/mdisnrcalc.h"

#include <QCloseEvent>
#include <QLayout>

#include <algorithm>

#include "calculators/boxevents.h"
#include "calculators/snrcalc.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "settings/cameras.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// This is the one alert for every KorError the calculations raise; the error's own number is not
// shown.
void computingError() {
    Ui::get().msgBox(QStringLiteral("One of the input values caused a computing error."), Ui::OKOnly,
                     QStringLiteral("Alert!"));
}

}  // namespace

mdiSNRCalc::mdiSNRCalc() {
    setupUi(this);
    Calculators::WatchBox(txtCCDTemp, {{}, [this] { txtCCDTemp_Changed(); }, [this] { txtCCDTemp_Changed(); }});
    connect(cboCamera, &QComboBox::activated, this, &mdiSNRCalc::cboCamera_Click);
    connect(cmdEvaluateSNR, &QPushButton::clicked, this, &mdiSNRCalc::cmdEvaluateSNR_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
}

// Ends the box watching set up in the constructor.
mdiSNRCalc::~mdiSNRCalc() { Calculators::StopWatching(this); }

void mdiSNRCalc::Open() { showForm(); }

void mdiSNRCalc::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiSNRCalc::Form_Load() {
    // The window is sized for the tallest tab, results included.
    int tallest = 0;
    // Each page's layout is activated first so its size hint is current. Every page then gets the
    // tallest height, so switching tabs never resizes the window.
    for (int i = 0; i < SSTab1->count(); ++i) {
        QWidget* page = SSTab1->widget(i);
        page->layout()->activate();
        tallest = std::max(tallest, page->sizeHint().height());
    }
    for (int i = 0; i < SSTab1->count(); ++i) SSTab1->widget(i)->setMinimumHeight(tallest);
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    // The outer window is sized only after the minimum heights are set and the child window is
    // made, so it takes both into account.
    KOR::OuterWindow(this)->adjustSize();
    KOR::CentreOnMainWindow(this);
    cboCamera->clear();
    for (const CameraSpec& c : KOR::Cameras) cboCamera->addItem(c.Name);
    int position = 0;
    // The camera comes from the current document's camera type, or is entry 0 with no document. An
    // index outside the list skips both the selection and the camera values.
    if (mdiDoc* doc = DocManagement::DocOrNull(DocManagement::CurrentDoc)) position = doc->CameraType;
    if (position >= 0 && position < cboCamera->count()) {
        cboCamera->setCurrentIndex(position);
        // setCurrentIndex does not emit activated, so the slot is called directly to load the
        // camera's values.
        cboCamera_Click(position);
    }
    SSTab1->setCurrentIndex(0);
    // This runs after the camera values, so gain, readout noise, dark current and temperature end
    // with the built-in values. Only the full well keeps the camera's value.
    InitializeTextBoxes();
}

void mdiSNRCalc::InitializeTextBoxes() {
    const std::pair<QLineEdit*, const char*> values[] = {
        {txtGain, "10"},        {txtReadoutNoise, "10"},          {txtDarkCurrent, "1"},
        {txtCCDTemp, "0"},      {txtObjectFlux, "10"},            {txtSkyFlux, "100"},
        {txtImageIntegrationTime, "60"}, {txtNumberOfImages, "10"}, {txtDarkIntegrationTime, "60"},
        {txtNumberOfDarks, "10"}, {txtFlatFlux, "10000"},         {txtFlatIntegrationTime, "2"},
        {txtNumberOfFlats, "10"},
    };
    for (const auto& [box, text] : values) box->setText(QString::fromLatin1(text));
}

void mdiSNRCalc::cboCamera_Click(int index) {
    // Guards against -1 from an empty combo and against a combo longer than the camera table.
    if (index < 0 || size_t(index) >= KOR::Cameras.size()) return;
    const CameraSpec& c = KOR::Cameras[size_t(index)];
    txtGain->setText(NumberFormat::General(c.Gain));
    txtReadoutNoise->setText(NumberFormat::General(c.ReadoutNoise));
    txtDarkCurrent->setText(NumberFormat::General(c.DarkCurrent));
    txtCCDTemp->setText(NumberFormat::General(c.DarkTemp));
    txtFWCap->setText(NumberFormat::General(c.FullWell));
}

// The dark current of the selected camera scaled to the typed temperature.
void mdiSNRCalc::txtCCDTemp_Changed() {
    const int index = cboCamera->currentIndex();
    // Index 0 is excluded along with no selection, so for the first camera entry the dark-current
    // box is left as it is.
    if (index <= 0 || size_t(index) >= KOR::Cameras.size()) return;
    const CameraSpec& c = KOR::Cameras[size_t(index)];
    const float T = StringOps::TextToSingle(txtCCDTemp->text());
    try {
        // Example: a camera rated 1 at 0 °C with 12 typed gives 4, shown as "4.0" with at most
        // four decimals.
        txtDarkCurrent->setText(NumberFormat::Format(SNRCalc::ScaledDarkCurrent(c.DarkCurrent, c.DarkTemp, T), "0.0###"));
    } catch (const KorError&) {
        computingError();
    }
}

void mdiSNRCalc::cmdEvaluateSNR_Click() {
    using SNRCalc::Box;
    using SNRCalc::Label;
    // The switch covers every Box, so box is never left null.
    auto read = [this](Box b) {
        QLineEdit* box = nullptr;
        switch (b) {
        case Box::Gain: box = txtGain; break;
        case Box::ReadoutNoise: box = txtReadoutNoise; break;
        case Box::DarkCurrent: box = txtDarkCurrent; break;
        case Box::FullWell: box = txtFWCap; break;
        case Box::Images: box = txtNumberOfImages; break;
        case Box::ObjectFlux: box = txtObjectFlux; break;
        case Box::SkyFlux: box = txtSkyFlux; break;
        case Box::ImageTime: box = txtImageIntegrationTime; break;
        case Box::Darks: box = txtNumberOfDarks; break;
        case Box::DarkTime: box = txtDarkIntegrationTime; break;
        case Box::Flats: box = txtNumberOfFlats; break;
        case Box::FlatFlux: box = txtFlatFlux; break;
        case Box::FlatTime: box = txtFlatIntegrationTime; break;
        }
        return StringOps::TextToSingle(box->text());
    };
    auto write = [this](Label l, const QString& text) {
        // The labels are listed in the order of the Label enum, because the enum's value is used
        // as the index.
        QLabel* const labels[] = {lblRawImageSNR, lblRawImageStats, lblDarkFrameSNR, lblDarkStats,
                                  lblFlatFrameSNR, lblFlatFrameStats, lblCalibratedSNR, lblResults};
        labels[int(l)]->setText(text);
    };
    try {
        // Evaluate reads and writes as it goes, so a KorError leaves the labels filled up to the
        // failing step.
        SNRCalc::Evaluate(read, write);
    } catch (const KorError&) {
        computingError();
    }
}
