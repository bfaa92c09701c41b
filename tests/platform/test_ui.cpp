/*
 * Drives the Ui calls through a ScriptedUi that records each call and answers from its scripted
 * lists, falling back to the default button or a cancelled dialog when nothing is scripted.
 * BusyCursor is checked to nest, with the busy state clearing only when the outermost one ends.
 */
#include <gtest/gtest.h>

#include "ui/scriptedui.h"

TEST(Ui, MsgBoxSplitsButtonsIconAndDefault) {
    ScriptedUi ui;
    // vbYesNoCancel + vbQuestion + vbDefaultButton2, nothing scripted: the default.
    EXPECT_EQ(Ui::get().msgBox("Save DataLog?", 3 + 32 + 256, "Korvane"), Ui::No);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].buttons, Ui::YesNoCancel);
    EXPECT_EQ(ui.calls[0].icon, Ui::Question);
    EXPECT_EQ(ui.calls[0].title, "Korvane");
    ui.answers.push_back(Ui::Cancel);
    EXPECT_EQ(Ui::get().msgBox("again", 3), Ui::Cancel);
}

TEST(Ui, DialogsCancelWhenUnscriptedAndBusyCursorRestores) {
    ScriptedUi ui;
    EXPECT_TRUE(Ui::get().openFiles({"Open Image(s)", "All (*.*)|*.*", 1, "/tmp", "", true}).cancelled());
    ui.saves.push_back({"/tmp/x.fit", 2});
    auto s = Ui::get().saveFile({});
    EXPECT_EQ(s.path, "/tmp/x.fit");
    EXPECT_EQ(s.filterIndex, 2);
    {
        BusyCursor b;
        EXPECT_TRUE(ui.isBusy());
        {
            BusyCursor inner;
        }
        EXPECT_TRUE(ui.isBusy());
    }
    EXPECT_FALSE(ui.isBusy());
    // The filter string alternates description and pattern, so its four pieces give two pairs, and
    // the second pair's pattern is "*.*".
    auto f = splitFilter("FITS (*.fit)|*.fit|All (*.*)|*.*");
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[1].second, "*.*");
}
