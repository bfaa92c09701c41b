// Window tests of the image arithmetic tools: documents made with a chosen
// running Number and plane.
#pragma once
#include "../document/inspectionfixture.h"

class ImageToolTest : public InspectionTest {
protected:
    // A document whose Number is `number`, with plane f, a file name and a
    // caption; displayed, so its statistics are known.
    template <typename F>
    int16_t make(int32_t number, int w, int h, F f) {
        DocManagement::DocCounter = number - 1;
        const int16_t s = create(itImageFrame, int16_t(w), int16_t(h));
        doc(s).CopyToFPDImage(planeOf(w, h, f));
        doc(s).FileName = QStringLiteral("file%1.fts").arg(number);
        doc(s).SetCaption(QStringLiteral("[%1] file%1.fts").arg(number));
        doc(s).DisplayImage(true, false, false, 0, 0);
        return s;
    }
    VBArray<float> plane(int16_t s) {
        VBArray<float> p;
        doc(s).CopyFromFPDImage(p);
        return p;
    }
};
