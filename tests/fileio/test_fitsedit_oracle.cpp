// Edit > FITS Header... on a FITS file that astropy wrote: the editor lists
// astropy's cards, and OK with an edited OBJECT line changes the document.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "document/fitsheaderview.h"
#include "document/mdidocinformation.h"
#include "document/mdifitsedit.h"
#include "document/openimagedocs.h"
#include "fileio/fitscardcheck.h"
#include "fileio/mdifitssave.h"
#include "base/childwindow.h"
#include "geometry/crop.h"
#include "menuoracle.h"
#include "oracle.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"
#include "userclick.h"
#include "widgetfixture.h"

TEST(FITSEditOracle, EditorShowsTheHeaderAstropyWrote) {
    widgetApp();
    DocManagement::ResetForStartup();
    QTemporaryDir dir;
    const std::string file = dir.filePath("m31.fits").toStdString();
    oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                      "h = fits.Header()\nh['OBJECT'] = 'M 31'\nh['TELESCOP'] = 'C14'\nh['FILTER'] = 'R'\n"
                      "h['HISTORY'] = 'made by astropy'\n"
                      "fits.writeto('" + file + "', np.arange(12, dtype=np.int16).reshape(3, 4), h)\n");
    ScriptedUi ui;
    frmKOR w;
    FileIO::OpenImageAsDocument(dir.path(), "m31.fits");
    ASSERT_NE(DocManagement::FirstOpenDoc(), 0);
    w.item("mnuEditFITSHeader")->trigger();
    ASSERT_TRUE(mdiFITSEdit::loaded());
    mdiFITSEdit& e = mdiFITSEdit::get();
    QStringList lines;
    for (int i = 0; i < e.lstUser->count(); ++i) lines << e.lstUser->item(i)->text().trimmed();
    EXPECT_EQ(lines.value(0), "OBJECT  = 'M 31'");
    EXPECT_TRUE(lines.contains("TELESCOP= 'C14'"));
    EXPECT_TRUE(lines.contains("HISTORY made by astropy"));
    EXPECT_TRUE(e.txtFixed->toPlainText().contains(FileIO::NumericCard("NAXIS1", "4", "Number of pixels per row")));
    e.lstUser->item(0)->setText(FileIO::Card80("OBJECT  = 'M 33'"));
    e.cmdOK->click();
    EXPECT_EQ(DocManagement::Docs(DocManagement::CurrentDoc).FITSObject.trimmed(), "M 33");
    DocManagement::CloseAllDocs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The header editor as the user meets it: Edit > FITS Header... on a file
// astropy wrote, rows clicked, lines typed into the line editor, OK clicked;
// File > Save as FITS... then writes what the editor accepted.
namespace {

class HeaderEditOracle : public MenuOracle {
protected:
    void TearDown() override {
        mdiFITSEdit::unload();
        MenuOracle::TearDown();
    }

    // Opens an astropy file whose header is built by the Python lines `cards`
    // (on a header h), and returns its document.
    mdiDoc& openAstropyFile(const std::string& cards, const QString& name = "in.fits") {
        const std::string file = dir.filePath(name).toStdString();
        oracle::runPython("import numpy as np\nfrom astropy.io import fits\nh = fits.Header()\n" + cards +
                          "fits.writeto('" + file + "', np.arange(12, dtype=np.int16).reshape(3, 4), h, "
                          "checksum=True)\n");
        FileIO::OpenImageAsDocument(dir.path(), name);
        return DocManagement::Docs(DocManagement::CurrentDoc);
    }
    static QStringList lines(const mdiFITSEdit& e) {
        QStringList out;
        for (int i = 0; i < e.lstUser->count(); ++i) out << e.lstUser->item(i)->text();
        return out;
    }
    static int rowOf(const mdiFITSEdit& e, const QString& start) {
        for (int i = 0; i < e.lstUser->count(); ++i)
            if (e.lstUser->item(i)->text().startsWith(start)) return i;
        return -1;
    }
    static void clickRow(mdiFITSEdit& e, int row) {
        QListWidgetItem* item = e.lstUser->item(row);
        e.lstUser->scrollToItem(item);
        QTest::mouseClick(e.lstUser->viewport(), Qt::LeftButton, {}, e.lstUser->visualItemRect(item).center());
    }
    // Clicks `button` of the editor; the line editor it opens gets `text`
    // typed over its own and its OK clicked.
    static void editLine(QPushButton* button, const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* d = qobject_cast<frmFITSLineEdit*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no line editor";
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            d->txtFITSLine->selectAll();
            QTest::keyClicks(d->txtFITSLine, text);
            EXPECT_TRUE(userclick::On(d->cmdOK));
        });
        if (!userclick::On(button)) {
            QWidget* top = button->window();
            QWidget* hit = top->childAt(button->mapTo(top, button->rect().center()));
            FAIL() << "button " << button->objectName().toStdString() << " visible " << button->isVisible()
                   << " hit " << (hit ? hit->metaObject()->className() : "none") << " "
                   << (hit ? hit->objectName().toStdString() : "");
        }
    }
    // The file of the midpoint cases: astropy's DATE-OBS and EXPTIME, and
    // the DATE-AVG Python line `avg` (empty: none).
    mdiDoc& openTimedFile(const std::string& avg, const QString& name = "in.fits") {
        return openAstropyFile("h['OBJECT'] = 'SYNTH'\nh['DATE-OBS'] = '2024-03-01T20:00:00'\nh['EXPTIME'] = 120.0\n" +
                                   avg,
                               name);
    }
    // Rows starting with `row` clicked and typed over (or, with `insert`,
    // `typed` inserted there).
    struct TypedLine {
        bool insert;
        const char* row;
        const char* typed;
    };
    static void typeLines(mdiFITSEdit& e, const std::vector<TypedLine>& typed) {
        for (const TypedLine& t : typed) {
            const int row = rowOf(e, t.row);
            ASSERT_GE(row, 0) << t.row;
            clickRow(e, row);
            editLine(t.insert ? e.cmdInsert : e.cmdModify, t.typed);
        }
    }
    // DATE-OBS, DATE-AVG and EXPTIME as astropy reads them from a saved file.
    std::string timesIn(const QString& name) {
        return astropy(name, "print(h['DATE-OBS'], h.get('DATE-AVG'), h['EXPTIME'])\n");
    }
};

// Every kind of card a valid file may hold is listed and passes OK untouched,
// in the editor of the document and in that of the save window.
TEST_F(HeaderEditOracle, EveryLineOfAValidFileIsAcceptedUnchanged) {
    openAstropyFile("h['OBJECT'] = 'NGC 7000'\nh['OBSERVER'] = \"O'Neil\"\nh['DATE-OBS'] = '2020-01-02T03:04:05'\n"
                    "h['EXPTIME'] = 60.0\nh['FOCALLEN'] = 1000.0\nh['GAIN'] = (1.5, 'e-/ADU')\n"
                    "h['TINY'] = 1.25e-10\nh['COUNT'] = -42\nh['FLAG'] = True\nh['FLAG2'] = False\n"
                    "h['CPLX'] = complex(1.5, -2)\nh['UNDEF'] = None\nh['QUOTED'] = (\"it's a / slash\", 'note')\n"
                    "h['EMPTY'] = ''\nh['LONGSTR'] = 'a text too long for one card ' * 3\n"
                    "h['HIERARCH ESO DET CHIP NAME'] = 'ccd'\nh['MY_KEY-2'] = 'R'\nh[''] = 'a blank keyword card'\n"
                    "h['COMMENT'] = 'a comment'\nh['HISTORY'] = 'made by astropy'\n");
    main.item("mnuEditFITSHeader")->trigger();
    mdiFITSEdit& e = mdiFITSEdit::get();
    const QStringList listed = lines(e);
    for (const char* kind : {"CPLX    =", "UNDEF   =", "QUOTED  = 'it''s a / slash'", "LONGSTR = '", "CONTINUE  '",
                             "HIERARCH ESO", "        a blank keyword card", "CHECKSUM=", "TINY    ="})
        EXPECT_GE(rowOf(e, kind), 0) << kind;
    for (const QString& line : listed) EXPECT_EQ(FileIO::FITSCardFault(line), QString()) << line.toStdString();
    ASSERT_TRUE(userclick::On(e.cmdOK));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(mdiFITSEdit::loaded());

    mdiFITSsave& save = saveWindow("out.fits");
    ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdFITSEdit")));
    mdiFITSEdit& staged = mdiFITSEdit::get();
    EXPECT_FALSE(staged.SourceIsDoc);
    for (const QString& line : lines(staged)) EXPECT_EQ(FileIO::FITSCardFault(line), QString()) << line.toStdString();
    ASSERT_TRUE(userclick::On(staged.cmdOK));
    EXPECT_FALSE(mdiFITSEdit::loaded());
    ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdSaveFile")));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(errorsOf("out.fits"), "0");
    EXPECT_EQ(astropy("out.fits", "print(h['GAIN'], h['CPLX'], h['COUNT'], h['FLAG2'], h['TINY'], repr(h['QUOTED']))\n"
                                  "print(h['OBSERVER'], h['LONGSTR'] == ('a text too long for one card ' * 3).rstrip())\n"),
              "1.5 (1.5-2j) -42 False 1.25e-10 \"it's a / slash\"\nO'Neil True\n");
}

// The lines of a bad edit are refused one by one, naming the line and the
// reason; the window stays with the typed text and the document keeps its
// header. Mended, they are saved as typed and the file verifies.
TEST_F(HeaderEditOracle, EditorRefusesLinesAFITSFileCannotHold) {
    mdiDoc& d = openAstropyFile("h['GAIN'] = (1.5, 'e-/ADU')\nh['RDNOISE'] = 12.3\nh['FLAG2'] = True\n");
    const QStringList before = [&] {
        QStringList o;
        for (int i = 0; i <= d.FITSOtherBound(); ++i) o << d.GetFITSOther(int16_t(i));
        return o;
    }();
    main.item("mnuEditFITSHeader")->trigger();
    mdiFITSEdit& e = mdiFITSEdit::get();
    const int gain = rowOf(e, "GAIN    =");
    ASSERT_GE(gain, 0);
    clickRow(e, gain);
    const QString keywordRule = "a keyword is one to eight of A-Z, 0-9, \"-\" and \"_\"";
    const QString notAValue = "its value %1 is not a quoted text, a number, a complex pair, T or F";
    const struct {
        QString typed, reason;
    } cases[] = {
        {"GAIN    = abc / not a number", notAValue.arg("abc")},
        {"NUMKEY  =            12.5e3xyz / bad number", notAValue.arg("12.5e3xyz")},
        {"BADQUOTE= 'unterminated", "its text has no closing quote"},
        {"GAIN    = 1,5", "its value 1,5 is not a number: the decimal point is \".\""},
        {"RDNOISE = 12.3.4", notAValue.arg("12.3.4")},
        {"FLAG2   = maybe", notAValue.arg("maybe")},
        {"mykey   = 'lower case keyword'", "its keyword \"mykey\" holds \"m\"; " + keywordRule},
        {"low     = 1", "its keyword \"low\" holds \"l\"; " + keywordRule},
        {"A B     = 2", "its keyword \"A B\" holds a blank; " + keywordRule},
        {"LONGKEYWD= 42", "its keyword LONGKEYWD is longer than eight characters"},
        {"COMMENT " + QString(73, 'x'), "it is longer than 80 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The refused line is left selected: Modify goes straight to it.
        editLine(e.cmdModify, c.typed);
        ASSERT_TRUE(userclick::On(e.cmdOK));
        ASSERT_FALSE(ui.messages().empty());
        EXPECT_EQ(ui.messages().back().text,
                  QString("Line %1 cannot be written to a FITS file: %2.\n\n%3").arg(gain + 1).arg(c.reason, c.typed));
        EXPECT_EQ(ui.messages().back().title, "FITS Header Editor");
        ASSERT_TRUE(mdiFITSEdit::loaded());
        EXPECT_EQ(e.lstUser->item(gain)->text().trimmed(), c.typed);
        EXPECT_TRUE(e.lstUser->item(gain)->isSelected());
    }
    EXPECT_EQ(ui.messages().size(), std::size(cases));
    QStringList after;
    for (int i = 0; i <= d.FITSOtherBound(); ++i) after << d.GetFITSOther(int16_t(i));
    EXPECT_EQ(after, before);

    editLine(e.cmdModify, "GAIN    =                  1.6 / e-/ADU");
    clickRow(e, gain);
    editLine(e.cmdInsert, "NUMKEY  =               12.5E3 / mended number");
    clickRow(e, gain);
    editLine(e.cmdInsert, "MYKEY   = 'lower case keyword' / the key is not");
    clickRow(e, gain);
    editLine(e.cmdInsert, "QUOTED  = 'O''Brien field / north' / comment");
    ASSERT_TRUE(userclick::On(e.cmdOK));
    EXPECT_EQ(ui.messages().size(), std::size(cases));
    EXPECT_FALSE(mdiFITSEdit::loaded());

    mdiFITSsave& save = saveWindow("edited.fits");
    ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdSaveFile")));
    EXPECT_EQ(ui.messages().size(), std::size(cases));
    EXPECT_EQ(errorsOf("edited.fits"), "0");
    EXPECT_EQ(astropy("edited.fits", "print(h['GAIN'], h['NUMKEY'], h['MYKEY'], h['QUOTED'], h['RDNOISE'], h['FLAG2'])\n"),
              "1.6 12500.0 lower case keyword O'Brien field / north 12.3 True\n");
}

// The save window's own editor refuses the same way and the mended line
// reaches the file.
TEST_F(HeaderEditOracle, SaveWindowEditorRefusesAndSavesTheMendedLine) {
    openAstropyFile("h['GAIN'] = 1.5\n");
    mdiFITSsave& save = saveWindow("low.fits");
    ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdFITSEdit")));
    mdiFITSEdit& e = mdiFITSEdit::get();
    const int gain = rowOf(e, "GAIN    =");
    ASSERT_GE(gain, 0);
    clickRow(e, gain);
    editLine(e.cmdInsert, "low     = 1");
    ASSERT_TRUE(userclick::On(e.cmdOK));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              QString("Line %1 cannot be written to a FITS file: its keyword \"low\" holds \"l\"; a keyword is one to "
                      "eight of A-Z, 0-9, \"-\" and \"_\".\n\nlow     = 1")
                  .arg(gain + 1));
    ASSERT_TRUE(mdiFITSEdit::loaded());
    editLine(e.cmdModify, "LOW     = 1");
    ASSERT_TRUE(userclick::On(e.cmdOK));
    EXPECT_FALSE(mdiFITSEdit::loaded());
    ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdSaveFile")));
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(errorsOf("low.fits"), "0");
    EXPECT_EQ(astropy("low.fits", "print(h['LOW'], h['GAIN'])\n"), "1 1.5\n");
}

// The pointing of a file without an astrometric solution, as camera programs
// write it (degrees, or sexagesimal text), grey or colour, survives File >
// Open Image, the header editor's OK and Save as FITS: each card as astropy
// wrote it, listed by the editor; FL is written as FOCALLEN only.
TEST_F(HeaderEditOracle, PointingOfAFileWithoutASolutionSurvivesOpenEditAndSave) {
    const std::string d = dir.path().toStdString();
    oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                      "data = np.arange(12, dtype=np.int16).reshape(3, 4)\n"
                      "h = fits.Header()\nh['OBJECT'] = 'M 42'\n"
                      "h['RA'] = (83.8220833, '[deg] telescope pointing')\nh['DEC'] = (-5.3911111, '[deg]')\n"
                      "h['PA'] = (12.5, 'position angle')\nh['FL'] = (1000.0, 'focal length')\n"
                      "fits.writeto('" + d + "/deg.fits', data, h)\n"
                      "fits.writeto('" + d + "/colour.fits', np.arange(36, dtype=np.float32).reshape(3, 3, 4), h)\n"
                      "h = fits.Header()\n"
                      "h['RA'] = ('05:35:17.3', 'hms')\nh['DEC'] = '-05:23:28'\nh['OBJCTRA'] = '05 35 17.3'\n"
                      "fits.writeto('" + d + "/hms.fits', data, h)\n");
    const std::string cardsOf = "for k in ['RA', 'DEC', 'PA']:\n"
                                "    print(str(h.cards[k]) if k in h else k + ' none')\n";
    const std::string degrees = "83.8220833 -5.3911111 12.5 [deg] telescope pointing|[deg]|position angle\n";
    const struct {
        const char* name;
        std::string values;
    } files[] = {{"deg", degrees}, {"colour", degrees}, {"hms", "05:35:17.3 -05:23:28 None hms||\n"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString in = QString::fromLatin1(f.name) + ".fits", out = QString::fromLatin1(f.name) + "_saved.fits";
        openThroughMenu(in);
        main.item("mnuEditFITSHeader")->trigger();
        ASSERT_TRUE(mdiFITSEdit::loaded());
        mdiFITSEdit& e = mdiFITSEdit::get();
        const QStringList listed = lines(e);
        for (const QString& card : QString::fromStdString(astropy(in, cardsOf)).split('\n', Qt::SkipEmptyParts))
            if (!card.endsWith(" none")) EXPECT_TRUE(listed.contains(card)) << card.toStdString();
        ASSERT_TRUE(userclick::On(e.cmdOK));
        EXPECT_TRUE(ui.messages().empty());
        saveThroughMenu(out);
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(errorsOf(out), "0");
        EXPECT_EQ(astropy(out, cardsOf), astropy(in, cardsOf));
        EXPECT_EQ(astropy(out, "print(h.get('RA'), h.get('DEC'), h.get('PA'), "
                               "'|'.join(h.comments[k] if k in h else '' for k in ['RA', 'DEC', 'PA']))\n"),
                  f.values);
        DocManagement::CloseAllDocs();
    }
    for (const char* saved : {"deg_saved.fits", "colour_saved.fits"})
        EXPECT_EQ(astropy(saved, "print('FL' in h, h['FOCALLEN'], h['NAXIS'])\n"),
                  saved[0] == 'c' ? "False 1000.0 3\n" : "False 1000.0 2\n");
    EXPECT_EQ(astropy("hms_saved.fits", "print(h['OBJCTRA'])\n"), "05 35 17.3\n");
}

// An image with a solution writes its own pointing and no other copy: one
// solved after opening (its file's kept cards give way) and a file whose
// solution was accepted on opening. A crop drops the solution: the first
// gives its file's cards back unchanged, the second leaves no stale card.
TEST_F(HeaderEditOracle, ASolutionWritesItsOwnPointingAndACropLeavesTheFilesCards) {
    const std::string d = dir.path().toStdString();
    oracle::runPython(
        "import numpy as np\nfrom astropy.io import fits\n"
        "data = np.arange(12, dtype=np.int16).reshape(3, 4)\n"
        "h = fits.Header()\n"
        "h['RA'] = (83.8220833, '[deg] telescope pointing')\nh['DEC'] = (-5.3911111, '[deg]')\n"
        "h['PA'] = (12.5, 'position angle')\nh['RA0'] = 83.8\nh['DEC0'] = -5.4\n"
        "fits.writeto('" + d + "/unsolved.fits', data, h)\n"
        "h['ASTROMET'] = True\nh['XPIXSZ'] = 9.0\nh['YPIXSZ'] = 9.0\nh['FL'] = 1000.0\n"
        "for k, v in zip('ABCDEF', [1e-4, 0.0, 0.0, 0.0, 1e-4, 0.0]):\n"
        "    h['ASTRMET' + k] = v\n"
        "fits.writeto('" + d + "/solved.fits', data, h)\n");
    const std::string counts = "print(*[sum(c.keyword == k for c in h.cards) for k in "
                               "['RA', 'DEC', 'RA0', 'DEC0', 'FL', 'PA', 'ASTROMET']])\n";
    const std::string cardsOf = "for k in ['RA', 'DEC', 'RA0', 'DEC0', 'PA']:\n"
                                "    print(str(h.cards[k]) if k in h else k + ' none')\n";
    const struct {
        const char* name;
        bool solveAfterOpening;
        std::string croppedCards;  // of the cropped image's file
    } files[] = {
        {"unsolved", true, astropy("unsolved.fits", cardsOf)},
        {"solved", false, "RA none\nDEC none\nRA0 none\nDEC0 none\nPA none\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString name = QString::fromLatin1(f.name);
        mdiDoc& doc = openThroughMenu(name + ".fits");
        if (f.solveAfterOpening) {
            doc.AstrometrySet = true;
            doc.RACenter = doc.RA0 = 84.0;
            doc.DECCenter = doc.DEC0 = -5.0;
            doc.FocalLength = 1200;
            doc.ParralacticAngle = 10;
            doc.AstromA = doc.AstromE = 1e-4;
        }
        ASSERT_TRUE(doc.AstrometrySet);
        saveThroughMenu(name + "_whole.fits");
        EXPECT_EQ(errorsOf(name + "_whole.fits"), "0");
        EXPECT_EQ(astropy(name + "_whole.fits", counts), "1 1 1 1 1 1 1\n");
        if (f.solveAfterOpening)
            EXPECT_EQ(astropy(name + "_whole.fits", "print(h['RA'], h['DEC'], h['FL'], h['PA'])\n"),
                      "84.0 -5.0 1200.0 10.0\n");

        Geometry::CropBoxes b;
        Geometry::SetRegion(b, {1, 0, 3, 1});
        ASSERT_TRUE(Geometry::CropCurrentDocument(b));
        ASSERT_FALSE(DocManagement::Docs(DocManagement::CurrentDoc).AstrometrySet);
        saveThroughMenu(name + "_crop.fits");
        EXPECT_EQ(errorsOf(name + "_crop.fits"), "0");
        EXPECT_EQ(astropy(name + "_crop.fits", cardsOf), f.croppedCards);
        EXPECT_EQ(astropy(name + "_crop.fits", "print('FL' in h, 'ASTROMET' in h)\n"), "False False\n");
        DocManagement::CloseAllDocs();
    }
}

// A start or an exposure corrected in Edit > FITS Header... moves the
// image's midpoint with it, whether the file stated a DATE-AVG or not:
// Measure > Statistics shows the new one and Save as FITS writes it as
// DATE-AVG. A stack's mean mid-exposure keeps its distance from the start;
// edits of other lines keep it as the file wrote it.
TEST_F(HeaderEditOracle, CorrectedStartOrExposureMovesTheMidpoint) {
    const std::vector<TypedLine> clock = {{false, "DATE-OBS=", "DATE-OBS= '2025-06-15T03:00:00'"},
                                          {false, "TIME-OBS=", "TIME-OBS= '03:00:00'"}};
    const std::vector<TypedLine> exposure = {{false, "EXPTIME =", "EXPTIME = 300"}};
    const struct {
        const char* what;
        std::string avg;
        std::vector<TypedLine> typed;
        QString midpoint;  // as Measure > Statistics shows it
        std::string written;
    } cases[] = {
        {"a corrected clock", "", clock, "2025-06-15\nMidpoint:     03:01:00.000",
         "2025-06-15T03:00:00 2025-06-15T03:01:00.000 120.0\n"},
        {"a corrected clock, DATE-AVG", "h['DATE-AVG'] = '2024-03-01T20:01:00'\n", clock,
         "2025-06-15\nMidpoint:     03:01:00.000", "2025-06-15T03:00:00 2025-06-15T03:01:00.000 120.0\n"},
        {"a longer exposure", "", exposure, "2024-03-01\nMidpoint:     20:02:30.000",
         "2024-03-01T20:00:00 2024-03-01T20:02:30.000 300.0\n"},
        {"a longer exposure, DATE-AVG", "h['DATE-AVG'] = '2024-03-01T20:01:00'\n", exposure,
         "2024-03-01\nMidpoint:     20:02:30.000", "2024-03-01T20:00:00 2024-03-01T20:02:30.000 300.0\n"},
        {"a stack's clock", "h['DATE-AVG'] = '2024-03-01T20:05:00'\n",
         {{false, "DATE-OBS=", "DATE-OBS= '2024-03-01T21:00:00'"}, {false, "TIME-OBS=", "TIME-OBS= '21:00:00'"}},
         "2024-03-01\nMidpoint:     21:05:00.000", "2024-03-01T21:00:00 2024-03-01T21:05:00.000 120.0\n"},
        {"a stack's object and history", "h['DATE-AVG'] = '2024-03-01T20:05:00'\n",
         {{false, "OBJECT  =", "OBJECT  = 'M 42'"}, {true, "OBJECT  =", "HISTORY dark subtracted by hand"}},
         "2024-03-01\nMidpoint:     20:05:00", "2024-03-01T20:00:00 2024-03-01T20:05:00 120.0\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openTimedFile(c.avg, QString("in%1.fits").arg(n));
        main.item("mnuEditFITSHeader")->trigger();
        ASSERT_TRUE(mdiFITSEdit::loaded());
        typeLines(mdiFITSEdit::get(), c.typed);
        ASSERT_TRUE(userclick::On(mdiFITSEdit::get().cmdOK));
        EXPECT_FALSE(mdiFITSEdit::loaded());

        main.item("mnuInfo")->trigger();
        EXPECT_TRUE(mdiDocInformation::get().lblImageSize->text().contains("Midpoint:     " + c.midpoint + "\n"))
            << mdiDocInformation::get().lblImageSize->text().toStdString();
        EXPECT_TRUE(mdiDocInformation::get().txtDocSpecs->toPlainText().contains("Time source:  FITS header"));
        mdiDocInformation::get().close();

        const QString name = QString("out%1.fits").arg(n++);
        mdiFITSsave& save = saveWindow(name);
        ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdSaveFile")));
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(errorsOf(name), "0");
        EXPECT_EQ(timesIn(name), c.written);
    }
}

// The save window's own editor moves the midpoint of the copy it saves; the
// document keeps its own.
TEST_F(HeaderEditOracle, SaveWindowEditorMovesTheSavedMidpoint) {
    mdiDoc& d = openTimedFile("h['DATE-AVG'] = '2024-03-01T20:05:00'\n");
    mdiFITSsave& save = saveWindow("moved.fits");
    ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdFITSEdit")));
    typeLines(mdiFITSEdit::get(), {{false, "DATE-OBS=", "DATE-OBS= '2024-03-01T21:00:00'"},
                                   {false, "TIME-OBS=", "TIME-OBS= '21:00:00'"},
                                   {false, "EXPTIME =", "EXPTIME = 60"}});
    ASSERT_TRUE(userclick::On(mdiFITSEdit::get().cmdOK));
    ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdSaveFile")));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(errorsOf("moved.fits"), "0");
    EXPECT_EQ(timesIn("moved.fits"), "2024-03-01T21:00:00 2024-03-01T21:04:30.000 60.0\n");
    EXPECT_EQ(d.ImageDateMidpoint.toString(), "2024-03-01");
    EXPECT_EQ(d.ImageTimeMidpoint.toString(), "20:05:00");
}

// A file without DATE-OBS or TIME-OBS takes its start from the file's time.
// EXPTIME changed in either editor keeps the file's DATE-AVG as the midpoint,
// Measure > Statistics and the saved DATE-AVG alike; a midpoint the reader
// worked out from the file's time (the exposure ending there) is worked out
// again, and a TIME-OBS of the header's clock carries the DATE-AVG with the
// exposure. In the save window's editor the document keeps its midpoint.
TEST_F(HeaderEditOracle, ExposureEditKeepsTheDateAvgOfAFileWithoutAStart) {
    const std::string d = dir.path().toStdString();
    // The no-date file's time is fixed; Python gives its midpoints before
    // and after the edit in local time, as the reader takes a file's time.
    const QStringList fileTime =
        QString::fromStdString(
            oracle::runPython("import numpy as np, os, datetime\nfrom astropy.io import fits\n"
                              "def write(name, cards):\n"
                              "    h = fits.Header(cards)\n"
                              "    fits.writeto('" + d + "/' + name, np.arange(12, dtype=np.int16).reshape(3, 4), h, "
                              "checksum=True)\n"
                              "write('avg.fits', [('OBJECT', 'SYNTH'), ('DATE-AVG', '2024-03-01T20:01:00'), "
                              "('EXPTIME', 120.0)])\n"
                              "write('nodate.fits', [('OBJECT', 'SYNTH'), ('EXPTIME', 120.0)])\n"
                              "write('timeobs.fits', [('OBJECT', 'SYNTH'), ('TIME-OBS', '20:00:00'), "
                              "('DATE-AVG', '2024-03-01T20:01:00'), ('EXPTIME', 120.0)])\n"
                              "t = 1709330400\n"
                              "os.utime('" + d + "/nodate.fits', (t, t))\n"
                              "for s in (60, 150):\n"
                              "    print(datetime.datetime.fromtimestamp(t - s).strftime('%Y-%m-%d %H:%M:%S.000'))\n"))
            .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(fileTime.size(), 2);
    auto shown = [](const QString& dateTime) { return QString(dateTime).replace(' ', "\nMidpoint:     "); };
    auto card = [](const QString& dateTime) { return QString(dateTime).replace(' ', 'T').toStdString(); };
    const struct {
        const char* file;
        QString before, after;  // the midpoint, date and time
        const char* timeSource;
    } cases[] = {
        {"avg", "2024-03-01 20:01:00", "2024-03-01 20:01:00", "File timestamp"},
        {"nodate", fileTime[0], fileTime[1], "File timestamp"},
        {"timeobs", "2024-03-01 20:01:00", "2024-03-01 20:02:30.000", "FITS header"},
    };
    // Measure > Statistics: the image and the document's panels.
    auto statistics = [&] {
        main.item("mnuInfo")->trigger();
        mdiDocInformation& info = mdiDocInformation::get();
        const QString shownText = info.lblImageSize->text() + info.txtDocSpecs->toPlainText();
        info.close();
        return shownText;
    };
    for (const auto& c : cases) {
        for (bool inSaveWindow : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (inSaveWindow ? ", save window's editor" : ", document's editor"));
            const QString out = QString("%1_%2.fits").arg(c.file).arg(int(inSaveWindow));
            openThroughMenu(QString(c.file) + ".fits");
            if (inSaveWindow) {
                mdiFITSsave& save = saveWindow(out);
                ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdFITSEdit")));
                typeLines(mdiFITSEdit::get(), {{false, "EXPTIME =", "EXPTIME = 300"}});
                ASSERT_TRUE(userclick::On(mdiFITSEdit::get().cmdOK));
                ASSERT_TRUE(userclick::On(save.findChild<QPushButton*>("cmdSaveFile")));
                EXPECT_TRUE(statistics().contains("Midpoint:     " + shown(c.before) + "\n"));
            } else {
                main.item("mnuEditFITSHeader")->trigger();
                ASSERT_TRUE(mdiFITSEdit::loaded());
                typeLines(mdiFITSEdit::get(), {{false, "EXPTIME =", "EXPTIME = 300"}});
                ASSERT_TRUE(userclick::On(mdiFITSEdit::get().cmdOK));
                const QString s = statistics();
                EXPECT_TRUE(s.contains("Midpoint:     " + shown(c.after) + "\n")) << s.toStdString();
                EXPECT_TRUE(s.contains(QString("Time source:  ") + c.timeSource)) << s.toStdString();
                saveThroughMenu(out);
            }
            EXPECT_TRUE(ui.messages().empty());
            EXPECT_EQ(errorsOf(out), "0");
            EXPECT_EQ(astropy(out, "print(h.get('DATE-OBS'), h['DATE-AVG'], h['EXPTIME'])\n"),
                      "None " + card(c.after) + " 300.0\n");
        }
    }
}

}  // namespace
