// Print Setup and Print: the page arithmetic in twips, the jobs printed to
// PDF, and the dialogs' cancel and failure paths.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <vector>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/savefitsas.h"
#include "frameapp.h"
#include "shell/printing.h"
#include "ui/scriptedui.h"

using namespace DocManagement;

namespace {

// Layout takes the page size in twips, the image size in pixels and the pixel aspect ratio; at
// 1440 twips per inch a letter page is 12240 × 15840.
TEST(PrintLayout, FillsTheWidthOrTheHeightBetweenTheMargins) {
    // A letter page in twips: 8.5 x 11 inches.
    const struct {
        int w, h;
        float aspect;
        // canvasW and canvasH are the image in twips at 15 per pixel. An aspect above 1 widens the
        // width and one below 1 stretches the height: 640 × 2 × 15 = 19200 and 480 / 0.5 × 15 =
        // 14400.
        double canvasW, canvasH, width, height;
    } cases[] = {
        {640, 480, 1, 9600, 7200, 9792, 7344},     // landscape: 80 % of the width
        {480, 640, 1, 7200, 9600, 9504, 12672},    // portrait: 80 % of the height
        {640, 480, 2, 19200, 7200, 9792, 3672},    // twice as wide a pixel
        {640, 480, 0.5f, 9600, 14400, 8448, 12672}, // twice as high a pixel
    };
    for (const auto& c : cases) {
        // The margins are a tenth of each side, leaving 9792 × 12672. The canvas fills the width
        // when it is relatively wider than that area, and the height otherwise. In the first case
        // 9600/7200 ≈ 1.33 exceeds 9792/12672 ≈ 0.77, so the width is 9792 and the height 9792 ×
        // 7200/9600 = 7344.
        const Printing::PageLayout L = Printing::Layout(12240, 15840, c.w, c.h, c.aspect);
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.aspect);
        EXPECT_EQ(L.canvasWidth, c.canvasW);
        EXPECT_EQ(L.canvasHeight, c.canvasH);
        EXPECT_EQ(L.left, 1224);
        EXPECT_EQ(L.top, 1584);
        EXPECT_EQ(L.width, c.width);
        EXPECT_EQ(L.height, c.height);
    }
}

// The fixture prints to a PDF in a fresh temporary folder, captures each job's bytes through
// JobEnded and records every on and off of the tool timer.
class Print : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        ResetForStartup();
        DisplayPanel::install(&panel);
        FileIO::SetToolTimer = [this](bool on) { timer.push_back(on); };
        QPrinter& p = Ui::printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath("out.pdf"));
        p.setPageSize(QPageSize(QPageSize::Letter));
        // JobEnded runs once per job, so reading the file at that moment keeps each copy's PDF
        // before the next job writes the same file.
        Printing::JobEnded = [this] {
            QFile f(dir.filePath("out.pdf"));
            f.open(QIODevice::ReadOnly);
            jobs.push_back(f.readAll());
        };
    }
    // The hooks are replaced with ones that capture nothing, so no later call reaches this
    // destroyed fixture through the captured this.
    void TearDown() override {
        Printing::JobEnded = {};
        FileIO::SetToolTimer = [](bool) {};
        ResetForStartup();
        DisplayPanel::install(nullptr);
    }
    // Makes a 64 × 48 document of the given type whose pixels are aspect times as wide as they are
    // high, and displays it so there is an image to print.
    void document(int32_t type, float aspect) {
        CreateNewDocument(64, 48, 0, type);
        mdiDoc& d = Docs(CurrentDoc);
        d.PixelWidth = aspect;
        d.PixelHeight = 1;
        d.AspectRatio = aspect;
        d.DisplayImage(true, true, false, 0, 0);
    }
    static int pages(const QByteArray& pdf) {
        // Counts page objects; the lookahead skips the /Pages tree node.
        return int(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page\\b(?!s)")));
    }

    QTemporaryDir dir;
    ScriptedUi ui;
    PanelValues panel;
    std::vector<bool> timer;
    std::vector<QByteArray> jobs;
};

TEST_F(Print, EachCopyIsAJobOfOnePage) {
    for (int32_t type : {itImageFrame, itColor}) {
        SCOPED_TRACE(type);
        jobs.clear();
        timer.clear();
        ResetForStartup();
        document(type, 2);
        // The scripted print dialog is accepted with 3 copies.
        ui.prints.push_back({true, 3});
        KOR::PrintCurrentImage();
        EXPECT_TRUE(ui.messages().empty());
        ASSERT_EQ(jobs.size(), 3u);
        for (const QByteArray& pdf : jobs) {
            EXPECT_EQ(pages(pdf), 1);
            // The canvas: 64 pixels widened twice by the aspect ratio.
            EXPECT_TRUE(pdf.contains("/Width 128")) << "canvas width";
            EXPECT_TRUE(pdf.contains("/Height 48")) << "canvas height";
        }
        // The tool timer is stopped for the dialog and started again once, not once per copy.
        EXPECT_EQ(timer, (std::vector<bool>{false, true}));
    }
}

TEST_F(Print, CancelledDialogsShowNothingAndTheTimerRunsAgain) {
    document(itImageFrame, 1);
    KOR::PrintCurrentImage();  // the script is empty: cancelled
    KOR::PrintSetup();
    ASSERT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0].kind, "print");
    EXPECT_EQ(ui.calls[1].kind, "printsetup");
    EXPECT_TRUE(jobs.empty());
    // Each dialog stops the timer and starts it again, whether it is cancelled or not.
    EXPECT_EQ(timer, (std::vector<bool>{false, true, false, true}));
}

TEST_F(Print, AFailureShowsItsErrorNumber) {
    document(itImageFrame, 1);
    // A folder that does not exist makes the PDF unwritable, so the job fails.
    Ui::printer().setOutputFileName(dir.filePath("no/such/folder/out.pdf"));
    ui.prints.push_back({true, 1});
    KOR::PrintCurrentImage();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error number 482 occurred.Printer error");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: Print");
    EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
    EXPECT_TRUE(jobs.empty());
    // The timer is restarted on the failure path too.
    EXPECT_EQ(timer, (std::vector<bool>{false, true}));
}

}  // namespace
