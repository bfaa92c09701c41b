// Window tests of the single-star tools: a document window holding a plane of
// synthetic stars, releases routed to the active tool, a settings store
// emptied before each test and the data log's text.
#pragma once
#include <QFile>

#include "../document/inspectionfixture.h"
#include "document/dochandle.h"
#include "photfixture.h"
#include "settings/settingsstore.h"
#include "base/numberformat.h"
#include "base/stringops.h"

class StarWindowTest : public InspectionTest {
protected:
    void SetUp() override {
        InspectionTest::SetUp();
        QFile::remove(Settings::StorePath());
        frmMLog::unload();
    }
    void TearDown() override {
        frmMLog::unload();
        InspectionTest::TearDown();
    }

    // A document of plane p, captioned "[n] stars.fts"; its slot.
    int16_t image(const VBArray<float>& p, float exposure = 0) {
        const int16_t s = create(itImageFrame, int16_t(p.count(1)), int16_t(p.count(2)));
        doc(s).CopyToFPDImage(p);
        doc(s).Exposure = exposure;
        doc(s).SetCaption(QStringLiteral("[%1] stars.fts").arg(doc(s).Number));
        doc(s).DisplayImage(true, false, false, 0, 0);
        return s;
    }
    // A left release at (x, y) on the current document, routed to the active tool.
    void click(float x, float y) {
        mdiDoc& d = doc(DocManagement::CurrentDoc);
        d.XPixelUp = x;
        d.YPixelUp = y;
        ToolManagement::CallMouseEntry(ToolManagement::ActiveTool, ToolManagement::MouseEvent::Release,
                                       DocHandle::ofSlot(DocManagement::CurrentDoc), 1, 0);
    }
    static int count(const QString& text, const QString& part) { return int(text.count(part)); }
};

// A 120 x 100 plane of sky 100 with a Gaussian star (peak 5000, sigma 2) at
// (60.3, 50.6).
inline VBArray<float> StarField() {
    VBArray<float> p = photfix::Plane(120, 100, 100);
    photfix::AddStar(p, 60.3, 50.6, 5000, 2, 2);
    return p;
}
