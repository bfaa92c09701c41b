// The Custom Filter window: the kernel it applies (placement, multiplier and
// divisor, adder, border), its boxes' limits and size switch, and its filter
// files written, read back, and refused when short.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "filterfixture.h"
#include "filters/customfilter.h"
#include "filters/mdicustom.h"
#include "settings/startup.h"

using namespace Filters;

namespace {

// Fixture for the window tests: each test starts from zeroed custom-filter globals and a fresh
// temporary folder, and gets a newly fetched window that is unloaded again in TearDown.
class CustomFilterTest : public FilterTest {
protected:
    // The shared kernel, size, multiplier and adder are zeroed, and FilterPath is pointed at the
    // temporary folder, before get() is called. The reopening test shows that a fetched window
    // shows these globals, and the save test expects the dialog to start in this folder.
    void SetUp() override {
        FilterTest::SetUp();
        CustomKernel.fill(0);
        CustomSize = 0;
        CustomMultiplier = 0;
        CustomAdder = 0;
        KOR::FilterPath = dir.path();
        win = &mdiCustom::get();
    }
    void TearDown() override {
        mdiCustom::unload();
        FilterTest::TearDown();
    }

    // Types text into a box and leaves it.
    void type(int index, const QString& text) {
        // Setting the text alone stores nothing; the LostFocus handler clamps the text and copies
        // it into CustomKernel, as BoxesClampAndSizeSwitchClearsTheRing shows.
        win->txtF[size_t(index)]->setText(text);
        win->txtF_LostFocus(index);
    }
    void typeMult(const QString& text) {
        win->txtMult->setText(text);
        win->txtMult_LostFocus();
    }
    void typeAdd(const QString& text) {
        win->txtAdd->setText(text);
        win->txtAdd_LostFocus();
    }
    QByteArray readFile(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Queues one scripted answer for the next open dialog: the chosen file, the temporary folder
    // as its folder, and 1.
    void scriptOpen(const QString& path) { ui.opens.push_back({{path}, dir.path(), 1}); }

    QTemporaryDir dir;
    mdiCustom* win = nullptr;
};

// A 7 × 6 plane in which every pixel differs.
const VBArray<float> kPlane = planeOf(7, 6, [](int x, int y) { return 3 * x * x + 17 * y + 0.5 * x * y; });

// Each case picks a size, resets boxes 0-8 to zero and types its own boxes, multiplier or divisor,
// and adder, then applies. Interior pixels must match the case's formula, and the b-wide frame
// must equal the source.
TEST_F(CustomFilterTest, KernelsAsTheGridPlacesThem) {
    struct Case {
        const char* name;
        int size;
        std::vector<std::pair<int, const char*>> boxes;
        const char* number;
        bool divisor;
        const char* adder;
        // Expected value at an interior pixel (x, y) of the result.
        std::function<float(int, int)> inside;
    };
    const VBArray<float>& S = kPlane;
    // Box 4 is the centre, box 9 reads S(x-2, y-2) and box 24 reads S(x+2, y+2). With a divisor of
    // 0 only the adder is expected, so 12.5 appears even though boxes 4 and 0 are non-zero.
    const Case cases[] = {
        {"centre 1", 3, {{4, "1"}}, "1", false, "0", [&](int x, int y) { return S(x, y); }},
        {"mean", 3, {{0, "1"}, {1, "1"}, {2, "1"}, {3, "1"}, {4, "1"}, {5, "1"}, {6, "1"}, {7, "1"}, {8, "1"}},
         "9", true, "0",
         [&](int x, int y) {
             float sum = 0;
             for (int dx = -1; dx <= 1; ++dx)
                 for (int dy = -1; dy <= 1; ++dy) sum += S(x + dx, y + dy);
             return sum * (1.0f / 9);
         }},
        {"divisor 0", 3, {{4, "1"}, {0, "2"}}, "0", true, "12.5", [](int, int) { return 12.5f; }},
        {"ring element 9", 5, {{9, "1"}}, "1", false, "0", [&](int x, int y) { return S(x - 2, y - 2); }},
        {"ring element 24 with adder", 5, {{24, "2"}}, "1", false, "-1", [&](int x, int y) {
             // Weight 2 with multiplier 1 and adder -1. At (2, 2) this reads S(4, 4) = 3·16 + 17·4
             // + 0.5·16 = 124, giving 2·124 - 1 = 247.
             return 2 * S(x + 2, y + 2) - 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is selected before any box is typed, because the size switch clears the ring
        // boxes.
        win->SelectSize(c.size);
        for (int i = 0; i < 9; ++i) type(i, "0");
        for (const auto& [i, t] : c.boxes) type(i, t);
        typeMult(c.number);
        typeAdd(c.adder);
        // The label click toggles between Multiplier and Divisor, so it is clicked only when the
        // current mode differs from the one the case wants.
        if ((win->lblMult->text() == "Divisor") != c.divisor) win->lblMult_Click();

        const int16_t src = source(kPlane);
        const int32_t srcNumber = DocManagement::Docs(src).Number;
        win->cmdApply_Click();
        ASSERT_NE(DocManagement::CurrentDoc, src);
        // The expected caption uses the source document's number plus one for the new document;
        // for example, source 1 gives "[2] Filtered: [1]".
        EXPECT_EQ(current().Caption(), QString("[%1] Filtered: [%2]").arg(srcNumber + 1).arg(srcNumber));
        EXPECT_EQ(lastHistory(current()), c.size == 3 ? "3x3 Custom filter applied" : "5x5 Custom filter applied");
        const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
        // The frame width is 1 for 3 × 3 and 2 for 5 × 5. On the 7 × 6 plane with b = 2, only x
        // 2-4 and y 2-3 are interior.
        const int b = c.size == 3 ? 1 : 2;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                if (x >= b && y >= b && x < 7 - b && y < 6 - b)
                    EXPECT_NEAR(r(x, y), c.inside(x, y), 1e-3) << x << "," << y;
                else
                    EXPECT_EQ(r(x, y), S(x, y)) << x << "," << y;
            }
    }
    EXPECT_TRUE(mdiCustom::loaded());
}

// Out-of-range text is clamped both in the box and in the global: 60 becomes 50, -30 becomes -25
// and 70000 becomes 65535. Going 5 → 3 → 5 hides the ring and then shows it zeroed, while inner
// box 2 keeps its 50.
TEST_F(CustomFilterTest, BoxesClampAndSizeSwitchClearsTheRing) {
    type(2, "60");
    EXPECT_EQ(win->txtF[2]->text(), "50");
    EXPECT_EQ(CustomKernel[2], 50);
    typeMult("-30");
    EXPECT_EQ(win->txtMult->text(), "-25");
    EXPECT_EQ(CustomMultiplier, -25);
    typeAdd("70000");
    EXPECT_EQ(win->txtAdd->text(), "65535");
    EXPECT_EQ(CustomAdder, 65535);

    win->SelectSize(5);
    EXPECT_FALSE(win->txtF[9]->isHidden());
    type(9, "4");
    type(24, "-7");
    win->SelectSize(3);
    EXPECT_TRUE(win->txtF[9]->isHidden());
    win->SelectSize(5);
    for (size_t i = 9; i < 25; ++i) {
        EXPECT_EQ(win->txtF[i]->text(), "0");
        EXPECT_EQ(CustomKernel[i], 0);
    }
    EXPECT_EQ(win->txtF[2]->text(), "50");
    EXPECT_EQ(CustomSize, 5);
}

// After unload and get(), box 4, the multiplier and the adder come back, but the label reads
// Multiplier and the size is 3. This holds even though Divisor and 5 × 5 were the last choices
// made.
TEST_F(CustomFilterTest, ReopeningShowsTheValuesUnderMultiplier) {
    type(4, "0.125");
    typeMult("9");
    typeAdd("-2");
    win->lblMult_Click();
    win->SelectSize(5);
    mdiCustom::unload();
    // Pending deferred deletions are run before get() is called again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    win = &mdiCustom::get();
    EXPECT_EQ(win->lblMult->text(), "Multiplier");
    EXPECT_TRUE(win->opt3x3->isChecked());
    EXPECT_EQ(win->txtF[4]->text(), "0.125");
    EXPECT_EQ(win->txtMult->text(), "9");
    EXPECT_EQ(win->txtAdd->text(), "-2");
    EXPECT_EQ(CustomSize, 3);
    EXPECT_EQ(CustomFactor(false), 9);
}

// The saved file holds an int16 size, a float multiplier, a float adder, an int16 mode, then size²
// little-endian floats. Choosing Divisor writes mode 0.
TEST_F(CustomFilterTest, SavedFileHasTheFieldsInOrder) {
    type(0, "1");
    type(4, "-2");
    typeMult("4");
    typeAdd("100");
    win->lblMult_Click();  // divisor: mode 0
    const QString path = dir.filePath("k3.flt");
    ui.saves.push_back({path, 1});
    win->cmdSave_Click();

    // Size 3, 4.0f, 100.0f, mode 0, then nine floats: 1, 0, 0, 0, -2, 0, 0, 0, 0.
    QByteArray want = QByteArray::fromHex("0300" "00008040" "0000c842" "0000" "0000803f");
    want += QByteArray::fromHex("00000000").repeated(3) + QByteArray::fromHex("000000c0") +
            QByteArray::fromHex("00000000").repeated(4);
    EXPECT_EQ(readFile(path), want);
    // 48 bytes = a 12-byte header plus 9 floats of 4 bytes.
    EXPECT_EQ(want.size(), 48);
    EXPECT_EQ(ui.calls.back().title, "Save Filter As");
    EXPECT_EQ(ui.calls.back().initialName, "CUSTOM.FLT");
    EXPECT_EQ(ui.calls.back().initialFolder, dir.path());

    // Saving over it asks first; No keeps the file.
    type(0, "3");
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::No);
    win->cmdSave_Click();
    EXPECT_EQ(ui.messages().back().text, "Overwrite existing file?");
    EXPECT_EQ(ui.messages().back().buttons, Ui::YesNo);
    EXPECT_EQ(readFile(path), want);
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::Yes);
    win->cmdSave_Click();
    // Bytes 12-15 are kernel element 0, which is now 3.0f, so answering Yes did overwrite the
    // file.
    EXPECT_EQ(readFile(path).mid(12, 4), QByteArray::fromHex("00004040"));
    // Exactly one file remains in the folder after both saves.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"k3.flt"});

    // A folder that is not there: the message, and the window stays usable.
    ui.saves.push_back({dir.filePath("gone/k.flt"), 1});
    // The save goes to a folder that does not exist, so the write fails.
    win->cmdSave_Click();
    EXPECT_EQ(ui.messages().back().text, "Error occurred trying to save file, please retry.");
    EXPECT_EQ(ui.messages().back().icon, Ui::Exclamation);
    EXPECT_TRUE(mdiCustom::loaded());
}

// A size of 4 loads as 5 × 5, bytes past the kernel are ignored, and FilterPath becomes the folder
// the file was chosen from. Mode 0 shows Divisor, and the boxes display the values rounded, such
// as 0.33 and -1.0.
TEST_F(CustomFilterTest, LoadingFiles) {
    FilterFile f;
    f.Size = 4;  // any size but 3 is 5 × 5
    f.Multiplier = 2.5f;
    f.Adder = 10;
    f.Mode = 0;
    f.Kernel[0] = 0.3333f;
    f.Kernel[20] = -1;
    const QString sub = dir.filePath("sub");
    QDir().mkpath(sub);
    // The size is read as 5 × 5, so the file holds 12 + 25·4 = 112 bytes before the trailing text.
    writeFile(sub + "/five.flt", FilterFileBytes(f) + QByteArray("trailing bytes are ignored"));
    ui.opens.push_back({{sub + "/five.flt"}, sub, 1});
    win->cmdLoad_Click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(ui.calls.front().title, "Load Filter");
    EXPECT_EQ(ui.calls.front().initialName, "*.FLT");
    EXPECT_EQ(KOR::FilterPath, sub);
    EXPECT_TRUE(win->opt5x5->isChecked());
    EXPECT_EQ(CustomSize, 5);
    EXPECT_FALSE(win->txtF[20]->isHidden());
    EXPECT_EQ(win->lblMult->text(), "Divisor");
    EXPECT_EQ(win->txtMult->text(), "2.5");
    EXPECT_EQ(win->txtAdd->text(), "10.0");
    EXPECT_EQ(win->txtF[20]->text(), "-1.0");
    EXPECT_EQ(win->txtF[0]->text(), "0.33");
    EXPECT_EQ(CustomKernel[0], 0.3333f);
    // The global keeps the file's 0.3333 until the box loses focus; LostFocus then re-reads the
    // shown text "0.33" and stores that instead.
    win->txtF_LostFocus(0);
    EXPECT_EQ(CustomKernel[0], 0.33f);

    // A 3 × 3 file with mode 1 hides the ring and clears it.
    f.Size = 3;
    f.Mode = 1;
    writeFile(dir.filePath("three.flt"), FilterFileBytes(f));
    scriptOpen(dir.filePath("three.flt"));
    win->cmdLoad_Click();
    EXPECT_TRUE(win->opt3x3->isChecked());
    EXPECT_EQ(win->lblMult->text(), "Multiplier");
    EXPECT_TRUE(win->txtF[20]->isHidden());
    EXPECT_EQ(win->txtF[20]->text(), "0.0");
    EXPECT_EQ(CustomKernel[20], 0);
}

// A file that is too short, or missing, gives one error message and leaves every box and global as
// typed. This shows the whole file is read before any field is applied.
TEST_F(CustomFilterTest, ShortOrMissingFileChangesNothing) {
    type(4, "7");
    typeMult("3");
    FilterFile f;
    f.Size = 3;
    f.Multiplier = 11;
    f.Kernel[4] = 5;
    // 30 bytes is the 12-byte header plus 4.5 floats, short of the 48 bytes a 3 × 3 file needs.
    writeFile(dir.filePath("short.flt"), FilterFileBytes(f).left(30));
    for (const QString name : {"short.flt", "missing.flt"}) {
        // The recorded calls are cleared so that the one-message count applies to this load alone.
        ui.calls.clear();
        scriptOpen(dir.filePath(name));
        win->cmdLoad_Click();
        ASSERT_EQ(ui.messages().size(), 1u) << name.toStdString();
        EXPECT_EQ(ui.messages()[0].text, "Error encountered while trying to open file, please retry.");
        EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
        EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
        EXPECT_EQ(win->txtF[4]->text(), "7");
        EXPECT_EQ(CustomKernel[4], 7);
        EXPECT_EQ(CustomMultiplier, 3);
        EXPECT_EQ(win->txtMult->text(), "3");
    }
    // Cancel ends silently.
    ui.calls.clear();
    // No answer is queued for this dialog.
    win->cmdLoad_Click();
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace

// The file core alone, with no window open: a file written reads back field
// for field; a missing file, a short one, or a folder that is not there
// answer nothing or false.
TEST(CustomFilterFile, WrittenFileReadsBackWithoutAWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FilterFile f;
    f.Size = 5;
    f.Multiplier = 4.5f;
    f.Adder = -2.0f;
    f.Mode = 0;
    // The values run from -12 to 12, all distinct, so any swapped element would show in the
    // comparison.
    for (int i = 0; i < 25; ++i) f.Kernel[size_t(i)] = float(i) - 12.0f;
    const QString path = dir.filePath(QStringLiteral("k.flt"));
    ASSERT_TRUE(WriteFilterFile(path, f));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // 112 bytes = a 12-byte header plus 25 floats.
    EXPECT_EQ(written.size(), 112);
    written.close();
    const std::optional<FilterFile> back = ReadFilterFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Size, 5);
    EXPECT_EQ(back->Multiplier, 4.5f);
    EXPECT_EQ(back->Adder, -2.0f);
    EXPECT_EQ(back->Mode, 0);
    EXPECT_EQ(back->Kernel, f.Kernel);

    EXPECT_FALSE(ReadFilterFile(dir.filePath(QStringLiteral("none.flt"))).has_value());
    QFile shortFile(dir.filePath(QStringLiteral("short.flt")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // 111 bytes is one byte short of a whole 5 × 5 file.
    shortFile.write(FilterFileBytes(f).left(111));
    shortFile.close();
    EXPECT_FALSE(ReadFilterFile(shortFile.fileName()).has_value());
    EXPECT_FALSE(WriteFilterFile(dir.filePath(QStringLiteral("no/such/folder/k.flt")), f));
}
