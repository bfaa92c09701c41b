// Bayer pattern names and descriptors.
#include <gtest/gtest.h>

#include "cameraraw/bayertype.h"
#include "debayer.h"
#include "ui/scriptedui.h"

using namespace DSLR;

// Only the first four characters are compared, case-sensitively: longer names match on their
// prefix, while lowercase, shorter or space-led names give btNone.
TEST(BayerType, FromNameComparesTheFirstFourCharactersExactly) {
    const struct {
        const char* name;
        BayerType type;
    } cases[] = {
        {"RGGB", btRGGB}, {"BGGR", btBGGR}, {"GRBG", btGRBG}, {"GBRG", btGBRG}, {"RGGBxyz", btRGGB},
        {"GBRG ", btGBRG}, {"rggb", btNone}, {"RGG", btNone}, {"", btNone},      {" RGGB", btNone},
        {"GGRB", btNone},
    };
    for (const auto& c : cases) EXPECT_EQ(BayerTypeFromName(QString::fromLatin1(c.name)), c.type) << c.name;
}

// Each filters word is checked over 16 rows and 4 columns; the colour depends only on the parity
// of row and column.
TEST(BayerType, DescriptorsGiveEachPositionTheNamedColour) {
    ScriptedUi ui;
    const struct {
        BayerType type;
        uint32_t filters;
        int colour[2][2];  // [y odd][x odd]: 0 red, 1 green, 2 blue
    } cases[] = {
        {btRGGB, 0x94949494u, {{0, 1}, {1, 2}}},
        {btBGGR, 0x16161616u, {{2, 1}, {1, 0}}},
        {btGRBG, 0x61616161u, {{1, 0}, {2, 1}}},
        {btGBRG, 0x49494949u, {{1, 2}, {0, 1}}},
    };
    for (const auto& c : cases) {
        const uint32_t f = BayerTypeToFilters(c.type);
        EXPECT_EQ(f, c.filters) << c.type;
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(DeBayerColorCode(f, row, col), c.colour[row & 1][col & 1]) << c.type << " " << row << "," << col;
    }
    // Known types show no message at all.
    EXPECT_TRUE(ui.calls.empty());
}

TEST(BayerType, ToFiltersOfAnUnknownTypeWarnsAndGivesZero) {
    // A fresh ScriptedUi on each pass means each bad type must show exactly one OK-only advisory
    // of its own.
    for (int32_t type : {0, 5, -1}) {
        ScriptedUi ui;
        EXPECT_EQ(BayerTypeToFilters(type), 0u);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, "Invalid Bayer Type, aborting conversion");
        EXPECT_EQ(ui.messages()[0].title, "Korvane Advisory");
        EXPECT_EQ(ui.messages()[0].buttons, Ui::OKOnly);
    }
}
