// The panel's life, the image list, the pixel readout, the refresh from the
// current document, the view histogram and the Imager tab. The Display tab
// is in mdiview_adjust.cpp, the Defaults tab in mdiview_defaults.cpp.
#include "mdiview.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <algorithm>

#include "docmanagement.h"
#include "error/korerror.h"
#include "fileio/fitstext.h"
#include "mdidoc.h"
#include "panelsteps.h"
#include "settings/cameras.h"
#include "base/boxdefaults.h"
#include "base/doevents.h"
#include "base/host.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "ui_mdiview.h"

namespace {
mdiView* g_panel = nullptr;

// The camera-table entry at index, or nullptr: a typed camera name leaves
// documents at -1, and loaders may store any number.
const CameraSpec* cameraAt(int index) {
    if (index < 0 || size_t(index) >= KOR::Cameras.size()) return nullptr;
    return &KOR::Cameras[size_t(index)];
}

mdiDoc* currentDoc() { return DocManagement::DocOrNull(DocManagement::CurrentDoc); }
}  // namespace

mdiView& mdiView::load() {
    if (g_panel) return *g_panel;
    auto* panel = new mdiView;
    if (KOR::Host* main = KOR::host()) {
        QMdiSubWindow* sub = main->childArea()->addSubWindow(
            panel, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // The panel stays until the program ends: its window never closes.
        sub->installEventFilter(panel);
    }
    panel->Form_Load();
    // The panel comes with the first image: a tool that reads its values
    // before any image is open loads it unseen.
    if (DocManagement::FirstOpenDoc() != 0)
        panel->ShowPanel();
    else
        KOR::OuterWindow(panel)->hide();
    return *panel;
}

mdiView* mdiView::ifLoaded() { return g_panel; }

mdiView::mdiView(QWidget* parent) : QWidget(parent), ui(new Forms::Ui_mdiView) {
    ui->setupUi(this);
    KOR::LocaliseBoxDefaults(this);
    // The colour values keep their row while hidden, so that the controls
    // below do not move as the mouse goes between colour and grey images.
    for (QLabel* l : {ui->lblRed, ui->lblGrn, ui->lblBlu}) {
        QSizePolicy p = l->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        l->setSizePolicy(p);
    }
    g_panel = this;
    // Installed before its load runs, so that nothing the load starts loads a second panel.
    DisplayPanel::install(this);
    connectControls();
}

mdiView::~mdiView() {
    if (g_panel == this) {
        g_panel = nullptr;
        DisplayPanel::uninstall(this);
    }
    delete ui;
}

QRadioButton* mdiView::opbDefaultDisplayMode(int i) const {
    return findChild<QRadioButton*>(QStringLiteral("opbDefaultDisplayMode_%1").arg(i));
}
QPushButton* mdiView::cmdBandC(int i) const { return findChild<QPushButton*>(QStringLiteral("cmdBandC_%1").arg(i)); }

void mdiView::connectControls() {
    // Selections and ticks set by code run their handlers as a user's do.
    connect(ui->cboCurrent, &QComboBox::currentIndexChanged, this, &mdiView::cboCurrent_Click);
    connect(ui->cboCamera, &QComboBox::currentIndexChanged, this, &mdiView::cboCamera_Click);
    connect(ui->chkNegative, &QCheckBox::toggled, this, &mdiView::chkNegative_Click);
    connect(ui->chkGuessCamera, &QCheckBox::toggled, this, &mdiView::chkGuessCamera_Click);
    // The defaults' negative box answers the user only: Recall and Reset set it
    // among the other boxes, before the range check reads them all.
    connect(ui->chkDefaultNegative, &QCheckBox::clicked, this, &mdiView::RangeCheckSettings);
    for (int i = 0; i < 3; ++i)
        connect(opbDefaultDisplayMode(i), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) opbDefaultDisplayMode_Click(i);
        });
    // A typed camera name selects no entry of the list.
    connect(ui->cboCamera->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        QSignalBlocker block(ui->cboCamera);
        ui->cboCamera->setCurrentIndex(-1);
        ui->cboCamera->setEditText(text);
    });

    connect(ui->txtBlack, &QLineEdit::returnPressed, this, &mdiView::txtBlack_Enter);
    connect(ui->txtWhite, &QLineEdit::returnPressed, this, &mdiView::txtWhite_Enter);
    connect(ui->txtGamma, &QLineEdit::returnPressed, this, &mdiView::txtGamma_Enter);
    connect(ui->txtZoom, &QLineEdit::returnPressed, this, &mdiView::txtZoom_Enter);
    connect(ui->updBlack, &UpDown::UpClick, this, &mdiView::updBlack_UpClick);
    connect(ui->updBlack, &UpDown::DownClick, this, &mdiView::updBlack_DownClick);
    connect(ui->updWhite, &UpDown::UpClick, this, &mdiView::updWhite_UpClick);
    connect(ui->updWhite, &UpDown::DownClick, this, &mdiView::updWhite_DownClick);
    connect(ui->updGamma, &UpDown::UpClick, this, &mdiView::updGamma_UpClick);
    connect(ui->updGamma, &UpDown::DownClick, this, &mdiView::updGamma_DownClick);
    connect(ui->updZoom, &UpDown::UpClick, this, &mdiView::updZoom_UpClick);
    connect(ui->updZoom, &UpDown::DownClick, this, &mdiView::updZoom_DownClick);
    for (int i = 0; i < 4; ++i) connect(cmdBandC(i), &QPushButton::clicked, this, [this, i] { cmdBandC_Click(i); });
    connect(ui->sldChangingSpeed, &QSlider::valueChanged, this, &mdiView::sldChangingSpeed_Change);
    connect(ui->cmdAuto, &QPushButton::clicked, this, &mdiView::cmdAuto_Click);
    connect(ui->cmdAutoMinMax, &QPushButton::clicked, this, &mdiView::cmdAutoMinMax_Click);
    connect(ui->cmdUnStretch, &QPushButton::clicked, this, &mdiView::cmdUnStretch_Click);

    for (QLineEdit* box : {ui->txtDefaultLoPoint, ui->txtDefaultHiPoint, ui->txtDefaultBlack, ui->txtDefaultWhite,
                           ui->txtDefaultZoom, ui->txtDefaultGamma, ui->txtDefaultIgnore})
        connect(box, &QLineEdit::returnPressed, this, &mdiView::RangeCheckSettings);
    connect(ui->txtMonitorGamma, &QLineEdit::returnPressed, this, &mdiView::txtMonitorGamma_Enter);
    connect(ui->cmdDefaultCurrent, &QPushButton::clicked, this, &mdiView::cmdDefaultCurrent_Click);
    connect(ui->cmdDefaultAll, &QPushButton::clicked, this, &mdiView::cmdDefaultAll_Click);
    connect(ui->cmdSaveSettings, &QPushButton::clicked, this, &mdiView::cmdSaveSettings_Click);
    connect(ui->cmdRetrieveSettings, &QPushButton::clicked, this, &mdiView::cmdRetrieveSettings_Click);
    connect(ui->cmdDefaultSettings, &QPushButton::clicked, this, &mdiView::cmdDefaultSettings_Click);
    connect(ui->cmdSetPixelSize, &QPushButton::clicked, this, &mdiView::cmdSetPixelSize_Click);

    // Clicks into the boxes that take effect on Enter mark a pending edit.
    for (QLineEdit* box : {ui->txtBlack, ui->txtWhite, ui->txtGamma, ui->txtZoom, ui->txtDefaultLoPoint,
                           ui->txtDefaultHiPoint, ui->txtDefaultBlack, ui->txtDefaultWhite, ui->txtDefaultZoom,
                           ui->txtDefaultGamma, ui->txtDefaultIgnore, ui->txtMonitorGamma})
        box->installEventFilter(this);
}

bool mdiView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == parentWidget()) {
        event->ignore();
        return true;
    }
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::MouseButtonPress) markPending(box);
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (box == ui->txtBlack) txtBlack_DblClick();
            if (box == ui->txtWhite) txtWhite_DblClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void mdiView::markPending(QLineEdit* box) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 160));
    box->setPalette(p);
}

// Back to the program's palette, whatever colours it has now.
void mdiView::clearPending(QLineEdit* box) { box->setPalette(QPalette()); }

void mdiView::Form_Load() {
    KOR::OuterWindow(this)->move(0, 0);
    // Our displays have no palettes to select and realise.
    ui->SSTab1->setCurrentIndex(0);
    ChangeSpeed = 10;
    cmdRetrieveSettings_Click();

    ImageSource = QStringLiteral("Unknown");
    ui->txtImageSource->setText(ImageSource);
    PixelWidth = PixelHeight = 1;
    ui->txtPixelWidth->setText(NumberFormat::BoxText(QStringLiteral("1.00")));
    ui->txtPixelheight->setText(NumberFormat::BoxText(QStringLiteral("1.00")));
    Gain = 1.0f;
    ui->txtGain->setText(NumberFormat::BoxText(QStringLiteral("1.0")));
    AspectRatio = 1;
    ReadoutNoise = 10.0f;
    ui->txtReadoutNoise->setText(NumberFormat::BoxText(QStringLiteral("10.0")));
    fillCameraList();
    ui->chkGuessCamera->setChecked(KOR::AssumeCamera);
}

// Filled without signals (a filling list selects its first entry by itself),
// then the current document's camera is selected, so its handler runs once.
void mdiView::fillCameraList() {
    {
        QSignalBlocker block(ui->cboCamera);
        ui->cboCamera->clear();
        for (const CameraSpec& c : KOR::Cameras) ui->cboCamera->addItem(c.Name);
        ui->cboCamera->setCurrentIndex(-1);
    }
    int wanted = 0;
    if (DocManagement::CurrentDoc != 0) {
        const mdiDoc* doc = currentDoc();
        wanted = doc && cameraAt(doc->CameraType) ? doc->CameraType : -1;
    }
    if (wanted < ui->cboCamera->count()) ui->cboCamera->setCurrentIndex(wanted);
}

void mdiView::ShowPanel() {
    shown_ = true;
    KOR::OuterWindow(this)->show();
    show();
}

void mdiView::EnablePanel() { setEnabled(true); }

int mdiView::PanelWidth() { return KOR::OuterWindow(this)->width(); }

// ---- Image list ----

void mdiView::UpdateDocList() {
    // The selection below activates a window, whose activation refreshes the
    // panel and so comes back here: that call has nothing to add.
    if (listing_) return;
    if (DocManagement::FirstOpenDoc() == 0) return;
    // Loaded unseen before the first image: that image shows it.
    if (!shown_) ShowPanel();
    listing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{listing_};
    int remembered = -1;
    {
        QSignalBlocker block(ui->cboCurrent);
        ui->cboCurrent->clear();
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i) {
            // Free slots hold no document; a hidden one is no image to choose
            // (while a load makes it current for a moment it stays listed).
            if (i != DocManagement::CurrentDoc ? !DocManagement::InSight(i) : !DocManagement::DocOrNull(i)) continue;
            if (i == DocManagement::CurrentDoc) remembered = ui->cboCurrent->count();
            ui->cboCurrent->addItem(DocManagement::DocSlots[size_t(i)].Caption, int(i));
        }
        ui->cboCurrent->setCurrentIndex(-1);
    }
    ui->cboCurrent->setCurrentIndex(remembered >= 0 ? remembered : 0);
}

void mdiView::ClearDocList() {
    QSignalBlocker block(ui->cboCurrent);
    ui->cboCurrent->clear();
}

void mdiView::RenameListedDoc(int16_t slot, const QString& caption) {
    const int index = ui->cboCurrent->findData(int(slot));
    if (index >= 0) ui->cboCurrent->setItemText(index, caption);
}

void mdiView::cboCurrent_Click() {
    const int index = ui->cboCurrent->currentIndex();
    if (index < 0) return;
    mdiDoc* doc = DocManagement::DocOrNull(int16_t(ui->cboCurrent->itemData(index).toInt()));
    if (!doc) return;
    doc->ZOrder();
}

// ---- Values other code reads and sets ----

void mdiView::GetDefaultDisplayValues() {
    PanelValues::GetDefaultDisplayValues();
    ui->txtGamma->setText(StringOps::SingleToText(CurrentGamma));
    ui->txtZoom->setText(NumberFormat::Format(CurrentZoom * 100.0f, QStringLiteral("##00.00")) + QLatin1Char('%'));
    ui->chkNegative->setChecked(CurrentNegative);
}

void mdiView::GetBoxBlackWhite(float& NewBlack, float& NewWhite) {
    NewBlack = StringOps::TextToSingle(ui->txtBlack->text());
    NewWhite = StringOps::TextToSingle(ui->txtWhite->text());
}

// ---- Pixel readout ----

void mdiView::UpdateXYPV() {
    const mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
    ui->lblPixelX->setText(QString::number(NumberFormat::RoundToInt16(doc.PixelX)));
    ui->lblPixelY->setText(QString::number(NumberFormat::RoundToInt16(doc.PixelY)));
    ui->lblPixVal->setText(StringOps::SingleToText(doc.PixelVal));
    for (QLabel* l : {ui->lblRed, ui->lblGrn, ui->lblBlu}) l->setVisible(false);
}

void mdiView::UpdateXYColor() {
    const mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
    ui->lblRed->setText(StringOps::SingleToText(doc.RedVal));
    ui->lblGrn->setText(StringOps::SingleToText(doc.GrnVal));
    ui->lblBlu->setText(StringOps::SingleToText(doc.BluVal));
    for (QLabel* l : {ui->lblRed, ui->lblGrn, ui->lblBlu}) l->setVisible(true);
}

// ---- Refresh from the current document ----

void mdiView::UpdateView() {
    const mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
    UserBlack = doc.Black;
    UserWhite = doc.White;
    CurrentNegative = doc.Negative;
    CurrentGamma = float(doc.Gamma);
    CurrentZoom = doc.Zoom;
    if (const CameraSpec* c = cameraAt(doc.CameraType)) ImageSource = c->Name;
    PixelHeight = doc.PixelHeight;
    PixelWidth = doc.PixelWidth;
    ReadoutNoise = doc.ReadoutNoise;
    Gain = doc.Gain;
    ReferenceLevel = doc.Median;

    UpdateDocList();
    UpdateCameraSpecs();

    ui->txtBlack->setText(StringOps::SingleToText(UserBlack));
    ui->txtWhite->setText(StringOps::SingleToText(UserWhite));
    ui->chkNegative->setChecked(CurrentNegative);
    ui->txtGamma->setText(NumberFormat::Format(CurrentGamma, QStringLiteral("0.00")));
    ui->txtMonitorGamma->setText(NumberFormat::Format(KOR::MonitorGamma, QStringLiteral("0.00")));
    ui->txtZoom->setText(NumberFormat::Format(CurrentZoom * 100.0f, QStringLiteral("0.0#")) + QLatin1Char('%'));
    UpdateViewHistogram(UserBlack, UserWhite);
}

void mdiView::UpdateViewHistogram(float NewBlack, float NewWhite) {
    UserBlack = NewBlack;
    UserWhite = NewWhite;
    ui->txtBlack->setText(StringOps::SingleToText(UserBlack));
    ui->txtWhite->setText(StringOps::SingleToText(UserWhite));
    DocManagement::Docs(DocManagement::CurrentDoc).ImageStatistics_ViewHistogram(ViewHisto, UserBlack, UserWhite);
    float top = 0;
    for (int32_t i = 0; i <= 255; ++i) {
        ViewHisto(i) = PanelSteps::BarHeight(ViewHisto(i));
        top = std::max(top, ViewHisto(i));
    }
    if (top < 2) top = 2;
    ui->picHisto->Clear(top);
    for (int32_t i = 0; i <= 255; ++i)
        if (ViewHisto(i) > 0) ui->picHisto->Line(i, ViewHisto(i));
    KOR::DoEvents();
}

void mdiView::UpdateNoDocsLeft() {
    ui->txtBlack->setText(QStringLiteral("0"));
    ui->txtWhite->setText(QStringLiteral("0"));
    // Gamma 1.00, as its box reads it back in any locale.
    ui->txtGamma->setText(NumberFormat::General(1.0f));
    ui->txtZoom->setText(QStringLiteral("100%"));
    ui->picHisto->Clear();
    {
        // Nothing is left to redisplay.
        QSignalBlocker block(ui->chkNegative);
        ui->chkNegative->setChecked(false);
    }
    for (QLabel* l : {ui->lblPixelX, ui->lblPixelY, ui->lblPixVal, ui->lblRed, ui->lblGrn, ui->lblBlu}) l->clear();
    ClearDocList();
    if (ui->cboCamera->count() > 0) ui->cboCamera->setCurrentIndex(0);
    for (QLineEdit* box : {ui->txtPixelWidth, ui->txtPixelheight, ui->txtGain, ui->txtReadoutNoise})
        box->setText(QStringLiteral("1"));
}

// ---- Imager tab ----

// Each step that cannot run is left out and the next runs.
void mdiView::UpdateCameraSpecs() {
    mdiDoc* doc = currentDoc();
    const CameraSpec* camera = doc ? cameraAt(doc->CameraType) : nullptr;
    if (camera) ImageSource = camera->Name;
    if (doc) {
        PixelHeight = doc->PixelHeight;
        PixelWidth = doc->PixelWidth;
        Gain = doc->Gain;
        ReadoutNoise = doc->ReadoutNoise;
    }
    if (camera) {
        ui->txtImageSource->setText(ImageSource);
        QSignalBlocker block(ui->cboCamera);
        ui->cboCamera->setCurrentIndex(ui->cboCamera->findText(ImageSource, Qt::MatchExactly));
        ui->cboCamera->setEditText(ImageSource);
    }
    if (doc) {
        const QString f = QStringLiteral("##0.00#");
        ui->txtPixelWidth->setText(NumberFormat::Format(PixelWidth, f));
        ui->txtPixelheight->setText(NumberFormat::Format(PixelHeight, f));
        ui->txtGain->setText(NumberFormat::Format(Gain, f));
        ui->txtReadoutNoise->setText(NumberFormat::Format(ReadoutNoise, f));
    }
}

void mdiView::cboCamera_Click() {
    const CameraSpec* c = cameraAt(ui->cboCamera->currentIndex());
    if (!c) return;
    ui->txtPixelWidth->setText(NumberFormat::General(c->PixelWidth).trimmed());
    ui->txtPixelheight->setText(NumberFormat::General(c->PixelHeight).trimmed());
    ui->txtGain->setText(NumberFormat::General(c->Gain).trimmed());
    ui->txtReadoutNoise->setText(NumberFormat::General(c->ReadoutNoise).trimmed());
}

void mdiView::cmdSetPixelSize_Click() {
    if (DocManagement::FirstOpenDoc() == 0) {
        Ui::get().msgBox(QStringLiteral("No images loaded."), Ui::OKOnly, QStringLiteral("Korvane advisory."));
        return;
    }
    ImageSource = ui->txtImageSource->text();
    PixelWidth = StringOps::TextToSingle(ui->txtPixelWidth->text());
    PixelHeight = StringOps::TextToSingle(ui->txtPixelheight->text());
    Gain = StringOps::TextToSingle(ui->txtGain->text());
    bool noiseRead = true;
    try {
        ReadoutNoise = NumberFormat::CSng(ui->txtReadoutNoise->text());
    } catch (const KorError&) {
        noiseRead = false;  // refused below like a negative value
    }
    if (PixelWidth <= 0 || PixelHeight <= 0 || Gain <= 0 || !noiseRead || ReadoutNoise < 0) {
        Ui::get().msgBox(QStringLiteral("Bad camera specification."), Ui::OKOnly,
                         QStringLiteral("Error Setting Pixel Specs"));
        return;
    }
    AspectRatio = PixelWidth / PixelHeight;
    mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
    doc.CameraType = int16_t(ui->cboCamera->currentIndex());
    doc.PixelWidth = PixelWidth;
    doc.PixelHeight = PixelHeight;
    doc.AspectRatio = AspectRatio;
    doc.Gain = Gain;
    doc.ReadoutNoise = ReadoutNoise;
    doc.PixelSizeGuessed = false;
    doc.PixelSizeSet = true;
    RangeCheckSettings();
}

void mdiView::chkGuessCamera_Click() { KOR::AssumeCamera = ui->chkGuessCamera->isChecked(); }
