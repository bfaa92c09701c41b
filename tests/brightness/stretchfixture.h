// Window tests of the brightness scaling and histogram shaping tools: documents
// in an MDI area, the tools' settings sections cleared before every test.
#pragma once
#include <QLabel>
#include <QLineEdit>

#include "../document/inspectionfixture.h"
#include "settings/settingsstore.h"
#include "settings/toolparameters.h"

class StretchTest : public InspectionTest {
protected:
    void SetUp() override {
        InspectionTest::SetUp();
        for (const char* s : {"BrightnessScalingTool", "HistogramShapingTool"})
            for (const char* k : {"BrightnessScalingMode", "HistogramShapingMode", "LoOutputPV", "HiOutputPV",
                                  "CurveVisible", "PreviewVisible", "PreviewMode"})
                Settings::DeleteSetting(s, k);
    }
    // A displayed grey document w x h with pixel values f; its slot.
    template <typename F>
    int16_t image(int16_t w, int16_t h, F f) {
        const int16_t slot = create(itImageFrame, w, h);
        doc(slot).CopyToFPDImage(planeOf(w, h, f));
        doc(slot).DisplayImage(true, false, false, 0, 0);
        return slot;
    }
    static void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        emit box->returnPressed();
    }
    static float value(const QLineEdit* box) { return StringOps::TextToSingle(box->text()); }
    int16_t documents() const {
        int16_t n = 0;
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i) n += DocManagement::DocOrNull(i) != nullptr;
        return n;
    }
    QStringList history(int16_t slot) {
        QStringList lines;
        doc(slot).CopyFromHistoryArray(lines);
        return lines;
    }
};
