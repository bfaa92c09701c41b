// The magnitude measurement tool on images: the Images tab (disk files,
// on-screen frames, the pick image, calibration on opening), the Aperture tab
// (the boxes' checks, the .MMTA file, the preview and its graphs), the clicks
// that pick the target, comparison and guide stars, and the hand-over of the
// picks to a run. Images are planes of Gaussian stars on a flat sky.
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QTemporaryDir>

#include <cmath>

#include "../document/docfixture.h"
#include "../shell/frameapp.h"
#include "fileio/masterstore.h"
#include "fileio/ccdimage.h"
#include "fileio/fitswrite.h"
#include "document/openimagedocs.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "mmtfixture.h"
#include "fileio/photometry.h"
#include "../photometry/photfixture.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "shell/openhooks.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "planefits.h"

namespace {

using Tool = mdiMagnitudeEstimationTool;
using ToolManagement::ttMagnitudeEstimationTool;
using NumberFormat::Format;

// Colours are packed with PlotBox::RGB so they compare directly with the Color of glyphs and plot
// marks.
constexpr int32_t kRed = PlotBox::RGB(255, 0, 0), kGreen = PlotBox::RGB(0, 255, 0),
                  kYellow = PlotBox::RGB(255, 255, 0), kCyan = PlotBox::RGB(0, 255, 255),
                  kMagenta = PlotBox::RGB(255, 0, 255);

// Star positions of the field: the target and three comparison stars.
struct At {
    float x, y;
};
// Fractional centres let the tests check that centroids land between pixels; the first entry is
// the target.
const At kStars[] = {{40.3f, 50.6f}, {100.2f, 40.7f}, {70.5f, 90.4f}, {130.6f, 80.2f}};

// A 170 x 130 plane of sky 100 with the four stars (peak 5000, sigma 2).
VBArray<float> field() {
    // Sky 100 with Gaussian stars of peak 5000 and sigma 2 gives each star a total light of 2 pi
    // 5000 4, about 125664 counts, the figure the hand checks below use.
    VBArray<float> p = photfix::Plane(170, 130, 100);
    for (const At& s : kStars) photfix::AddStar(p, s.x, s.y, 5000, 2, 2);
    return p;
}

// SetUp calls mmtfix::App before DocTest::SetUp, gives documents a shown window host and points
// the data and image paths at temporary folders. TearDown undoes this, unloading the tool and
// flushing deletions before the store and paths are reset, and deleting the area only after
// DocTest::TearDown.
class MMTPicking : public DocTest {
protected:
    void SetUp() override {
        mmtfix::App();
        DocTest::SetUp();
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
        DocManagement::SetWindowHost(area);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Deleting the settings store and clearing the tool's parameters makes the window open
        // with defaults and no remembered aperture file.
        QFile::remove(Settings::StorePath());
        ToolManagement::Parameters.MagnitudeEstimationTool = {};
        // The two paths and the current folder are put back in TearDown.
        saved_ = {KOR::DataPath, KOR::ImagePath, QDir::currentPath()};
        KOR::DataPath = data.path();
        KOR::ImagePath = images.path();
        Calibration::InitializeMasterStore();
        // The flag starts off; the calibration test sets it through the tool's box.
        Tool::CalibrateOnOpening = false;
        // Images open calibrated for the tool as under the main window.
        KOR::InstallOpenHooks();
    }
    void TearDown() override {
        // The tool is unloaded and its deferred deletions run before the master store, paths and
        // documents are reset.
        Tool::unload();
        flushDeletes();
        Calibration::InitializeMasterStore();
        Tool::CalibrateOnOpening = false;
        KOR::DataPath = saved_[0];
        KOR::ImagePath = saved_[1];
        QDir::setCurrent(saved_[2]);
        DocTest::TearDown();
        delete area;
        flushDeletes();
    }

    // Calls raised while the form appears are dropped, so each test sees only its own messages.
    Tool& open() {
        Tool& w = Tool::showForm();
        ui.calls.clear();
        return w;
    }
    // A grey frame of the plane in memory, loaded from `name`; its slot.
    int16_t image(const VBArray<float>& p, const QString& name, float exposure = 10) {
        // count(1) is the plane's width and count(2) its height; the caption takes the "[number]
        // name" form.
        const int16_t s = create(itImageFrame, int16_t(p.count(1)), int16_t(p.count(2)));
        doc(s).CopyToFPDImage(p);
        doc(s).Exposure = exposure;
        doc(s).OriginalFileName = name;
        doc(s).SetCaption(QStringLiteral("[%1] %2").arg(doc(s).Number).arg(name));
        return s;
    }
    // The tool's pick image made of the field, picked from the on-screen list.
    int16_t pickField(Tool& w) {
        // The field becomes the only grey frame, and choosing on-screen images and then picking
        // makes it the tool's pick image.
        const int16_t s = image(field(), "field.fit");
        w.optFilesOrImages_1->setChecked(true);
        w.optFilesOrImages_Click(1);
        w.cmdSelectStarsonSelectedImage_Click();
        ui.calls.clear();
        return s;
    }
    // A release at (x, y) on the document of the slot, routed as the window routes it.
    void click(int16_t slot, float x, float y) {
        // The release position is set on the document first, then the event is routed to the tool
        // with that document's handle.
        doc(slot).XPixelUp = x;
        doc(slot).YPixelUp = y;
        ToolManagement::CallMouseEntry(ttMagnitudeEstimationTool, ToolManagement::MouseEvent::Release,
                                       DocHandle::ofSlot(slot), 1, 0);
    }
    // A 32-bit FITS file of the plane, written by the program's own writer.
    // The next dialog of files answers these paths (empty: Cancel).
    void chooseFiles(const QStringList& paths, const QString& folder = {}) {
        // Each queued answer serves one file dialog; with none queued the dialog answers as
        // Cancel.
        ui.opens.push_back({paths, folder, 1});
    }
    QStringList texts() const {
        QStringList t;
        // Title and text are joined by "|" so a whole message compares as one string.
        for (const auto& m : ui.messages()) t << m.title + "|" + m.text;
        return t;
    }
    static QStringList rows(const QListWidget* list) {
        QStringList r;
        for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
        return r;
    }
    // The marks of tool 108 on the document, as "kind colour radius text".
    std::vector<GlyphEntry> marks(int16_t slot) {
        // Only glyphs in use and drawn by the tool count, kept in the document's order, which the
        // tests index as aperture, inner, outer and label for each star.
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : doc(slot).Glyphs())
            if (g.InUse && g.Tool == ttMagnitudeEstimationTool) out.push_back(g);
        return out;
    }
    // The star's hard- or soft-edged sums at its centroid found from (x, y),
    // as the tool measures them.
    struct Sums {
        float X, Y, StSum, StPix, SkSum, SkPix;
    };
    Sums softSums(int16_t slot, float x, float y, float aperture, float inner, float outer) {
        mdiDoc& d = doc(slot);
        Sums s{x, y, 0, 0, 0, 0};
        float peak = 0;
        EXPECT_TRUE(d.Photometry_Centroid(aperture, s.X, s.Y));
        // A second centroid starts from the first one's result, so the sums are taken at the
        // refined centre.
        d.Photometry_Centroid(aperture, s.X, s.Y);
        EXPECT_TRUE(d.Photometry_SoftAperture(s.X, s.Y, aperture, inner, outer, s.StSum, s.StPix, s.SkSum, s.SkPix,
                                              peak));
        return s;
    }

    QMdiArea* area = nullptr;
    // Both folders are removed when the fixture is destroyed.
    QTemporaryDir data, images;

private:
    std::array<QString, 3> saved_;
};

// ---- Images tab ----------------------------------------------------------------

TEST_F(MMTPicking, DiskFilesAreListedWithTheirFolderSortedWhenTicked) {
    // One file sets the folder from its path and the list to its bare name; ImageListMax is the
    // last index, 0 for one file.
    Tool& w = open();
    chooseFiles({"/night/alpha.fit"});
    w.cmdSelectDiskFiles_Click();
    EXPECT_EQ(w.ImageFolder, "/night");
    EXPECT_EQ(w.ImageList, QStringList{"alpha.fit"});
    EXPECT_EQ(w.ImageListMax, 0);
    EXPECT_EQ(w.lblPrompt->text(), "Images In Queue = 1");
    EXPECT_EQ(ui.calls.front().title, "Select Files to Measure");

    struct Case {
        bool sorted;
        QStringList expected;
    };
    // Ticked, the names sort without regard to case (alpha, Beta, gamma); unticked, they keep the
    // dialog's order.
    for (const Case& c : {Case{true, {"alpha.fit", "Beta.fit", "gamma.fit"}},
                          Case{false, {"gamma.fit", "alpha.fit", "Beta.fit"}}}) {
        w.chkAlphabeticalFileSort->setChecked(c.sorted);
        chooseFiles({"/n2/gamma.fit", "/n2/alpha.fit", "/n2/Beta.fit"}, "/n2");
        w.cmdSelectDiskFiles_Click();
        EXPECT_EQ(w.ImageFolder, "/n2");
        EXPECT_EQ(w.ImageList, c.expected) << c.sorted;
        EXPECT_EQ(rows(w.lstSelectDiskFile), c.expected);
        EXPECT_EQ(w.lstSelectDiskFile->currentRow(), 0);
        EXPECT_EQ(w.lblPrompt->text(), "Images In Queue = 3");
    }

    // Cancel keeps the list but still turns the two report buttons off.
    w.cmdSecondReport->setEnabled(true);
    w.cmdGraphTimeSeries->setEnabled(true);
    // No answer is queued, so this dialog is cancelled.
    w.cmdSelectDiskFiles_Click();
    EXPECT_EQ(w.ImageList.size(), 3);
    EXPECT_EQ(w.ImageFolder, "/n2");
    EXPECT_EQ(w.lblPrompt->text(), "Images In Queue = 3");
    EXPECT_FALSE(w.cmdSecondReport->isEnabled());
    EXPECT_FALSE(w.cmdGraphTimeSeries->isEnabled());
}

TEST_F(MMTPicking, TheOnScreenListHoldsGreyFramesSortedBySourceName) {
    Tool& w = open();
    // No document: the list is emptied and the pick is refused.
    w.lstAvailable->addItem("stale");
    w.optFilesOrImages_1->setChecked(true);
    w.optFilesOrImages_Click(1);
    EXPECT_EQ(w.lstAvailable->count(), 0);
    EXPECT_EQ(w.lblListAvailableImages->text(), "No images are currently open.");
    w.cmdSelectStarsonSelectedImage_Click();
    EXPECT_EQ(texts(), QStringList{"Korvane Advisory|No images are currently open."});

    const int16_t zeta = image(field(), "zeta.fit");
    // A colour image is never listed.
    create(itColor, 4, 3);
    const int16_t alpha = image(field(), "Alpha.fit");
    w.optFilesOrImages_Click(1);
    // Rows sort by source name regardless of case, while ImageList holds the full captions in the
    // same order.
    EXPECT_EQ(rows(w.lstAvailable), (QStringList{"Alpha.fit", "zeta.fit"}));
    EXPECT_EQ(w.ImageList, (QStringList{doc(alpha).Caption(), doc(zeta).Caption()}));
    EXPECT_EQ(w.lblPrompt->text(), "Images In Queue = 2");
    EXPECT_TRUE(w.ImagesChosen);
    EXPECT_TRUE(w.lblListAvailableImages->text().startsWith("The sorted list of images"));

    // Several rows selected: refused, and no earlier pick leaves the prompt.
    ui.calls.clear();
    w.lstAvailable->selectAll();
    w.cmdSelectStarsonSelectedImage_Click();
    EXPECT_EQ(texts(), QStringList{"Korvane Advisory|Select one image for selecting stars..."});
    EXPECT_FALSE(w.PickImage.alive());
    EXPECT_EQ(w.lblPrompt->text(), "Images In Queue = 2");

    w.lstAvailable->clearSelection();
    w.lstAvailable->item(1)->setSelected(true);
    // Set to 2 to show that a new pick restarts the star picking at the target.
    w.Stars.PickIndex = 2;
    w.cmdSelectStarsonSelectedImage_Click();
    EXPECT_EQ(w.PickImage.get(), &doc(zeta));
    EXPECT_FALSE(w.PickImageOpenedByTool);
    EXPECT_EQ(w.Stars.PickIndex, 0);
    EXPECT_EQ(doc(zeta).CurrentGlyph, cgCrossPointer);
    EXPECT_EQ(w.lblPrompt->text(), "You have selected: " + doc(zeta).Caption());

    // Switching back to disk files keeps the on-screen captions.
    w.optFilesOrImages_Click(0);
    EXPECT_EQ(w.ImageList.size(), 2);

    // A listed image closed since: refused, and the list is rebuilt.
    w.optFilesOrImages_Click(1);
    // The row still names the closed frame, so picking it fails and the list is rebuilt from what
    // is open.
    DocManagement::CloseDoc(zeta);
    w.lstAvailable->clearSelection();
    w.lstAvailable->item(1)->setSelected(true);
    ui.calls.clear();
    w.cmdSelectStarsonSelectedImage_Click();
    EXPECT_EQ(texts(), QStringList{"Korvane Advisory|Select one image for selecting stars..."});
    EXPECT_EQ(rows(w.lstAvailable), QStringList{"Alpha.fit"});

    // Only colour images open: the list says there is no frame.
    DocManagement::CloseDoc(alpha);
    w.optFilesOrImages_Click(1);
    EXPECT_EQ(w.lstAvailable->count(), 0);
    // With no frame listed the queue count drops to zero.
    EXPECT_EQ(w.lblListAvailableImages->text(), "No grey image frames are open.");
    EXPECT_EQ(w.lblPrompt->text(), "Images In Queue = 0");
}

TEST_F(MMTPicking, TheDiskPickOpensTheFileAndAFileThatFailsKeepsThePick) {
    // The file holds the field uncalibrated, so its corner pixel is the sky level 100.
    WritePlaneFITS(images.filePath("one.fit"), field());
    Tool& w = open();
    // No file has been chosen yet, so the disk pick has nothing to open.
    w.cmdOpenDiskFiletoSelectStars_Click();
    EXPECT_EQ(texts(), QStringList{"Korvane|Select one image...."});

    chooseFiles({images.filePath("one.fit")});
    w.cmdSelectDiskFiles_Click();
    w.cmdOpenDiskFiletoSelectStars_Click();
    mdiDoc* d = w.PickImage.get();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(w.PickImageOpenedByTool);
    EXPECT_EQ(d, &doc(DocManagement::CurrentDoc));
    EXPECT_EQ(d->Caption(), QString("[%1] one.fit").arg(d->Number));
    EXPECT_EQ(w.lblPrompt->text(), "You have selected: " + d->Caption());
    EXPECT_TRUE(w.ImagesChosen);
    EXPECT_EQ(d->CurrentGlyph, cgCrossPointer);
    EXPECT_EQ(d->GetFPDPixel(0, 0), 100.0f);

    // The same file again opens a second window, which becomes the pick.
    w.cmdOpenDiskFiletoSelectStars_Click();
    EXPECT_NE(w.PickImage.get(), d);
    // The first window stays open; only the pick moves to the new one.
    EXPECT_NE(DocManagement::DocOrNull(d->Tag), nullptr);

    // A file that does not open: the opener says why and the pick stays.
    const DocHandle before = w.PickImage;
    // Deleting the file makes the next open fail.
    QFile::remove(images.filePath("one.fit"));
    ui.calls.clear();
    w.cmdOpenDiskFiletoSelectStars_Click();
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(w.PickImage.get(), before.get());
}

TEST_F(MMTPicking, TheToolCalibratesTheFramesItOpensWhenAsked) {
    const VBArray<float> plane = field();
    WritePlaneFITS(images.filePath("raw.fit"), plane);
    // A master dark of 10 over the whole 170 x 130 plane, with the loaded, enabled and ready flags
    // all set to -1.
    Calibration::MasterDark = photfix::Plane(170, 130, 10);
    Calibration::DarkLoaded = -1;
    Calibration::DarkEnabled = -1;
    Calibration::CalibrationReady = -1;
    Tool& w = open();
    ASSERT_TRUE(w.chkCalibrate->isChecked());
    chooseFiles({images.filePath("raw.fit")});
    w.cmdSelectDiskFiles_Click();

    struct Case {
        bool ticked;
        int32_t tool;
        float dark;
    };
    // Only with the box ticked and this tool active does opening subtract the dark, turning sky
    // 100 into 90.
    for (const Case& c : {Case{true, ttMagnitudeEstimationTool, 10}, Case{false, ttMagnitudeEstimationTool, 0},
                          Case{true, ToolManagement::ttNone, 0}}) {
        w.chkCalibrate->setChecked(c.ticked);
        w.cmdSelectDiskFiles_Click();
        // The flag is copied from the box; the active tool decides.
        ToolManagement::ActiveTool = c.tool;
        const DocHandle h = FileIO::OpenImageAsDocument(w.ImageFolder, w.ImageList[0]);
        ASSERT_TRUE(h.alive());
        EXPECT_EQ(h.get()->GetFPDPixel(0, 0), 100.0f - c.dark) << c.ticked << c.tool;
        // The star pixel loses the same 10, so the dark comes off the whole frame, not just the
        // sky.
        EXPECT_EQ(h.get()->GetFPDPixel(40, 51), plane(40, 51) - c.dark);
    }
    // Through the pick itself, with the tool active.
    ToolManagement::ActiveTool = ttMagnitudeEstimationTool;
    w.chkCalibrate->setChecked(true);
    w.cmdOpenDiskFiletoSelectStars_Click();
    // Sky 100 less the dark's 10.
    EXPECT_EQ(w.PickImage.get()->GetFPDPixel(5, 5), 90.0f);
}

// ---- Aperture tab -----------------------------------------------------------------

TEST_F(MMTPicking, TheApertureBoxesCheckTheirValuesOnEnter) {
    Tool& w = open();
    // A key press before Enter makes the check run as it would after typing.
    const auto enter = [&](QLineEdit* box, const QString& text) {
        ui.calls.clear();
        box->setText(text);
        EntryBox::Of(box)->KeyPress('x');
        EntryBox::Of(box)->Enter();
    };
    const auto box = [](QLineEdit* b) { return b->text().toStdString(); };
    // The defaults are aperture 6, inner 9, outer 15 and zero point 20, the values the steps below
    // start from.
    w.cmdDefaultApertureProperties_Click();
    EXPECT_EQ(w.fraApertureProperties->title(), " APERTURE = Default Values");

    // An aperture of 12 exceeds the inner radius 9 and is cut to it without a message.
    enter(w.txtStarD, "12");
    EXPECT_EQ(box(w.txtStarD), "9.0");
    EXPECT_TRUE(texts().isEmpty());

    // An inner radius above the outer pushes the outer to inner plus 3, which is 23.
    enter(w.txtInner, "20");
    EXPECT_EQ(box(w.txtOuter), "23.0");
    EXPECT_EQ(box(w.txtInner), "20.0");
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|Inner cannot be greater than Outer."});

    enter(w.txtOuter, "60");
    EXPECT_EQ(box(w.txtOuter), "60.0");
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|Outer should not be greater than 50 except in special cases."});

    // An outer radius below the inner is set back to inner plus 3, with a message.
    enter(w.txtOuter, "4");
    EXPECT_EQ(box(w.txtOuter), "23.0");
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|Outer cannot be less than Inner."});

    enter(w.txtStarD, "1.5");
    EXPECT_EQ(box(w.txtStarD), "1.5");
    EXPECT_EQ(texts(),
              QStringList{"Korvane advisory|Aperture should not be less than 2.0 except in special cases."});

    enter(w.txtZeroPoint, "-1");
    EXPECT_EQ(box(w.txtZeroPoint), "-1.00");
    EXPECT_EQ(w.ZeroPoint, -1.0f);
    EXPECT_EQ(texts(),
              QStringList{"Korvane advisory|Zero Point should not be less negative except in special cases."});
    EXPECT_FALSE(EntryBox::Of(w.txtZeroPoint)->Uncommitted());

    // A non-numeric zero point stays in the box uncommitted, and ZeroPoint keeps -1.
    enter(w.txtZeroPoint, "abc");
    EXPECT_EQ(box(w.txtZeroPoint), "abc");
    EXPECT_TRUE(EntryBox::Of(w.txtZeroPoint)->Uncommitted());
    EXPECT_EQ(w.ZeroPoint, -1.0f);
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|Zero Point must be numeric."});

    // A radius that is no number puts all four boxes back.
    enter(w.txtOuter, "abc");
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|Aperture, Inner, and Outer radii must be numeric."});
    EXPECT_EQ(QStringList({w.txtStarD->text(), w.txtInner->text(), w.txtOuter->text(), w.txtZeroPoint->text()}),
              QStringList({"6.0", "9.0", "15.0", "20.0"}));
    EXPECT_TRUE(EntryBox::Of(w.txtOuter)->Uncommitted());
}

TEST_F(MMTPicking, ApertureFilesSaveAsCardsAndReadBackChecked) {
    Tool& w = open();
    w.cmdDefaultApertureProperties_Click();
    // The box text reaches the file as the ZEROPOIN card.
    w.txtZeroPoint->setText("21.50");
    ui.saves.push_back({data.filePath("Mine.MMTA"), 1});
    w.cmdSaveApertureProperties_Click();
    EXPECT_EQ(w.APERTUREfile, "Mine.MMTA");
    EXPECT_EQ(w.fraApertureProperties->title(), " APERTURE = Mine.MMTA");
    const QByteArray bytes = mmtfix::ReadFile(data.filePath("Mine.MMTA"));
    // Six cards of 80 bytes: 78 characters padded with spaces, then CR LF; FILETYPE is the first
    // card and ZEROPOIN the fifth.
    ASSERT_EQ(bytes.size(), 6 * 80);
    EXPECT_EQ(bytes.left(80).toStdString(),
              QByteArray("FILETYPE=             APERTURE /Aperture properties file").leftJustified(78).toStdString() +
                  "\r\n");
    EXPECT_EQ(bytes.mid(4 * 80, 80).toStdString(),
              QByteArray("ZEROPOIN=                21.50 /Photometric zero point").leftJustified(78).toStdString() +
                  "\r\n");

    struct Case {
        mmtfix::CardList cards;
        QString message;
        QStringList boxes;
    };
    // A wrong FILETYPE and a missing one each bring a message and leave the boxes as they were. A
    // valid file sets the keys it holds and leaves the outer box, which it lacks, at 3.
    const Case cases[] = {
        {{{"FILETYPE", "OBSERVER"}, {"APERTURE", "4.0"}}, "Korvane advisory.|Not an APERTURE file.",
         {"1", "2", "3", "4"}},
        {{{"APERTURE", "4.0"}}, "Korvane advisory.|Not an Korvane MMT data file.", {"1", "2", "3", "4"}},
        {{{"FILETYPE", "APERTURE"}, {"APERTURE", "4.0"}, {"INNERANN", "7.5"}, {"ZEROPOIN", "19"}}, {},
         {"4.0", "7.5", "3", "19"}},
    };
    for (const Case& c : cases) {
        QLineEdit* const boxes[] = {w.txtStarD, w.txtInner, w.txtOuter, w.txtZeroPoint};
        // Known values 1 to 4 show which boxes a read changes.
        for (int i = 0; i < 4; ++i) boxes[i]->setText(QString::number(i + 1));
        mmtfix::WriteFile(data.filePath("t.MMTA"), mmtfix::Cards(c.cards));
        ui.calls.clear();
        w.ReadApertureFile(data.filePath("t.MMTA"), "t.MMTA");
        EXPECT_EQ(texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(QStringList({boxes[0]->text(), boxes[1]->text(), boxes[2]->text(), boxes[3]->text()}), c.boxes);
    }
    EXPECT_EQ(w.APERTUREfile, "t.MMTA");
    EXPECT_EQ(w.fraApertureProperties->title(), "APERTURE = t.MMTA");

    // The remembered file is read when the window opens.
    Tool::unload();
    flushDeletes();
    Tool& again = Tool::showForm();
    EXPECT_EQ(again.txtInner->text(), "7.5");
    EXPECT_EQ(again.fraApertureProperties->title(), "APERTURE = t.MMTA");
}

TEST_F(MMTPicking, ThePreviewMeasuresTheClickedStar) {
    Tool& w = open();
    w.cmdDefaultApertureProperties_Click();
    w.cmdDefaultInstrumentProperties_Click();
    // A graph asked for before any image is picked.
    w.opbGraphChoice_Click(0);
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|On the Images tab, select an image."});
    EXPECT_EQ(w.sstBigTab->currentIndex(), 2);

    const int16_t s = pickField(w);
    // On tab 3 a click on the pick image is a preview measurement.
    w.sstBigTab->setCurrentIndex(3);
    click(s, 41, 51);
    EXPECT_TRUE(texts().isEmpty());
    const Sums m = softSums(s, 41, 51, 6, 9, 15);
    float electrons = 0, noise = 0;
    // 10 is the frame's exposure and 20 the default zero point.
    const float mag = Photometry::SoftApertureMagnitude(m.StSum, m.SkSum, m.StPix, m.SkPix, 10, 20);
    const float sigma =
        Photometry::SoftApertureMagnitudeSigma(m.StSum, m.SkSum, m.StPix, m.SkPix, 1, 1, 10, electrons, noise);
    EXPECT_EQ(w.lblRawInstrumentalMag->text(), Format(mag, "##0.000"));
    EXPECT_EQ(w.lblSigmaMag->text(), QChar(0xB1) + Format(sigma, "##0.000"));
    // By hand: flux 2 pi 5000 4 = 125664, 98.9% inside 3 sigma, over 10 s.
    EXPECT_NEAR(mag, 20 - 2.5 * std::log10(125664 * (1 - std::exp(-4.5)) / 10), 0.01);
    EXPECT_EQ(w.lblMag->text(), "PV");
    EXPECT_EQ(w.lblProfAperture->text(), "Aperture = 6.0");
    EXPECT_EQ(w.lblProfAnnulus->text(), "9.0 > Annulus > 15.0");
    EXPECT_EQ(w.lblSkyPV->text(), StringOps::SingleToText(m.SkSum / m.SkPix));

    // Aperture circle first in yellow, then the inner and outer annulus, the outer in red, all at
    // the refined centroid.
    const auto circles = marks(s);
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[0].Radius, 6.0f);
    EXPECT_EQ(circles[0].Color, kYellow);
    EXPECT_EQ(circles[1].Radius, 9.0f);
    EXPECT_EQ(circles[2].Radius, 15.0f);
    EXPECT_EQ(circles[2].Color, kRed);
    EXPECT_EQ(circles[0].X1, m.X);
    EXPECT_EQ(circles[0].Y1, m.Y);

    // Curve of growth: apertures 1.0, 1.5 ... 9.0, centred on the sample at 6.0.
    w.opbGraphChoice_1->setChecked(true);
    w.opbGraphChoice_Click(1);
    std::vector<double> radii;
    const PlotBox::Mark* centre = nullptr;
    for (const PlotBox::Mark& k : w.picRadialProfile->marks()) {
        if (k.point && k.Color == kYellow) radii.push_back(k.X1);
        // The one mark of width 2 is the sample at the working aperture 6.0, at the preview's own
        // magnitude.
        if (k.Width == 2) centre = &k;
    }
    ASSERT_EQ(radii.size(), 18u);  // the point (0, 0) and 17 radii
    // Steps of 0.5 from 1.0 to 9.0 give (9 - 1) / 0.5 + 1 = 17 radii.
    EXPECT_EQ(radii[1], 1.0);
    EXPECT_EQ(radii[17], 9.0);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(float(centre->Y1), mag);
    EXPECT_EQ(w.lblMaxPV->text(), Format(mag - 0.4f, "##0.000"));
    EXPECT_EQ(w.lblProfAperture->text(), "Aperture: 6.0 pixels");
    EXPECT_EQ(w.lblProfAnnulus->text(), "Inner: 9.0");

    w.opbGraphChoice_2->setChecked(true);
    w.opbGraphChoice_Click(2);
    EXPECT_EQ(w.lblMag->text(), "SNR");
    EXPECT_FALSE(w.picRadialProfile->marks().empty());

    // Empty sky, and a star whose annulus leaves the image.
    for (const At& at : {At{10, 10}, At{160, 60}}) {
        // For the second point a fifth star goes at (160.2, 60.4), where an outer radius of 15
        // would reach x = 175, past the plane's last column 169.
        if (at.x > 150) {
            VBArray<float> p = field();
            photfix::AddStar(p, 160.2, 60.4, 5000, 2, 2);
            doc(s).CopyToFPDImage(p);
        }
        // Either refusal clears both magnitudes and the graph.
        click(s, at.x, at.y);
        EXPECT_TRUE(w.lblPrompt->text() == "No centroid" || w.lblPrompt->text() == "Unsuitable for photometry")
            << w.lblPrompt->text().toStdString();
        EXPECT_EQ(w.lblRawInstrumentalMag->text(), "");
        EXPECT_EQ(w.lblSigmaMag->text(), "");
        EXPECT_TRUE(w.picRadialProfile->marks().empty());
    }
    // The last click is the edge star, so its refusal is the one left showing.
    EXPECT_EQ(w.lblPrompt->text(), "Unsuitable for photometry");
}

// ---- Picking the stars ------------------------------------------------------------

TEST_F(MMTPicking, ClicksFillTheStarListInOrderAndMarkEachStar) {
    Tool& w = open();
    w.cmdDefaultApertureProperties_Click();
    // Four entries, named by function: target V, then C1, C2 and K.
    w.Stars.CreateNew(3, 2);
    const char* const functions[] = {"V", "C1", "C2", "K"};
    for (int i = 0; i < 4; ++i) w.Stars.StarList[std::size_t(i)].StarFunction = functions[i];
    const int16_t s = pickField(w);
    w.sstBigTab->setCurrentIndex(4);

    // Blank sky: nothing is filled and the target still waits.
    click(s, 10, 10);
    EXPECT_EQ(texts(), QStringList{"Korvane advisory.|Could not determine a centroid."});
    EXPECT_EQ(w.Stars.PickIndex, 0);

    for (int i = 0; i < 4; ++i) {
        // Each click is a pixel off its star, and the centroid pulls it back within 0.1.
        click(s, kStars[i].x + 1, kStars[i].y - 1);
        const MMTStar& e = w.Stars.StarList[std::size_t(i)];
        EXPECT_TRUE(e.Selected);
        EXPECT_NEAR(e.StarX, kStars[i].x, 0.1);
        EXPECT_NEAR(e.StarY, kStars[i].y, 0.1);
        // The prompt counts comparison stars picked so far: 0 after the target, 3 after the last.
        EXPECT_EQ(w.lblPrompt->text(), QString("Comp Stars Selected = %1 out of 3 available.").arg(i));
    }
    EXPECT_EQ(w.Stars.CompStarsSelected, 3);
    ui.calls.clear();
    // One more pick after all three comparison stars is refused.
    click(s, kStars[0].x, kStars[0].y);
    EXPECT_EQ(texts(), QStringList{"Korvane advisory.|You have already selected all of the comparison stars."});

    // Aperture, inner, outer and label of each star, in its colours.
    const auto m = marks(s);
    // Four marks per star: aperture, inner, outer and the label.
    ASSERT_EQ(m.size(), 16u);
    // Each pair holds the aperture circle's colour, then the colour of the inner circle and label:
    // green and yellow for the target, green and cyan for comparisons, red and magenta for K.
    const int32_t colours[][2] = {{kGreen, kYellow}, {kGreen, kCyan}, {kGreen, kCyan}, {kRed, kMagenta}};
    for (int i = 0; i < 4; ++i) {
        const GlyphEntry* g = &m[std::size_t(4 * i)];
        EXPECT_EQ(g[0].Color, colours[i][0]) << i;
        EXPECT_EQ(g[0].Radius, 6.0f);
        EXPECT_EQ(g[1].Color, colours[i][1]);
        EXPECT_EQ(g[2].Radius, 15.0f);
        EXPECT_EQ(g[3].Text, functions[i]);
        EXPECT_EQ(g[3].Color, colours[i][1]);
        // The label sits to the star's right by the outer radius, 15.
        EXPECT_EQ(g[3].X1, w.Stars.StarList[std::size_t(i)].StarX + 15);
    }

    // Deselect clears positions and marks; the next click is the target again.
    w.cmdDeselectStars_Click();
    EXPECT_TRUE(marks(s).empty());
    EXPECT_EQ(w.Stars.PickIndex, 0);
    // The comparison count stays at 3 until the next pick resets it.
    EXPECT_EQ(w.Stars.CompStarsSelected, 3);
    EXPECT_FALSE(w.Stars.StarList[2].Selected);
    EXPECT_EQ(w.Stars.StarList[2].StarX, 0.0f);
    w.sstBigTab->setCurrentIndex(3);
    click(s, kStars[2].x, kStars[2].y);  // a preview leaves its circles
    w.sstBigTab->setCurrentIndex(4);
    click(s, kStars[1].x, kStars[1].y);
    // Only the new target's four marks remain, so the preview's circles do not outlast the pick.
    EXPECT_EQ(marks(s).size(), 4u);
    EXPECT_NEAR(w.Stars.StarList[0].StarX, kStars[1].x, 0.05);
    // After Deselect the click fills the target entry, so the field's second star lands in entry 0
    // and no comparison is counted.
    EXPECT_EQ(w.Stars.CompStarsSelected, 0);
}

TEST_F(MMTPicking, ClicksElsewhereAreRefused) {
    Tool& w = open();
    w.cmdDefaultApertureProperties_Click();
    const int16_t other = image(field(), "other.fit");
    // With no pick image any click is refused.
    click(other, kStars[0].x, kStars[0].y);
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|On the Images tab, select an image."});

    const int16_t s = pickField(w);
    w.sstBigTab->setCurrentIndex(4);
    // Once a pick exists, clicks on another document neither pick a star nor mark it.
    click(other, kStars[0].x, kStars[0].y);
    EXPECT_EQ(texts(), QStringList{"Korvane advisory.|Click on the image you picked on the Images tab."});
    EXPECT_EQ(w.Stars.PickIndex, 0);
    EXPECT_TRUE(marks(other).empty());

    ui.calls.clear();
    // On tab 0 a click only brings the three-line guidance message.
    w.sstBigTab->setCurrentIndex(0);
    click(s, kStars[0].x, kStars[0].y);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "Korvane");
    EXPECT_EQ(ui.messages()[0].text,
              "Test photometry settings from the 'Settings' tab.\r\nDesignate variable and comp stars from the "
              "'Stars' tab.\r\nChoose a guide star from the 'Execute' tab.");
}

TEST_F(MMTPicking, TheGuideStarIsCentroidedWithinAQuarterOfTheSearchRadius) {
    Tool& w = open();
    w.cmdDefaultApertureProperties_Click();
    const int16_t s = pickField(w);
    w.sstBigTab->setCurrentIndex(6);

    // Before any preview or pick the annulus has not been read.
    click(s, kStars[0].x, kStars[0].y);
    // Even a click right on the star fails here.
    EXPECT_EQ(w.lblPrompt->text(), "Failed to select guide star. Try again.");
    EXPECT_FALSE(w.GuideStarSelected);

    // One preview is enough to make the guide search possible.
    w.sstBigTab->setCurrentIndex(3);
    click(s, kStars[1].x, kStars[1].y);
    w.sstBigTab->setCurrentIndex(6);
    // A click 15 pixels off the star: its light lies outside 6 pixels (radius
    // 20) and inside 10 (radius 40).
    struct Case {
        const char* radius;
        bool found;
    };
    for (const Case& c : {Case{"20", false}, Case{"40", true}}) {
        w.txtGuideStarSearchRadius->setText(c.radius);
        click(s, kStars[0].x + 15, kStars[0].y);
        EXPECT_EQ(w.GuideStarSelected, c.found) << c.radius;
    }
    EXPECT_NEAR(w.GuideX, kStars[0].x, 0.2);
    EXPECT_EQ(w.lblPrompt->text(), "Guide star coordinates: " + Format(w.GuideX, "###0.00") + ", " +
                                       Format(w.GuideY, "###0.00"));
    // By hand: 20 - 2.5 log10 of the net sum, no exposure.
    EXPECT_NEAR(w.GuideMag, 20 - 2.5 * std::log10(125664 * (1 - std::exp(-4.5))), 0.05);

    w.txtGuideStarSearchRadius->setText("20");
    // A click on the star itself succeeds with the smaller radius too.
    click(s, kStars[2].x, kStars[2].y);
    EXPECT_NEAR(w.GuideX, kStars[2].x, 0.05);
    // Two crosses with their circles beside the preview's three circles.
    int lines = 0, circles = 0;
    for (const GlyphEntry& g : marks(s)) {
        if (g.Color != kYellow) continue;
        lines += g.Kind == gkLine;
        circles += g.Kind == gkCircle && g.Radius >= 20.0f;  // 40, then 20
    }
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(circles, 2);
    // Three preview circles plus, for each of two guide picks, one circle and two lines: 3 + 6.
    EXPECT_EQ(marks(s).size(), 3u + 6u);
}

// ---- Hand-over --------------------------------------------------------------------

TEST_F(MMTPicking, ThePicksReachTheStoreAndTheAstrometry) {
    Tool& w = open();
    // Entries 0 to 3 get names, positions and a magnitude per filter. Entry i in filter b has 10 +
    // i + b with sigma 0.01 b, so entry 2 in filter 1 gives 13 and 0.01.
    w.Stars.CreateNew(3, 2);
    w.Stars.SetFilterName(0, "V");
    w.Stars.SetFilterName(1, "B");
    for (int i = 0; i <= 3; ++i) {
        MMTStar& e = w.Stars.StarList[std::size_t(i)];
        e.StarName = QString("S%1").arg(i);
        e.StarRA = 150.123456789 + i;
        e.StarDEC = 30.5 - i;
        for (int b = 0; b < 2; ++b)
            w.Stars.StdMagTable[std::size_t(i)][std::size_t(b)] = {"", 10.0f + i + b, 0.01f * b};
    }
    // Only two comparison stars are picked, so entry 3 reaches neither store.
    w.Stars.CompStarsSelected = 2;
    // The chart code reaches the store trimmed and in upper case.
    w.txtChartDate->setText(" x123 ");
    // Both stores are sized before the Send calls fill them.
    w.MMTPhotometry->PrepareToReceiveData(1, 3, 2);
    w.MMTAstrometry->PrepareToReceiveData(1, 3);
    w.txtStarD->setText("5.5");
    w.txtInner->setText("8.5");
    w.txtOuter->setText("14");
    w.SendApertureProperties();
    w.SendFilters();
    w.SendTargetStar();
    w.SendCompStars();
    EXPECT_EQ(w.MMTPhotometry->mAperture, 5.5f);
    EXPECT_EQ(w.MMTPhotometry->mInner, 8.5f);
    EXPECT_EQ(w.MMTPhotometry->mOuter, 14.0f);
    EXPECT_EQ(w.MMTPhotometry->mAAVSOChart, "X123");
    EXPECT_EQ(w.MMTPhotometry->mFilterArray, (QStringList{"V", "B"}));
    EXPECT_EQ(w.MMTPhotometry->mStarName[0], "S0");
    // The photometry keeps right ascension as a float, so it is compared after the same narrowing;
    // the astrometry keeps the double.
    EXPECT_EQ(w.MMTPhotometry->mStarRA[0], float(150.123456789));
    EXPECT_EQ(w.MMTPhotometry->mStarName[2], "S2");
    EXPECT_EQ(w.MMTPhotometry->mCompMag(2, 1).Mag, 13.0f);
    EXPECT_EQ(w.MMTPhotometry->mCompMag(2, 1).Sigma, 0.01f);
    EXPECT_FALSE(w.MMTPhotometry->mStarDefined[3]);
    // Reference star indices follow the star list, so reference 1 carries entry 1's 151.123456789
    // and reference 2 entry 2's 28.5.
    EXPECT_EQ(w.MMTAstrometry->RefStarRA[1], 151.123456789);
    EXPECT_EQ(w.MMTAstrometry->RefStarDEC[2], 28.5);
    // Only the picked comparison stars; the target is none.
    EXPECT_EQ(w.MMTAstrometry->RefStarRA[3], 0.0);
    EXPECT_EQ(w.MMTAstrometry->RefStarRA[0], 0.0);
}

}  // namespace
