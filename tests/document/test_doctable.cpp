// The document table: slots, running numbers, the current document, closing,
// handles and the recent-files list.
#include "docfixture.h"
#include "document/docengines.h"
#include "document/dochandle.h"

using namespace DocManagement;

// Slot starts at -7 so the test shows CreateNewInstance writes the slot it filled rather than
// leaving the argument alone. DocSlots holds UBoundDocs plus one entries, so index 0 is present
// but is never a document.
TEST_F(DocTest, FirstDocumentTakesSlotOneAndNumberOne) {
    int16_t slot = -7;
    CreateNewInstance(slot, itColor);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(CurrentDoc, 1);
    EXPECT_EQ(UBoundDocs(), 1);
    EXPECT_EQ(DocSlots.size(), 2u);
    EXPECT_TRUE(DocsExist);
    EXPECT_EQ(doc(1).Number, 1);
    EXPECT_EQ(doc(1).Tag, 1);
    EXPECT_EQ(doc(1).ImageType, itColor);
    EXPECT_FALSE(doc(1).PreviouslyDisplayed);
    // menus records one entry per menu update, carrying the image type of the document that became
    // current.
    EXPECT_EQ(menus, std::vector<int32_t>{itColor});
    EXPECT_EQ(panel.calls, std::vector<QString>{"UpdateDocList"});
}

TEST_F(DocTest, ClosedSlotIsReusedAndNumbersRunOn) {
    create();
    create();
    create();
    // Closing slot 2 of three makes the lowest open slot, 1, current, and the menus follow that
    // document's image type.
    CloseDoc(2);
    EXPECT_EQ(CurrentDoc, 1);  // the lowest open slot
    EXPECT_EQ(menus.back(), itImageFrame);
    // Numbers run on from the counter and are never reused: the first three documents were 1, 2
    // and 3, so reused slot 2 gets 4 and the new slot 4 gets 5.
    EXPECT_EQ(create(), 2);
    EXPECT_EQ(doc(2).Number, 4);
    EXPECT_EQ(create(), 4);
    EXPECT_EQ(doc(4).Number, 5);
    EXPECT_EQ(UBoundDocs(), 4);
}

TEST_F(DocTest, ReusedSlotStartsFresh) {
    // History and exposure are set here so the next document in this slot can be checked for
    // leftovers.
    int16_t s = create(itImageFrame, 9, 9);
    doc(s).AddFITSHistory("old line");
    doc(s).Exposure = 30;
    // A second document keeps the table from emptying when s is closed.
    create();
    CloseDoc(s);
    EXPECT_EQ(create(itImageFrame, 2, 2), s);
    // A fresh history reads back as an empty element 0, with bound 0.
    EXPECT_EQ(doc(s).GetFITSHistory(0), "");
    EXPECT_EQ(doc(s).FITSHistoryBound(), 0);
    EXPECT_EQ(doc(s).Exposure, 0.0f);
}

TEST_F(DocTest, ClosingTheLastDocumentLeavesNoImageAndKeepsTheCounter) {
    for (int i = 0; i < 5; ++i) create();
    // Closing all five takes the last-document path: no image is loaded, the menus go to itNone
    // and the panel is told no documents are left.
    for (int16_t s = 1; s <= 5; ++s) CloseDoc(s);
    EXPECT_FALSE(DocsExist);
    EXPECT_FALSE(KOR::ImageLoaded);
    EXPECT_EQ(FirstOpenDoc(), 0);
    EXPECT_EQ(menus.back(), itNone);
    EXPECT_EQ(panel.calls.back(), "UpdateNoDocsLeft");
    // The table shrinks back to one slot, but the counter keeps its 5, so the new document is
    // number 6.
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(UBoundDocs(), 1);
    EXPECT_EQ(doc(1).Number, 6);
}

TEST_F(DocTest, FirstOpenDocIsTheLowestOpenSlot) {
    for (int i = 0; i < 5; ++i) create();
    // Closing 1, 2 and 4 leaves 3 and 5 open, and the lowest of them becomes current.
    CloseDoc(1);
    CloseDoc(2);
    CloseDoc(4);
    EXPECT_EQ(FirstOpenDoc(), 3);
    EXPECT_EQ(CurrentDoc, 3);
}

TEST_F(DocTest, ClosedSlotIsNeverReadAsADocument) {
    create();
    create();
    CloseDoc(2);
    // DocOrNull gives null for a closed slot, for slot 0 and for a slot past the bound.
    EXPECT_EQ(DocOrNull(2), nullptr);
    EXPECT_EQ(DocOrNull(0), nullptr);
    EXPECT_EQ(DocOrNull(9), nullptr);
    try {
        // Docs raises KorError 9 for a closed slot instead of returning it.
        Docs(2);
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

TEST_F(DocTest, CloseAllDocsEmptiesTheTable) {
    for (int i = 0; i < 4; ++i) create();
    CloseAllDocs();
    EXPECT_FALSE(DocsExist);
    EXPECT_EQ(FirstOpenDoc(), 0);
    // Only index 0 remains in DocSlots.
    EXPECT_EQ(DocSlots.size(), 1u);
    EXPECT_EQ(menus.back(), itNone);
    EXPECT_EQ(panel.calls.back(), "ClearDocList");
    // A second call with nothing open must not raise.
    CloseAllDocs();  // nothing open: no error
    EXPECT_EQ(create(), 1);
    // CloseAllDocs keeps the counter at 4, so the next document is number 5.
    EXPECT_EQ(doc(1).Number, 5);
}

TEST_F(DocTest, CaptionGoesToWindowAndSlotRecord) {
    int16_t s = create();
    doc(s).SetCaption("[1] Sharpening filter applied: [1]");
    EXPECT_EQ(doc(s).Caption(), "[1] Sharpening filter applied: [1]");
    // The caption is kept both by the document and in its DocSlots record, verbatim including
    // brackets.
    EXPECT_EQ(DocSlots[size_t(s)].Caption, "[1] Sharpening filter applied: [1]");
}

TEST_F(DocTest, ActivationMakesTheDocumentCurrent) {
    create(itImageFrame);
    create(itColor);
    menus.clear();
    panel.calls.clear();
    // With the colour calculator active, activation sets the activated document's CurrentGlyph to
    // 9 and leaves the other at 0.
    ToolManagement::ActiveTool = ToolManagement::ttColorCalculator;
    doc(1).Form_Activate();
    // Activation calls only UpdateView on the panel, makes document 1 current and sends its type
    // to the menus.
    EXPECT_EQ(panel.calls, std::vector<QString>{"UpdateView"});
    EXPECT_EQ(CurrentDoc, 1);
    EXPECT_EQ(menus, std::vector<int32_t>{itImageFrame});
    EXPECT_EQ(doc(1).CurrentGlyph, 9);
    EXPECT_EQ(doc(2).CurrentGlyph, 0);
}

TEST_F(DocTest, HandleToAClosedDocumentIsGoneAfterItsSlotIsReused) {
    create();
    int16_t s = create();
    DocHandle h = DocHandle::ofSlot(s);
    EXPECT_EQ(h.get(), &doc(s));
    CloseDoc(s);
    // A handle dies with its document and stays dead after a new document takes the same slot.
    EXPECT_FALSE(h.alive());
    EXPECT_EQ(create(), s);  // a new document in the same slot
    EXPECT_FALSE(h.alive());
    try {
        // require raises KorError 91, naming the closed document by its number, [2].
        h.require();
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 91);
        EXPECT_EQ(e.description(), "Image [2] has been closed.");
    }
    // current() resolves to the new document in the reused slot.
    EXPECT_EQ(DocHandle::current().get(), &doc(s));
}

// With no documents open, the current handle is not alive.
TEST_F(DocTest, NoCurrentHandleWithoutDocuments) { EXPECT_FALSE(DocHandle::current().alive()); }

TEST_F(DocTest, RecentFilesKeepEightNewestFirst) {
    int changes = 0;
    links().RecentFilesChanged = [&] { ++changes; };
    // Eight adds fill the list, and each one calls RecentFilesChanged.
    for (int i = 1; i <= 8; ++i) AddRecentFile(QString("/img/%1.fit").arg(i));
    EXPECT_EQ(RecentFiles.first(), "/img/8.fit");
    // Re-adding an entry moves it to the top without duplicating it.
    AddRecentFile("/img/6.fit");  // entry 3 moves to the top
    EXPECT_EQ(RecentFiles, (QStringList{"/img/6.fit", "/img/8.fit", "/img/7.fit", "/img/5.fit", "/img/4.fit",
                                        "/img/3.fit", "/img/2.fit", "/img/1.fit"}));
    AddRecentFile("/img/9.fit");  // the oldest drops
    EXPECT_EQ(RecentFiles.size(), 8);
    EXPECT_EQ(RecentFiles.last(), "/img/2.fit");
    // Paths compare case-sensitively, so this is a new entry. The change count of 11 is the eight
    // fills plus three later adds.
    AddRecentFile("/IMG/9.fit");  // case makes another entry
    EXPECT_EQ(RecentFiles.mid(0, 2), (QStringList{"/IMG/9.fit", "/img/9.fit"}));
    EXPECT_EQ(changes, 11);
}

TEST_F(DocTest, FailedCreationLeavesNoHalfMadeDocument) {
    create();
    int16_t slot = 0;
    // A load that fails: a table that cannot reach the panel's values.
    struct FailingPanel : PanelValues {
        // Throwing standard error 7 stands in for a load that fails partway through creation.
        void GetCurrentDisplayValues() override { throw KorError::standard(7); }
    } failing;
    DisplayPanel::install(&failing);
    CreateNewInstance(slot, itImageFrame);
    // The real panel goes back before the checks, so the later create() succeeds.
    DisplayPanel::install(&panel);
    // On failure the slot stays 0, one exclamation box reports the error, no document is left in
    // slot 2 and the current document is unchanged.
    EXPECT_EQ(slot, 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(boxes()[0], "KOR for Windows: CreateNewInstance|Error number 7 occurred.Out of memory");
    EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
    EXPECT_EQ(DocOrNull(2), nullptr);
    EXPECT_EQ(CurrentDoc, 1);
    EXPECT_EQ(create(), 2);
    // The failed creation did not advance the counter, so the next document is number 2.
    EXPECT_EQ(doc(2).Number, 2);
}

// The members that run a tool subsystem's engine reach it through DocEngines
// with this document and their own arguments; without an entry they refuse.
TEST_F(DocTest, EngineMembersCallTheInstalledEntries) {
    // Restores the installed engines when the test leaves, including when an ASSERT returns early.
    struct Restore {
        DocEngines::Engines saved = DocEngines::engines();
        ~Restore() { DocEngines::engines() = saved; }
    } restore;
    // With an empty table, every engine member throws logic_error naming the missing entry.
    DocEngines::engines() = {};
    const int16_t s = create(itImageFrame, 4, 3, 5);
    mdiDoc& d = doc(s);
    d.AspectRatio = 1.25f;
    try {
        d.AutoCalibrate();
        ADD_FAILURE() << "no logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "document engine not installed: Calibrate");
    }
    EXPECT_THROW(d.Deconvolution_VanCittert(1, 1, 0, false, false), std::logic_error);
    float guess = 1;
    EXPECT_THROW(d.Wavelet_GaussianNoiseEstimate(2, guess), std::logic_error);

    struct Run {
        mdiDoc* doc;
        DocEngines::DeconvolutionMethod method;
        float sigma, aspect;
        VBArray<float>* kernel;
        int16_t iterations;
        bool recover;
    };
    std::vector<Run> runs;
    // Records every Deconvolve call so the arguments each member forwards can be checked.
    DocEngines::engines().Deconvolve = [&](const DocHandle& h, DocEngines::DeconvolutionMethod m, float sigma,
                                           float aspect, VBArray<float>* k, int16_t n, float, bool, bool, bool r) {
        runs.push_back({h.get(), m, sigma, aspect, k, n, r});
    };
    DocEngines::engines().Calibrate = [](VBArray<float>& plane) {
        for (float& v : plane.vec()) v -= 2;
        return 1.0f;
    };
    DocEngines::engines().WaveletSpatialFilter = [](VBArray<float>& plane, int16_t Jmax, const VBArray<float>&,
                                                    const VBArray<float>&, bool) { plane(0, 0) = float(Jmax); };
    VBArray<float> kernel(0, 2, 0, 2);
    using M = DocEngines::DeconvolutionMethod;
    // Van Cittert passes its sigma and the document's AspectRatio of 1.25, with no kernel.
    d.Deconvolution_VanCittert(3, 1.5f, 0, false, false);
    // A given kernel is passed by address with aspect 1.0, and only this run asks for overflow
    // recovery.
    d.Deconvolution_FastRichardsonLucyKernal(4, kernel, 0, false, false);
    d.Deconvolution_SlowRichardsonLucy(5, 2, 0, false, false);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].doc, &d);
    EXPECT_EQ(runs[0].method, M::VanCittert);
    EXPECT_EQ(runs[0].sigma, 1.5f);
    EXPECT_EQ(runs[0].aspect, 1.25f);
    EXPECT_EQ(runs[0].kernel, nullptr);
    EXPECT_FALSE(runs[0].recover);
    EXPECT_EQ(runs[1].method, M::FastRichardsonLucy);
    EXPECT_EQ(runs[1].kernel, &kernel);
    EXPECT_EQ(runs[1].aspect, 1.0f);  // a kernel is taken as given
    EXPECT_EQ(runs[1].iterations, 4);
    EXPECT_TRUE(runs[1].recover);  // only the fast kernel run recovers from its first overflow
    EXPECT_EQ(runs[2].method, M::SlowRichardsonLucy);
    EXPECT_FALSE(runs[2].recover);

    // Calibrate subtracts 2 from every pixel of the plane that started at 5, leaving the 3 checked
    // at (3,2). The wavelet engine then writes Jmax, 2, into (0,0).
    d.AutoCalibrate();
    VBArray<float> inc(0, 2), wc(0, 2);
    d.Wavelet_SpatialFilter(2, inc, wc, false);
    VBArray<float> plane;
    d.CopyFromFPDImage(plane);
    EXPECT_EQ(plane(0, 0), 2.0f);
    EXPECT_EQ(plane(3, 2), 3.0f);
}
