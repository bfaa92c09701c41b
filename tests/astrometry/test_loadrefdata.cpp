// "Load Ref  Data" on the Astrometry Tool: the source's reader, the overlay
// centred on the image at angle 0 and toggled, and the reference-star file
// dialog with its reader by extension.
#include <QApplication>
#include <QTimer>

#include "../document/inspectionfixture.h"
#include "../kor32/quorrelfiles.h"
#include "astrometry/catalogues/refstarfiles.h"
#include "astrometry/mdiastrotool.h"
#include "astrometry/overlay/frmselectoverlay.h"
#include "astrometry/overlay/overlaypanel.h"
#include "astrometry/quorrelreader.h"
#include "fileio/documenttypes.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "base/busy.h"
#include "surveycatalogues.h"

namespace {

using Astrometry::AstroOverlay;
using Astrometry::ReferenceFileKind;

class LoadRefDataTest : public InspectionTest {
protected:
    // Removes the settings store and clears every catalogue path, so each reader starts by asking
    // for its folder; ProgramPath is pointed into the temporary folder until TearDown restores it.
    void SetUp() override {
        InspectionTest::SetUp();
        QFile::remove(Settings::StorePath());
        savedProgram = KOR::ProgramPath;
        KOR::ProgramPath = dir.filePath("program");
        KOR::HubblePath = KOR::USNOPath = KOR::USNOSAPath = KOR::UCAC2Path = KOR::QuorrelPath = {};
    }
    void TearDown() override {
        // The tool is unloaded before the paths are restored, so it does not carry into the next
        // test.
        mdiAstroTool::unload();
        KOR::ProgramPath = savedProgram;
        KOR::HubblePath = KOR::USNOPath = KOR::USNOSAPath = KOR::UCAC2Path = KOR::QuorrelPath = {};
        InspectionTest::TearDown();
    }
    // A 200 × 150 image of 9 µm pixels and the tool on it.
    mdiAstroTool& open() {
        const int16_t s = create(itImageFrame, 200, 150);
        // PixelSizeSet marks the 9 µm size as given rather than defaulted.
        doc(s).PixelWidth = doc(s).PixelHeight = 9;
        doc(s).PixelSizeSet = true;
        return mdiAstroTool::get();
    }
    // The dialog replaced by a choice of source.
    static void choose(mdiAstroTool& w, int32_t source) {
        // Instead of showing the dialog the command only gets source set on the overlay field; w
        // is captured by reference, so the tool must outlive the command.
        w.Tool().ShowSelectOverlay = [&w, source] { w.Tool().overlay.Field.OverlaySource = source; };
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(SurveyCatalogues::writeFile(path, bytes));
        return path;
    }
    static QByteArray gscFile(int stars) {
        // A header line then one CRLF-ended line per star: star i at RA 6 + 0.001 i, Dec 20 + 0.01
        // i and magnitude 900 + i, so three stars end at 902.
        QByteArray b = AstroOverlay::GSCHeader().toLatin1() + "\r\n";
        for (int i = 0; i < stars; ++i)
            b += AstroOverlay::GSCLine(6 + i * 0.001, 20 + i * 0.01, int16_t(900 + i)).toLatin1() + "\r\n";
        return b;
    }
    static std::vector<GlyphEntry> lines(const mdiDoc& d) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == AstroOverlay::kTool && g.Kind == gkLine) out.push_back(g);
        return out;
    }

    QTemporaryDir dir;
    QString savedProgram;
};

TEST(ReferenceFileKinds, ExtensionInAnyCaseChoosesTheReader) {
    // Only the file name's last extension counts, in any case: .ref, .gsc, .dat1 and .bin pick
    // their readers; any other, none, a dotted folder or .ref.txt falls to the USNO extract
    // reader.
    struct Case {
        const char* path;
        ReferenceFileKind kind;
    } cases[] = {{"/d/x.Ref", ReferenceFileKind::HSTRef},     {"/d/x.REF", ReferenceFileKind::HSTRef},
                 {"/d/overlay.gsc", ReferenceFileKind::GSC},  {"/d/a.Dat1", ReferenceFileKind::DAT1},
                 {"/d/a.bin", ReferenceFileKind::Bin},        {"/d/x.csv", ReferenceFileKind::USNOExtract},
                 {"/d/x.txt", ReferenceFileKind::USNOExtract}, {"/d/x.gz", ReferenceFileKind::USNOExtract},
                 {"/d/noext", ReferenceFileKind::USNOExtract}, {"/d.ref/noext", ReferenceFileKind::USNOExtract},
                 {"/d/x.ref.txt", ReferenceFileKind::USNOExtract}};
    for (const Case& c : cases) EXPECT_EQ(Astrometry::ReferenceFileKindOf(c.path), c.kind) << c.path;
}

// Each source runs its reader; with no catalogue folder set each one's
// first question shows which ran.
TEST_F(LoadRefDataTest, EachSourceRunsItsReader) {
    mdiAstroTool& w = open();
    const struct {
        int32_t source;
        const char* kind;
        const char* title;
    } cases[] = {{0, "folder", "Location of Hubble GSC"},
                 {1, "folder", "Locate Quorrel's GSCData directory"},
                 {2, "folder", "Location of USNO-SA2.0"},
                 {3, "folder", "Location of USNO-A2.0 CDROM"},
                 {4, "folder", "Location of UCAC2"},
                 {5, "open", "Select Hubble Guidestar File"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        choose(w, c.source);
        ui.calls.clear();
        w.cmdLoadRefData_Click();
        // The first folder or open dialog is the reader's own question, since every catalogue path
        // was cleared.
        const auto asked = std::find_if(ui.calls.begin(), ui.calls.end(),
                                        [](auto& call) { return call.kind == "folder" || call.kind == "open"; });
        ASSERT_NE(asked, ui.calls.end());
        EXPECT_EQ(asked->kind, c.kind);
        EXPECT_EQ(asked->title, c.title);
        // After each run the busy flag is off and the button is enabled again.
        EXPECT_FALSE(KOR::Busy);
        EXPECT_TRUE(w.cmdLoadRefData->isEnabled());
    }
    // Source 5 ran last, so the last call is its open dialog, with this filter list and no initial
    // name.
    const ScriptedUi::Call& open = ui.calls.back();
    EXPECT_EQ(open.text,
              "Hubble GSC Files (*.ref)|*.ref|Quorrel GSC Files (*.gsc)|*.gsc|Celestial Object Reference Network "
              "Files (*.dat1,*.bin)|*.dat1;*.bin|USNO Files (*.txt,*.html,*.gz)|*.txt;*.html;*.gz|All Guidstar "
              "Files (*.ref,*.gsc,*.dat1,*.bin,*.txt,*.html,*.gz)|*.ref;*.gsc;*.dat1;*.bin;*.txt;*.html;*.gz|All "
              "Files (*.*)|*.*");
    EXPECT_EQ(open.initialName, "");
}

// Through the real "Select Overlay" dialog: the Quorrel source over a field
// at 0 h, 0°; the overlay is centred at (Xmax \ 2, Ymax \ 2), turned back to
// angle 0 and shown.
TEST_F(LoadRefDataTest, CatalogueLoadIsCentredUnrotatedAndShown) {
    using namespace quorrelfiles;
    // Writes a Quorrel band file under the name the reader looks for.
    auto write = [&](int band, const std::vector<Star>& stars) {
        const Bytes b = bandFile(stars);
        file(Astrometry::Quorrel::BandFileName(band), QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
    };
    // Band 0 is empty; bands 35 and 36 hold one star each, at 0.005 h and 23.995 h, either side of
    // 0 h and of 0°.
    write(0, {});
    write(35, {{rawRA(0.005), rawDec(35, 0.1), 900}});
    write(36, {{rawRA(23.995), rawDec(36, -0.1), 950}});
    KOR::QuorrelPath = dir.path() + '/';
    mdiAstroTool& w = open();
    // A slider value of 1500 is 15°, so the load must be seen turning the angle back to 0.
    w.Panel()->hsbRotate->setValue(1500);
    ASSERT_EQ(w.Tool().overlay.Angle, 15);
    // Runs once the modal dialog's event loop starts: picks the Quorrel option and presses OK.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<frmSelectOverlay*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->optSource(Astrometry::OptionOfSource(Astrometry::osQuorrel))->click();
        d->cmdOK->click();
    });
    ui.answers = {Ui::No};
    w.cmdLoadRefData_Click();
    const AstroOverlay& ov = w.Tool().overlay;
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Overlay contains 2 stars. Save overlay to file?"});
    ASSERT_EQ(ov.List.hstars, 2);
    EXPECT_EQ(ov.List.OverlayMag[1], 900);
    EXPECT_EQ(ov.List.OverlayMag[2], 950);
    EXPECT_TRUE(w.cmdRef->isEnabled());
    EXPECT_EQ(ov.hsamoff, 99);
    EXPECT_EQ(ov.hlinoff, 74);
    EXPECT_EQ(ov.Angle, 0);
    EXPECT_EQ(w.Panel()->hsbRotate->value(), 0);
    EXPECT_EQ(w.Panel()->txtRotate->text(), "0");
    EXPECT_TRUE(ov.Overlay);
    const auto cross = lines(doc(DocManagement::CurrentDoc));
    ASSERT_EQ(cross.size(), 2u);
    EXPECT_EQ(cross[0].X1, 103);
    EXPECT_EQ(cross[0].X2, 95);
    EXPECT_EQ(cross[0].Y1, 74);
    EXPECT_EQ(cross[1].X1, 99);
}

// A cancelled file dialog loads nothing, yet the command still re-centres
// and toggles: pressed while shown, the overlay ends hidden.
TEST_F(LoadRefDataTest, CancelledFileDialogStillToggles) {
    mdiAstroTool& w = open();
    choose(w, Astrometry::osReferenceFile);
    AstroOverlay& ov = w.Tool().overlay;
    // A star already in the list shows that cancelling loads nothing and keeps what was there.
    ov.List.Add(6, 20, 800);
    // No scripted file is queued, so the open dialog is cancelled; the overlay still toggles on.
    w.cmdLoadRefData_Click();
    EXPECT_TRUE(ov.Overlay);
    EXPECT_EQ(ov.List.hstars, 1);
    EXPECT_EQ(ov.HubName, "");
    EXPECT_FALSE(w.cmdRef->isEnabled());
    // A second press toggles it off and removes the cross.
    w.cmdLoadRefData_Click();
    EXPECT_FALSE(ov.Overlay);
    EXPECT_EQ(ov.List.hstars, 1);
    EXPECT_EQ(lines(doc(DocManagement::CurrentDoc)).size(), 0u);
}

TEST_F(LoadRefDataTest, ReferenceFileIsReadOrItsErrorShown) {
    mdiAstroTool& w = open();
    choose(w, Astrometry::osReferenceFile);
    // The upper-case .GSC extension still picks the GSC reader.
    const QString good = file("stars.GSC", gscFile(3));
    // One queued answer: the chosen file, its folder and a filter index.
    ui.opens = {{{good}, dir.path(), 6}};
    w.cmdLoadRefData_Click();
    const AstroOverlay& ov = w.Tool().overlay;
    EXPECT_EQ(ov.List.hstars, 3);
    EXPECT_EQ(ov.List.OverlayMag[3], 902);
    EXPECT_EQ(ov.HubName, good);
    EXPECT_TRUE(w.cmdRef->isEnabled());
    EXPECT_TRUE(ui.messages().empty());

    w.cmdRef->setEnabled(false);
    // A header with no stars is an error: the box names the file, the list is emptied and cmdRef
    // stays disabled, though HubName already holds the path.
    const QString header = file("header.gsc", gscFile(0));
    ui.opens = {{{header}, dir.path(), 6}};
    w.cmdLoadRefData_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR|An error was encountered while processing " + header});
    EXPECT_EQ(ov.HubName, header);
    EXPECT_FALSE(w.cmdRef->isEnabled());
    EXPECT_EQ(ov.List.hstars, 0);
}

}  // namespace
