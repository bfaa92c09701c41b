// Names as users give them, through every road a name reaches a file by: the
// command line, File > Open, the recent list after a restart, an image list,
// Save as FITS and Batch Rename. Each road opens or writes exactly the file
// named, with its own pixels, beside the decoy a misreading would find.
// Files are written by hand; what the program writes is read back by astropy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "../fileio/fitsfixture.h"
#include "binder/binder.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/mdifitssave.h"
#include "frameapp.h"
#include "menushows.h"
#include "oracle.h"
#include "series/frmrename.h"
#include "series/mdislideshow.h"
#include "series/mdislideview.h"
#include "settings/frmmlog.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "shell/mdisplash.h"
#include "shell/startup.h"
#include "ui/scriptedui.h"
#include "userclick.h"

namespace {

// Each name, relative to the test folder, and the file a misreading of it
// would reach instead (its leading blank lost, "\" or "!" taken for syntax,
// the quote dropped).
struct Name {
    QString name, decoy;
};
const std::vector<Name>& names() {
    static const std::vector<Name> all = {
        {"Mond Überblick/M42 (2).fits", {}},
        {"Données brutes/NGC 7000 [Ha].fits", {}},
        {"Съёмка/観測 light_001+dark.fits", {}},
        {"#3 flat.fits", {}},
        {"-dark.fits", {}},
        {"C'est la nuit.fits", {}},
        {"~tilde.fits", {}},
        {" lead.fits", "lead.fits"},
        {"a\\b.fits", "a/b.fits"},
        {"q\"q.fits", "qq.fits"},
        {"!bang.fits", "bang.fits"},
        {"Sun & Moon/R&D && test.fits", {}},
        {QString(120, QChar(0xE9)) + ".fits", {}},  // 245 bytes
    };
    return all;
}

// The first pixel of name k's file; the other three follow it. A decoy's
// values are far from every name's.
float base(size_t k) { return float(100 * (k + 1)); }
float decoyBase(size_t k) { return float(10000 + 100 * k); }

class PathNames : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        previousStore = qgetenv("KORVANE_SETTINGS");
        qputenv("KORVANE_SETTINGS", dir.filePath("korvane.ini").toLocal8Bit());
        startFolder = QDir::currentPath();
        KOR::EndProgram = [] {};
        for (size_t k = 0; k < names().size(); ++k) {
            write(names()[k].name, base(k));
            if (!names()[k].decoy.isEmpty()) write(names()[k].decoy, decoyBase(k));
        }
        KOR::ImagePath = root;
    }
    void TearDown() override {
        ToolManagement::UnloadAllTools();
        mdiSlideShow::unload();
        mdiSlideView::unload();
        frmMLog::unload();
        mdiSplash::unload();
        settle();
        DocManagement::ResetForStartup();
        DocManagement::RecentFiles.clear();
        main.reset();
        settle();
        QDir::setCurrent(startFolder);
        qputenv("KORVANE_SETTINGS", previousStore);
        KOR::EndProgram = [] { std::exit(0); };
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            flushDeletes();
        }
    }
    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }
    // A 2 x 2 16-bit image of first .. first + 3, written by hand.
    void write(const QString& name, float first) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        std::vector<int16_t> v;
        for (int i = 0; i < 4; ++i) v.push_back(int16_t(first + i));
        fitstest::writeBytes(path(name), fitstest::fitsFile(fitstest::imageCards(16, 2, 2), fitstest::int16Data(v)));
    }
    // A main window, shown; with start-up, as the program starts it with the
    // command-line text (false when the program's libraries are not built).
    bool newMain(bool startUp = false, const QString& commandLine = {}) {
        DocManagement::ResetForStartup();
        main.reset();
        settle();
        main = std::make_unique<frmKOR>();
        if (!startUp) {
            main->resize(1000, 800);
            main->show();
            settle();
            return true;
        }
        const QString libDir = qEnvironmentVariable("KORVANE_LIBDIR");
        if (!QFile::exists(libDir + "/libkor32.so")) return false;
        binder::resetForTests();
        const QString data = QCoreApplication::applicationDirPath() + "/Data";
        QDir().mkpath(data);
        QFile::copy(qEnvironmentVariable("KOR_SOURCE_DIR") + "/Data/Cameras.dat", data + "/Cameras.dat");
        Settings::SaveSetting("PathInfo", "DataDirectoryPath", data);
        KOR::MDIForm_Load(*main, commandLine);
        settle();
        return true;
    }
    // The open image: its caption and its four pixels, as one text.
    static QString current() {
        if (DocManagement::FirstOpenDoc() == 0) return QStringLiteral("no image");
        const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(d.Caption())
            .arg(d.GetFPDPixel(0, 0))
            .arg(d.GetFPDPixel(1, 0))
            .arg(d.GetFPDPixel(0, 1))
            .arg(d.GetFPDPixel(1, 1));
    }
    // What current() gives for name k's file, opened as document n.
    static QString expected(size_t k, int n) {
        const QString name = names()[k].name;
        const float b = base(k);
        return QStringLiteral("[%1] %2 %3 %4 %5 %6")
            .arg(n)
            .arg(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1))
            .arg(b)
            .arg(b + 1)
            .arg(b + 2)
            .arg(b + 3);
    }
    static int number() {
        return DocManagement::FirstOpenDoc() == 0 ? 0 : DocManagement::Docs(DocManagement::CurrentDoc).Number;
    }
    QStringList messages() const {
        QStringList out;
        for (const auto& c : ui.messages()) out << c.title + " | " + c.text;
        return out;
    }
    // The first pixel of a file written by write(); NaN without one.
    static float firstPixel(const QString& p) {
        QFile f(p);
        const QByteArray b = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (b.size() < 2882) return std::nanf("");
        return float(int16_t(uint16_t(uint8_t(b[2880]) << 8 | uint8_t(b[2881]))));
    }
    // Every decoy still holds its own pixels.
    void expectDecoysUntouched() {
        for (size_t k = 0; k < names().size(); ++k) {
            if (names()[k].decoy.isEmpty()) continue;
            EXPECT_EQ(firstPixel(path(names()[k].decoy)), decoyBase(k)) << names()[k].decoy.toStdString();
        }
    }

    QTemporaryDir dir;
    QString root, startFolder;
    QByteArray previousStore;
    std::unique_ptr<frmKOR> main;
    ScriptedUi ui;
};

}  // namespace

TEST_F(PathNames, TheCommandLineOpensTheNamedFile) {
    for (size_t k = 0; k < names().size(); ++k) {
        const QString name = names()[k].name;
        SCOPED_TRACE(name.toStdString());
        // Started from the test folder with the name as the shell passes it.
        QDir::setCurrent(root);
        const QString text = KOR::CommandLineText({name});
        if (!newMain(true, text)) GTEST_SKIP() << "libkor32.so is not built yet";
        EXPECT_EQ(current(), expected(k, number()));
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        ui.calls.clear();
        frmMLog::unload();
        mdiSplash::unload();
    }
    expectDecoysUntouched();
}

TEST_F(PathNames, FileOpenAndTheRecentListAfterARestartOpenTheNamedFile) {
    newMain();
    // File > Open, one name at a time, then two names chosen together.
    for (size_t k = 0; k < names().size(); ++k) {
        SCOPED_TRACE(names()[k].name.toStdString());
        const QString p = path(names()[k].name);
        ui.opens.push_back({{p}, QFileInfo(p).absolutePath(), 1});
        main->item("mnuOpenImage")->trigger();
        settle();
        EXPECT_EQ(current(), expected(k, number()));
    }
    ui.opens.push_back({{path("a\\b.fits"), path("q\"q.fits")}, root, 1});
    main->item("mnuOpenImage")->trigger();
    settle();
    EXPECT_EQ(current(), expected(9, number()));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    // The recent list keeps the last eight; after a restart each entry shows
    // its path as it is and opens its own file.
    const QStringList recent = DocManagement::RecentFiles;
    ASSERT_EQ(recent.size(), 8);
    ASSERT_TRUE(main->close());
    DocManagement::RecentFiles.clear();
    if (!newMain(true)) GTEST_SKIP() << "libkor32.so is not built yet";
    EXPECT_EQ(DocManagement::RecentFiles, recent);
    MenuArray& list = main->menuArray("mnuFilearray");
    ASSERT_EQ(list.count(), 8);
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(recent[i - 1].toStdString());
        EXPECT_EQ(menuShows(list.element(i)), recent[i - 1]);
        size_t k = 0;
        while (path(names()[k].name) != recent[i - 1]) ++k;
        // The entry moves to the top once opened: the next is still i.
        main->menuArray("mnuFilearray").element(i)->trigger();
        settle();
        EXPECT_EQ(current(), expected(k, number()));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    expectDecoysUntouched();
}

TEST_F(PathNames, AnImageListShowsEachNamedFile) {
    newMain();
    // The list names the files from its own folder, as a user types them.
    QByteArray lines;
    for (const Name& n : names()) lines += n.name.toUtf8() + "\r\n";
    fitstest::writeBytes(path("names.lst"), lines);
    main->item("mnuSlideShow")->trigger();
    settle();
    mdiSlideShow& show = mdiSlideShow::get();
    ui.opens.push_back({{path("names.lst")}, root, 1});
    ASSERT_TRUE(userclick::On(show.cmdLoad));
    ASSERT_EQ(show.ListMax, int(names().size()));
    for (size_t k = 0; k < names().size(); ++k) {
        SCOPED_TRACE(names()[k].name.toStdString());
        ASSERT_TRUE(userclick::On(k == 0 ? show.cmdStart : show.cmdFwd1));
        const VBArray<float>& p = KOR::CCDImage.FPDImage;
        EXPECT_EQ(KOR::CCDImage.FileName, names()[k].name);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ((std::vector<float>{p(0, 0), p(1, 1)}), (std::vector<float>{base(k), base(k) + 3}));
    }
    EXPECT_EQ(messages(), QStringList{"KOR for Windows | All open images will be closed before Slide Show Tool is started"});
}

TEST_F(PathNames, SaveAsFITSWritesTheNamedFile) {
    newMain();
    write("source.fits", 7000);
    ui.opens.push_back({{path("source.fits")}, root, 1});
    main->item("mnuOpenImage")->trigger();
    settle();
    // Two new names that begin with the library's syntax, and every name of
    // the table, saved over (Yes to the question) by the open image.
    QStringList targets{path("!new.fits"), path("~new.fits")};
    for (const Name& n : names()) targets << path(n.name);
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        ui.saves.push_back({target, 1});
        if (QFile::exists(target)) ui.answers.push_back(Ui::Yes);
        main->item("mnuImFITSSave")->trigger();
        settle();
        auto* save = main->mdiArea->findChild<mdiFITSsave*>();
        ASSERT_TRUE(save && userclick::On(save->findChild<QPushButton*>("cmdSaveFile")));
        settle();
    }
    EXPECT_EQ(messages(), QStringList(names().size(), " | Overwrite existing file?"));
    EXPECT_FALSE(QFile::exists(path("new.fits")));
    // astropy reads each target by its name, from a list in UTF-8.
    QByteArray list;
    for (const QString& t : targets) list += t.toUtf8() + '\n';
    fitstest::writeBytes(path("targets.txt"), list);
    const std::string read = oracle::runPython(
        "from astropy.io import fits\n"
        "for p in open('" + path("targets.txt").toStdString() + "', encoding='utf-8').read().split('\\n')[:-1]:\n"
        "    d = fits.getdata(p)\n"
        "    print(d.shape, d[0, 0], d[1, 1])\n");
    std::string want;
    for (int i = 0; i < targets.size(); ++i) want += "(2, 2) 7000.0 7003.0\n";
    EXPECT_EQ(read, want);
    expectDecoysUntouched();
}

TEST_F(PathNames, BatchRenameRenamesTheChosenFiles) {
    newMain();
    // The names of the test folder itself, chosen together.
    QStringList chosen;
    for (const Name& n : names())
        if (!n.name.contains(QLatin1Char('/'))) chosen << n.name;
    frmRename w;
    w.show();
    settle();
    Ui::OpenResult r;
    for (const QString& n : chosen) r.paths << path(n);
    r.folder = root;
    ui.opens.push_back(r);
    ASSERT_TRUE(userclick::On(w.cmdSelectFiles));
    ASSERT_TRUE(userclick::On(w.optAppend_1));  // before the name
    w.txtFileString->setText("new_");
    ASSERT_TRUE(userclick::On(w.cmdOK));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    for (size_t k = 0; k < names().size(); ++k) {
        const QString n = names()[k].name;
        if (n.contains(QLatin1Char('/'))) continue;
        SCOPED_TRACE(n.toStdString());
        EXPECT_FALSE(QFile::exists(path(n)));
        EXPECT_EQ(firstPixel(path("new_" + n)), base(k));
    }
    expectDecoysUntouched();
}
