// Malformed camera files and store files: every input gives a table or a
// KorError (a store text or nothing), never a crash.
#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "error/korerror.h"
#include "settings/cameras.h"
#include "settings/typedreaders.h"
#include "storefixture.h"

namespace {

// True when a table comes back, false on KorError. Any other exception propagates and fails the
// test, so callers only need each input to finish.
bool parses(const QByteArray& text) {
    try {
        KOR::ParseCameraTable(text);
        return true;
    } catch (const KorError&) {
        return false;
    }
}

}  // namespace

TEST(MalformedCameraFile, OddInputsParseOrFailCleanly) {
    const QByteArray base = "Cam                   10    10     1     1     1     1      1     0     1note";
    const QByteArray cases[] = {
        "", "\n", "\r\n", "\r", "#", "#\r", QByteArray(1, '\0'), QByteArray(200, '\0'),
        base.left(20), base.left(25), base.left(26), base.left(31), base.left(74), base.left(75),
        base + QByteArray(100000, 'x'), base + "\xff\xfe\x80", QByteArray(80, '\xff'),
        "Cam                 1e999    10", "Cam                 -1e-999  10", "Cam                  nan   inf",
        "Cam                   ,,,   ...", "Cam                 1,2,3 1.2.3", "Cam                 -32768-32768",
        "Cam                  32767 32767  1e38  1e38  1e38  1e38   1e38  1e38 1e35x",
        "Cam                     1     1 ////// ,,,,,, ...... eeeeee ------- ++++++ E+E+E+",
    };
    // Results are ignored: each case only has to parse or throw KorError. The two checks that
    // follow tie the helper down: the full line parses, and the same line cut to 25 bytes fails.
    for (const QByteArray& c : cases) parses(c);
    EXPECT_TRUE(parses(base));
    EXPECT_FALSE(parses(base.left(25)));
}

TEST(MalformedCameraFile, RandomBytesParseOrFailCleanly) {
    // A fixed seed makes the 2000 random inputs the same on every run. The alphabet mixes digits,
    // separators, the comment sign, line ends and high bytes.
    std::mt19937 rng(12345);
    const QByteArray alphabet = "0123456789 .,-+eE#/\r\n\t\xff\x01";
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        int n = rng() % 400;
        for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
        parses(text);
    }
}

using MalformedStore = StoreTest;

TEST_F(MalformedStore, OddFilesReadWithoutCrashAndRepairOnSave) {
    const QByteArray files[] = {
        "", "[", "]", "[]", "[[]]\n=\n==\n", "key=value without section", "[S]\n=x\n\\=\n\\\n",
        "[S]\nK=\"\n", "[S]\nK=\"\"\"\n", "[S]\nK=\\", QByteArray(1000, '['), QByteArray(3, '\0') + "\n[S]\nK=1",
        "\xff\xfe[S]\nK=\xc3", "[S\\]\nK=1", "[S]\n" + QByteArray(100000, 'k') + "=1",
    };
    // Each odd file must be read through both readers without harm. Afterwards a save followed by
    // a read must give back the saved value, whatever the file held before.
    for (const QByteArray& f : files) {
        writeFile(f);
        Settings::GetSetting("S", "K", "d");
        ToolManagement::GetSettingInteger("S", "K", 0, 10, 5);
        Settings::SaveSetting("S", "K", "3");
        EXPECT_EQ(Settings::GetSetting("S", "K", "d"), "3");
    }
}
