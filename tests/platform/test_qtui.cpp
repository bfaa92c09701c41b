#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ui/qtui.h"
#include "ui/textfit.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char arg0[] = "test_platform";
    static char* argv[] = {arg0, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Answers the next message box by pressing its button with the given text
// (empty: its default button), and records what the box showed.
struct BoxSpy {
    QString text, title, buttons, defaultButton;
    int width = 0, titleBar = 0;  // the box's outer width, the width its title needs
    void answerWith(const QString& press) {
        QTimer::singleShot(0, [this, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            title = box->windowTitle();
            width = box->frameGeometry().width();
            titleBar = TextFit::TitleBarWidth(box);
            for (QAbstractButton* b : box->buttons()) buttons += b->text() + "|";
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QAbstractButton* target = box->defaultButton();
            for (QAbstractButton* b : box->buttons())
                if (!press.isEmpty() && b->text() == press) target = b;
            target->click();
        });
    }
};

}  // namespace

TEST(QtUi, MessageBoxButtonsDefaultTitleAndAnswer) {
    app();
    QtUi ui;
    BoxSpy spy;
    spy.answerWith({});
    // YesNo with the second button as default, no title: the application title.
    EXPECT_EQ(ui.msgBox("Overwrite existing file?", Ui::YesNo | 256), Ui::No);
    EXPECT_EQ(spy.title, "KORVANE");
    EXPECT_EQ(spy.text, "Overwrite existing file?");
    EXPECT_EQ(spy.defaultButton, "&No");

    spy = {};
    spy.answerWith("&Yes");
    EXPECT_EQ(ui.msgBox("line one\r\nline two", Ui::YesNoCancel, "KOR for Windows"), Ui::Yes);
    EXPECT_EQ(spy.text, "line one\nline two");
    EXPECT_EQ(spy.title, "KOR for Windows");

    // A short question under a longer title: the title bar shows the whole title.
    spy = {};
    spy.answerWith("&No");
    EXPECT_EQ(ui.msgBox("Save DataLog?", Ui::YesNo, "KOR for Windows"), Ui::No);
    EXPECT_EQ(spy.title, "KOR for Windows");
    EXPECT_GT(spy.titleBar, 0);
    EXPECT_GE(spy.width, spy.titleBar);
}

TEST(QtUi, BusyCursorIsOneOverrideAtATime) {
    app();
    QtUi ui;
    ui.setBusy(true);
    ui.setBusy(true);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ui.setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUi, NameFiltersFromVbFilters) {
    EXPECT_EQ(qtNameFilters("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
              (QStringList{"Text Files (*.txt)", "All Files (*.*)"}));
    EXPECT_EQ(qtNameFilters("FITS|*.fit;*.fits;*.fts"), (QStringList{"FITS (*.fit *.fits *.fts)"}));
    EXPECT_EQ(qtNameFilters("FITS Files (*.fit;*.fits)|*.fit;*.fits"), (QStringList{"FITS Files (*.fit *.fits)"}));
    EXPECT_TRUE(qtNameFilters("").isEmpty());
}
