// The image list editor: moves, OK, Cancel and the callers' exchange
// through KOR::EditFileList, with the scripted Ui.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "../document/inspectionfixture.h"
#include "series/frmeditimagelist.h"
#include "settings/shellstate.h"

namespace {

const QString kTitle = QStringLiteral("Edit Image List");

class EditImageListTest : public InspectionTest {
protected:
    // DialogOK is cleared so that a set flag in a test can only come from OK.
    void SetUp() override {
        InspectionTest::SetUp();
        KOR::DialogOK = false;
    }
    // An editor loaded on the entries (element 0 added).
    std::unique_ptr<frmEditImageList> load(const QStringList& entries) {
        // Element 0 is an empty placeholder ahead of the entries, and DialogMessage becomes the
        // window title.
        KOR::EditFileList = QStringList{QString()} + entries;
        KOR::DialogMessage = kTitle;
        auto d = std::make_unique<frmEditImageList>();
        d->Form_Load();
        return d;
    }
    // A click on row of the list, then the button that moves it.
    static void add(frmEditImageList& d, int row) {
        // The row is made current and the list's click handler called before the button, as a user
        // would do.
        d.lstAvailable->setCurrentRow(row);
        d.lstAvailable_Click();
        d.cmdAdd_Click();
    }
    static void remove(frmEditImageList& d, int row) {
        d.lstSelected->setCurrentRow(row);
        d.lstSelected_Click();
        d.cmdRemove_Click();
    }
    static QStringList texts(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
};

TEST_F(EditImageListTest, LoadShowsTheListWithTheLastEntryHighlighted) {
    auto d = load({"/f/a.fts", "/f/b.fts", "/f/c.fts"});
    EXPECT_EQ(d->windowTitle(), kTitle);
    EXPECT_EQ(texts(d->lstAvailable), (QStringList{"/f/a.fts", "/f/b.fts", "/f/c.fts"}));
    EXPECT_EQ(d->lstSelected->count(), 0);
    // The last row is current at load, yet both buttons stay disabled until a click on a list.
    EXPECT_EQ(d->lstAvailable->currentRow(), 2);
    EXPECT_FALSE(d->cmdAdd->isEnabled());
    EXPECT_FALSE(d->cmdRemove->isEnabled());
    // A click on the highlighted entry moves it.
    d->lstAvailable_Click();
    EXPECT_TRUE(d->cmdAdd->isEnabled());
    d->cmdAdd_Click();
    EXPECT_EQ(texts(d->lstSelected), QStringList{"/f/c.fts"});
    EXPECT_FALSE(d->cmdAdd->isEnabled());
}

// Each case: the caller's entries, the moves (+row adds, -row-1 removes) and
// the list after OK (element 0 empty).
TEST_F(EditImageListTest, OkReturnsTheEntriesInTheOrderTheyWereAdded) {
    struct Case {
        const char* name;
        QStringList entries;
        std::vector<int> moves;
        QStringList available, result;
    };
    const std::vector<Case> cases = {
        {"all in order", {"a", "b", "c"}, {0, 0, 0}, {}, {"", "a", "b", "c"}},
        {"some", {"a", "b", "c"}, {1}, {"a", "c"}, {"", "b"}},
        {"reordered", {"a", "b", "c"}, {2, 0, 0}, {}, {"", "c", "a", "b"}},
        {"removed goes to the end", {"a", "b", "c"}, {0, 0, -1}, {"c", "a"}, {"", "b"}},
        {"duplicates one at a time", {"x", "x", "y"}, {0, 0}, {"y"}, {"", "x", "x"}},
    };
    for (const Case& c : cases) {
        auto d = load(c.entries);
        for (int m : c.moves) {
            if (m >= 0)
                add(*d, m);
            else
                remove(*d, -m - 1);
        }
        EXPECT_EQ(texts(d->lstAvailable), c.available) << c.name;
        // OK writes the selected entries back after the empty element 0, sets DialogOK and
        // accepts.
        d->cmdOK_Click();
        EXPECT_EQ(KOR::EditFileList, c.result) << c.name;
        EXPECT_TRUE(KOR::DialogOK) << c.name;
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.name;
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(EditImageListTest, CancelCloseBoxAndEscapeLeaveTheListAlone) {
    const QStringList before{"", "a", "b"};
    const std::vector<std::pair<const char*, std::function<void(frmEditImageList&)>>> ways = {
        {"Cancel", [](frmEditImageList& d) { d.cmdCancel_Click(); }},
        {"close box", [](frmEditImageList& d) { d.close(); }},
        {"Escape",
         [](frmEditImageList& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             // QDialog treats Escape as a reject, like Cancel and the close box.
             QCoreApplication::sendEvent(&d, &esc);
         }},
    };
    for (const auto& [name, close] : ways) {
        auto d = load({"a", "b"});
        d->show();
        add(*d, 1);
        add(*d, 0);
        // DialogOK is set beforehand to show that every way of closing clears it.
        KOR::DialogOK = true;
        close(*d);
        EXPECT_EQ(KOR::EditFileList, before) << name;
        EXPECT_FALSE(KOR::DialogOK) << name;
        EXPECT_EQ(d->result(), QDialog::Rejected) << name;
        EXPECT_FALSE(d->isVisible()) << name;
    }
}

TEST_F(EditImageListTest, OkWithNothingChosenSaysSoAndStaysOpen) {
    auto d = load({"a", "b"});
    d->show();
    add(*d, 0);
    // Adding and then removing leaves nothing selected, so OK shows the message, keeps the window
    // open and changes neither the list nor the flag.
    remove(*d, 0);
    d->cmdOK_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|No images were selected."});
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(KOR::EditFileList, (QStringList{"", "a", "b"}));
    EXPECT_FALSE(KOR::DialogOK);
}

// The callers' side, with the editor shown modally and answered from inside.
TEST_F(EditImageListTest, EditListHandsTheListOutAndTakesTheAnswerBack) {
    QStringList entries;
    frmEditImageList::EditList(entries, "Edit Movie Frame List");
    // An empty list gets a message and no editor is opened.
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|List is empty"});

    const auto answer = [](std::function<void(frmEditImageList&)> act) {
        // The zero-delay single shot runs inside the modal loop that EditList starts, which is
        // where the editor can be driven.
        QTimer::singleShot(0, [act] {
            if (auto* d = qobject_cast<frmEditImageList*>(QApplication::activeModalWidget())) act(*d);
        });
    };
    entries = {"/m/1.fts", "/m/2.fts", "/m/3.fts"};
    QString caption;
    answer([&caption](frmEditImageList& d) {
        caption = d.windowTitle();
        add(d, 2);
        add(d, 0);
        d.cmdOK_Click();
    });
    frmEditImageList::EditList(entries, "Edit Movie Frame List");
    EXPECT_EQ(caption, "Edit Movie Frame List");
    // EditList takes the list without element 0 and returns it in the order the entries were
    // added.
    EXPECT_EQ(entries, (QStringList{"/m/3.fts", "/m/1.fts"}));

    answer([](frmEditImageList& d) {
        add(d, 0);
        d.cmdCancel_Click();
    });
    frmEditImageList::EditList(entries, kTitle);
    // Cancel leaves the list as it was and adds no message.
    EXPECT_EQ(entries, (QStringList{"/m/3.fts", "/m/1.fts"}));
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
