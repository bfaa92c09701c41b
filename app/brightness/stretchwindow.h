// StretchWindow<Form>: what the brightness scaling and histogram shaping
// windows share. Both have the same controls (their forms name them alike):
// the input window by histogram fractions or pixel values, ten options, the
// output range with clipping and inversion, a plot above the tabs and a
// preview of a reduced copy below the buttons. Each window supplies its
// engine, its options, its plot and its preview stretch; the reset, the box
// reading, the arrows, the preview, the layout and Apply are here.
#pragma once
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "settings/toolwindowload.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "error/korerror.h"
#include "safearray/vbarray.h"
#include "settings/toolparameters.h"
#include "settings/toolregistry.h"
#include "base/arrayops.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/plotbox.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "document/panelwidgets.h"
#include "ui/ui.h"

namespace StretchPreview {
// kor32fp's statistics of a plane with the display panel's Ignore, LoPoint and
// HiPoint over 100,001 counts; Histo receives the counts.
void Statistics(VBArray<float>& plane, VBArray<int32_t>& Histo, float& Min, float& Max, float& Lo, float& Hi);
// Maps plane to view (0..255 between black and white) and draws it into the picture.
void Draw(PictureBox& picture, VBArray<float>& plane, VBArray<uint8_t>& view, float black, float white);
// Each bin h > 0 becomes log10(h + 1), every other 0; the largest, at least 2.
float LogScale(VBArray<float>& bins);
// Fraction table texts: low 0 .. 0.1 and high 0.9 .. 1, eleven each.
QStringList LowFractions();
QStringList HighFractions();
}  // namespace StretchPreview

template <class Form>
class StretchWindow : public QWidget, public ToolManagement::ToolWindow, public Form {
public:
    // Public state of the window (the mode lives in each window under its own name).
    float LoOutputPV = 0, HiOutputPV = 65535;
    bool ClipOutput = true, InvertOutput = false;
    int16_t PreviewMode = 0, CurveVisible = 0, PreviewVisible = 0;

    // What the last reading of the boxes gave (Preview and Apply).
    float LoInputPV = 0, HiInputPV = 0;
    float P1 = 0, P2 = 0, P3 = 0;
    int16_t LoIndex = 7, HiIndex = 6;
    int16_t Reduction = 1;  // the preview's whole reduction factor, x and y alike

    StretchWindow() {
        Form::setupUi(this);
        connect(Form::updLoInput, &UpDown::UpClick, this, [this] { this->fractionArrow(this->LoIndex, this->loTable_, Form::txtLoInput, 1); });
        connect(Form::updLoInput, &UpDown::DownClick, this, [this] { this->fractionArrow(this->LoIndex, this->loTable_, Form::txtLoInput, -1); });
        connect(Form::updHiInput, &UpDown::UpClick, this, [this] { this->fractionArrow(this->HiIndex, this->hiTable_, Form::txtHiInput, 1); });
        connect(Form::updHiInput, &UpDown::DownClick, this, [this] { this->fractionArrow(this->HiIndex, this->hiTable_, Form::txtHiInput, -1); });
        connect(Form::txtLoInput, &QLineEdit::returnPressed, this, [this] { this->txtInput_Enter(Form::txtLoInput); });
        connect(Form::txtHiInput, &QLineEdit::returnPressed, this, [this] { this->txtInput_Enter(Form::txtHiInput); });
        connect(Form::cmdAutoPixelValues, &QPushButton::clicked, this, [this] { this->cmdAutoPixelValues_Click(); });
        connect(Form::updLoInputPV, &UpDown::UpClick, this, [this] { this->updLoInputPV_Click(true); });
        connect(Form::updLoInputPV, &UpDown::DownClick, this, [this] { this->updLoInputPV_Click(false); });
        connect(Form::updHiInputPV, &UpDown::UpClick, this, [this] { this->updHiInputPV_Click(true); });
        connect(Form::updHiInputPV, &UpDown::DownClick, this, [this] { this->updHiInputPV_Click(false); });
        for (QLineEdit* box : {Form::txtLoInputPV, Form::txtHiInputPV, Form::txtLoOutputPV, Form::txtHiOutputPV})
            connect(box, &QLineEdit::returnPressed, this, [this] { this->Redraw(); });
        for (int i = 0; i < 10; ++i)
            connect(optScaling(i), &QRadioButton::clicked, this, [this, i] { this->optScaling_Click(i); });
        for (int i = 0; optPreviewStretch(i); ++i)
            connect(optPreviewStretch(i), &QRadioButton::clicked, this, [this, i] { this->optPreviewStretch_Click(i); });
        connect(Form::chkPreview, &QCheckBox::clicked, this, [this] {
            this->PreviewVisible = this->Form::chkPreview->isChecked() ? 1 : 0;
            this->RearrangeForm();
        });
        connect(Form::chkCurve, &QCheckBox::clicked, this, [this] {
            this->CurveVisible = this->Form::chkCurve->isChecked() ? 1 : 0;
            this->RearrangeForm();
        });
        connect(Form::cmdPreview, &QPushButton::clicked, this, [this] { this->Redraw(); });
        connect(Form::cmdOK, &QPushButton::clicked, this, [this] { this->cmdOK_Click(); });
        connect(Form::cmdCancel, &QPushButton::clicked, this, [this] { this->UnloadTool(); });
    }

    QRadioButton* optScaling(int i) const { return findChild<QRadioButton*>(QStringLiteral("optScaling_%1").arg(i)); }
    QRadioButton* optPreviewStretch(int i) const {
        return findChild<QRadioButton*>(QStringLiteral("optPreviewStretch_%1").arg(i));
    }

    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::OuterWindow(this)->raise(); }

    // Activation: the window becomes the active tool and the input values
    // follow the current document.
    void Form_Activate() {
        ToolManagement::ToolActivated(toolId());
        if (DocManagement::DocsExist) cmdAutoPixelValues_Click();
    }

    // Pixel values at the two fractions of the current document.
    void cmdAutoPixelValues_Click() {
        float lo = StringOps::TextToSingle(Form::txtLoInput->text());
        float hi = StringOps::TextToSingle(Form::txtHiInput->text());
        if (limitsFractions()) {
            if (!(lo >= 0)) lo = 0;
            if (lo > 0.49f) lo = 0.49f;
            if (hi < 0.51f) hi = 0.51f;
            if (hi > 1) hi = 1;
            Form::txtLoInput->setText(StringOps::SingleToText(lo));
            Form::txtHiInput->setText(StringOps::SingleToText(hi));
        }
        float blk = 0, wht = 0;
        DocManagement::Docs(DocManagement::CurrentDoc).ImageStatistics_GetNewBlackAndWhite(lo, hi, blk, wht);
        Form::txtLoInputPV->setText(StringOps::SingleToText(blk));
        Form::txtHiInputPV->setText(StringOps::SingleToText(wht));
    }

    void updLoInputPV_Click(bool up) {
        const float lo = StringOps::TextToSingle(Form::txtLoInputPV->text());
        const float hi = StringOps::TextToSingle(Form::txtHiInputPV->text());
        const float step = (hi - lo) / 100;
        Form::txtLoInputPV->setText(StringOps::SingleToText(up ? lo + step : lo - step));
        Redraw();
    }
    // The high value steps down ten times as far as up.
    void updHiInputPV_Click(bool up) {
        const float lo = StringOps::TextToSingle(Form::txtLoInputPV->text());
        const float hi = StringOps::TextToSingle(Form::txtHiInputPV->text());
        const float width = std::fabs(hi - lo);
        Form::txtHiInputPV->setText(StringOps::SingleToText(up ? hi + width / 100 : hi - width / 10));
        Redraw();
    }

    void fractionArrow(int16_t& index, const QStringList& table, QLineEdit* box, int step) {
        index = int16_t(std::clamp(index + step, 0, 10));
        box->setText(table[index]);
        cmdAutoPixelValues_Click();
        Redraw();
    }

    virtual void txtInput_Enter(QLineEdit* box) = 0;
    virtual void optScaling_Click(int Index) = 0;
    virtual void optPreviewStretch_Click(int Index) = 0;
    // What a change of a control runs: the plot and the preview as the window draws them.
    virtual void Redraw() = 0;

    // Reads the boxes for Preview and Apply; false after the advisory of a
    // refused output range.
    bool ReadBoxes() {
        LoInputPV = StringOps::TextToSingle(Form::txtLoInputPV->text());
        HiInputPV = StringOps::TextToSingle(Form::txtHiInputPV->text());
        LoOutputPV = StringOps::TextToSingle(Form::txtLoOutputPV->text());
        HiOutputPV = StringOps::TextToSingle(Form::txtHiOutputPV->text());
        if (LoInputPV > HiInputPV) std::swap(LoInputPV, HiInputPV);
        if (LoOutputPV > HiOutputPV) std::swap(LoOutputPV, HiOutputPV);
        // A high end of 0 has no relative width: refused like a narrow range.
        if (HiOutputPV == 0 || float((double(HiOutputPV) - LoOutputPV) / HiOutputPV) < 0.001f) {
            Ui::get().msgBox(QStringLiteral("Low and high output values too close."), Ui::OKOnly,
                             QStringLiteral("Korvane advisory."));
            return false;
        }
        ClipOutput = Form::chkClipOutput->isChecked();
        InvertOutput = Form::chkInvertOutput->isChecked();
        readParameters();
        return true;
    }

    // Recomputes and shows the preview of the current settings.
    void Preview() {
        if (frontPreview()) Form::fraView->raise();
        if (!ReadBoxes()) return;
        try {
            SizePreview();
            FillPreviewPlanes();
            processPreview(previewPlane_);
            previewBlackWhite(previewBlack_, previewWhite_);
            StretchPreview::Draw(*Form::picPreview, previewPlane_, previewView_, previewBlack_, previewWhite_);
        } catch (...) {
            KOR::ReportCurrentError(helpContext());
        }
    }

    // Stacks the plot, the tabs, the buttons and the preview for the two aids.
    void RearrangeForm() {
        const bool plot = Form::chkCurve->isChecked(), preview = Form::chkPreview->isChecked();
        const int tabsTop = plot ? 2400 : 60, buttonsTop = plot ? 5280 : 2940, viewTop = plot ? 5640 : 3240;
        const int height = (plot ? 8415 : 6015) - (preview ? 0 : Form::fraView->height() * KOR::TwipsPerPixel);
        Form::fraHistShape->setVisible(plot);
        Form::SSTab1->move(Form::SSTab1->x(), KOR::TwipsToPixels(tabsTop));
        for (QPushButton* b : {Form::cmdPreview, Form::cmdOK, Form::cmdCancel})
            b->move(b->x(), KOR::TwipsToPixels(buttonsTop));
        Form::fraView->move(Form::fraView->x(), KOR::TwipsToPixels(viewTop));
        Form::fraView->setVisible(preview);
        Form::cmdPreview->setVisible(preview);
        KOR::SetHeightTwips(this, height);
        KOR::FitOuterToClient(this);
        if (plot) drawPlot();
        if (preview) {
            if (!plot)
                for (QPushButton* b : {Form::cmdPreview, Form::cmdOK, Form::cmdCancel}) b->raise();
            if (!previewPlane_.empty())
                StretchPreview::Draw(*Form::picPreview, previewPlane_, previewView_, previewBlack_, previewWhite_);
        }
    }

    // Apply: the result in a new document; refusals leave no document behind.
    void cmdOK_Click() {
        if (!ReadBoxes()) return;
        BusyCursor busy;
        const int16_t src = DocManagement::CurrentDoc;
        mdiDoc& s = DocManagement::Docs(src);
        try {
            VBArray<float> plane;
            s.CopyFromFPDImage(plane);
            checkEngine(plane);
        } catch (...) {
            KOR::ReportCurrentError(helpContext());
            return;
        }
        int16_t n = src;
        DocManagement::CreateNewInstance(n, s.ImageType);
        if (n == src) return;
        DocManagement::CopyDocument(src, n);
        mdiDoc& d = DocManagement::Docs(n);
        runEngine(d);
        const QString text = historyText();
        d.SetCaption(QStringLiteral("[%1] ").arg(d.Number) + text +
                     QStringLiteral(" from: [%1]").arg(DocManagement::Docs(src).Number));
        d.AddFITSHistory(text);
        DocManagement::SetMenusForImageType(d.ImageType);
        d.DisplayImage(true, false, true, LoOutputPV, HiOutputPV);
    }

protected:
    // Load: placed (keys <stem>Top and <stem>Left), registered, the active tool, reset.
    void LoadTool(const char* windowName, const char* positionStem) {
        LoadToolWindow(this, windowName, positionStem, toolId());
        Form::SSTab1->setCurrentIndex(0);
        Initform();
    }
    // Unload: the window's values saved under its tool id, then unregistered.
    template <class Record>
    void SaveAndUnregister(const QString& windowName, Record& record) {
        ToolManagement::ActiveTool = toolId();
        record.LoOutputPV = LoOutputPV;
        record.HiOutputPV = HiOutputPV;
        record.CurveVisible = CurveVisible;
        record.PreviewVisible = PreviewVisible;
        record.PreviewMode = PreviewMode;
        ToolManagement::SaveSettingToolParameters(toolId());
        ToolManagement::ToolUnloaded(windowName);
    }
    // The settings of the tool id over the window's values.
    template <class Record>
    void RestoreSettings(Record& record) {
        ToolManagement::GetSettingToolParameters(toolId());
        LoOutputPV = record.LoOutputPV;
        HiOutputPV = record.HiOutputPV;
        CurveVisible = record.CurveVisible;
        PreviewVisible = record.PreviewVisible;
        PreviewMode = record.PreviewMode;
    }
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        UnloadTool();
    }

    virtual ToolManagement::ToolType toolId() const = 0;
    virtual int helpContext() const = 0;
    // Whether "Auto" limits the fractions and writes them back.
    virtual bool limitsFractions() const = 0;
    virtual void readParameters() = 0;
    virtual bool frontPreview() const { return false; }
    virtual void processPreview(VBArray<float>& plane) = 0;
    virtual void previewBlackWhite(float& black, float& white) = 0;
    virtual void drawPlot() = 0;
    virtual void checkEngine(const VBArray<float>& plane) = 0;
    virtual void runEngine(mdiDoc& d) = 0;
    // The result's HISTORY line, which its caption also carries.
    virtual QString historyText() const = 0;

    // The reset steps both windows share, up to the fraction tables: the
    // defaults, the layout without aids, the settings of the tool.
    void ResetDefaults() {
        Form::SSTab1->setCurrentIndex(0);
        LoOutputPV = 0;
        HiOutputPV = 65535;
        CurveVisible = PreviewVisible = PreviewMode = 0;
        LoIndex = 7;
        HiIndex = 6;
        setAids(false, false);
        RearrangeForm();
    }
    void ShowFractions() {
        loTable_ = StretchPreview::LowFractions();
        hiTable_ = StretchPreview::HighFractions();
        Form::txtLoInput->setText(loTable_[LoIndex]);
        Form::txtHiInput->setText(hiTable_[HiIndex]);
        Form::txtLoInputPV->clear();
        Form::txtHiInputPV->clear();
        Form::txtLoOutputPV->setText(NumberFormat::General(LoOutputPV));
        Form::txtHiOutputPV->setText(NumberFormat::General(HiOutputPV));
        cmdAutoPixelValues_Click();
    }
    // Steps of the reset after the function is chosen.
    void ResetOutputsAndPreview() {
        Form::chkClipOutput->setChecked(true);
        Form::chkInvertOutput->setChecked(false);
        if (QRadioButton* o = optPreviewStretch(PreviewMode)) o->setChecked(true);
        SizePreview();
        FillPreviewPlanes();
        const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        previewBlack_ = d.Black;
        previewWhite_ = d.White;
    }
    void setAids(bool curve, bool preview) {
        QSignalBlocker a(Form::chkCurve), b(Form::chkPreview);
        Form::chkCurve->setChecked(curve);
        Form::chkPreview->setChecked(preview);
    }
    void selectOption(QRadioButton* option) {
        QSignalBlocker block(option);
        option->setChecked(true);
    }

    // The whole reduction factor that makes the image about the preview
    // frame's size, and the picture centred in the frame at that size.
    void SizePreview() {
        const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        const int16_t frameW = int16_t(Form::fraPreview->width() * KOR::TwipsPerPixel);
        const int16_t frameH = int16_t(Form::fraPreview->height() * KOR::TwipsPerPixel);
        int a = d.ImageWidth < d.ImageHeight ? int(d.ImageHeight * KOR::TwipsPerPixel / frameH)
                                             : int(d.ImageWidth * KOR::TwipsPerPixel / frameW);
        Reduction = int16_t(std::max(a, 1));
        const int w = KOR::TwipsToPixels(double(d.ImageWidth) * KOR::TwipsPerPixel / Reduction);
        const int h = KOR::TwipsToPixels(double(d.ImageHeight) * KOR::TwipsPerPixel / Reduction);
        if (Form::picPreview->size() != QSize(w, h)) Form::picPreview->resize(w, h);
        Form::picPreview->move(Form::fraPreview->width() / 2 - w / 2, Form::fraPreview->height() / 2 - h / 2);
    }
    // The reduced copy of the current document and the preview plane made from it.
    void FillPreviewPlanes() {
        VBArray<float> copy;
        DocManagement::Docs(DocManagement::CurrentDoc).CopyFromFPDImage(copy);
        ArrayOps::DecimateSingle(copy, reduced_, Reduction, Reduction);
        previewPlane_ = reduced_;
        previewView_.redim2(previewPlane_.lbound(1), previewPlane_.ubound(1), previewPlane_.lbound(2),
                            previewPlane_.ubound(2));
    }

    QStringList loTable_, hiTable_;
    VBArray<float> reduced_, previewPlane_;
    VBArray<uint8_t> previewView_;
    float previewBlack_ = 0, previewWhite_ = 0;
};
