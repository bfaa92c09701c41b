/*
 * Tests the error reporter. A number and a module become one message box whose text comes from the
 * standard description for that number. Error 480 has a message of its own, and exceptions in
 * flight are mapped to error numbers. Each test's ScriptedUi records the boxes instead of showing
 * them, and its busy flag stands for the hourglass. The last test sends real mouse events to a
 * button to show that an exception leaving a slot is reported and that events keep being
 * delivered.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <new>

#include "error/korerror.h"
#include "frameapp.h"
#include "base/reporterror.h"
#include "ui/scriptedui.h"

TEST(ReportError, ShowsNumberStandardDescriptionAndModule) {
    ScriptedUi ui;
    ui.setBusy(true);
    KOR::ReportError(13, 27);
    ASSERT_EQ(ui.calls.size(), 1u);
    // The lines are joined with CR LF, and the module number follows "# ".
    EXPECT_EQ(ui.calls[0].text, "Error number 13 occurred:\r\nType mismatch\r\nIn module # 27");
    EXPECT_EQ(ui.calls[0].title, "KOR for Windows Error");
    EXPECT_EQ(ui.calls[0].buttons, Ui::OKOnly);
    EXPECT_EQ(ui.calls[0].icon, Ui::Exclamation);
    EXPECT_FALSE(ui.isBusy());  // the hourglass of the failing command is gone
}

TEST(ReportError, TooLargeImageHasItsOwnTextWithoutIcon) {
    ScriptedUi ui;
    // Error 480 replaces the whole standard text, so neither the number nor the module 3200
    // appears in it.
    KOR::ReportError(480, 3200);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, "The image resulting from this operation is too large for KORVANE to display");
    EXPECT_EQ(ui.calls[0].title, "KOR for Windows Error");
    EXPECT_EQ(ui.calls[0].icon, Ui::NoIcon);
}

TEST(ReportError, ShowsTheStandardTextNotTheRaisersText) {
    ScriptedUi ui;
    try {
        throw KorError(11, "fpDivide: plane B holds a zero", "Arithmetic");
    } catch (...) {
        // ReportCurrentError reads the exception being handled, so it has to be called inside the
        // catch block.
        KOR::ReportCurrentError(0);
    }
    ASSERT_EQ(ui.calls.size(), 1u);
    // The raiser's own message and source are dropped; only the number 11 chooses the text.
    EXPECT_EQ(ui.calls[0].text, "Error number 11 occurred:\r\nDivision by zero\r\nIn module # 0");
}

TEST(ReportError, StandardExceptionsBecomeTheirVbErrors) {
    struct Case {
        std::function<void()> raise;
        int number;
    };
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, 7},
        {[] { throw std::out_of_range("index"); }, 9},
        {[] { throw std::overflow_error("big"); }, 6},
        {[] { throw std::invalid_argument("arg"); }, 5},
        {[] { throw std::runtime_error("other"); }, 51},
        {[] { throw 42; }, 51},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
        } catch (...) {
            // Each standard exception type maps to a fixed number, and runtime_error and a thrown
            // int both give 51.
            EXPECT_EQ(KorError::fromCurrentException().number(), c.number);
        }
    }
    EXPECT_EQ(KorError::standardDescription(9), "Subscript out of range");
    // A number without a description of its own falls back to a generic text.
    EXPECT_EQ(KorError::standardDescription(31999), "Application-defined or object-defined error");
}

// A click whose handler throws reaches the reporter from the event loop with
// module 0, and the program goes on delivering events.
TEST(ReportError, UntrappedErrorFromAnEventIsReportedWithModuleZero) {
    frameApp();
    ScriptedUi ui;
    QPushButton button("Go");
    button.resize(80, 30);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        // Only the first click throws, so the second click shows whether the button still works
        // after the error.
        if (++clicks == 1) throw KorError::standard(6);
    });
    auto click = [&] {
        const QPointF at(10, 10);
        // A press followed by a release inside the button is what makes QPushButton emit clicked.
        QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &press);
        QCoreApplication::sendEvent(&button, &release);
    };
    click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error number 6 occurred:\r\nOverflow\r\nIn module # 0");
    click();
    EXPECT_EQ(clicks, 2);
    // The second click ran its handler without raising a second message.
    EXPECT_EQ(ui.messages().size(), 1u);
}
