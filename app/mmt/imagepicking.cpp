// The Images tab of the magnitude measurement tool (the run's images and the
// pick image) and the clicks on the pick image: the target and comparison
// stars in list order, the guide star, and the hand-over of the picks to a run.
#include <QListWidget>
#include <QMdiSubWindow>

#include <algorithm>

#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/openimagedocs.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "fileio/photometry.h"
#include "error/korerror.h"
#include "mmt/mmtcolours.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using ToolManagement::ttMagnitudeEstimationTool;
using W = mdiMagnitudeEstimationTool;
using namespace MMTColours;

const QString kKorvane = QStringLiteral("Korvane");
const QString kAdvisory = QStringLiteral("Korvane Advisory");
const QString kPickAdvisory = QStringLiteral("Korvane advisory.");

void say(const QString& text, const QString& title) { Ui::get().msgBox(text, Ui::OKOnly, title); }

QString inQueue(int count) {
    return QStringLiteral("Images In Queue = ") + NumberFormat::Format(count, QStringLiteral("###0"));
}

// The row the list control would sort the text into: ascending without
// regard to case, after rows of equal text.
int sortedRow(const QListWidget& list, const QString& text) {
    // A linear scan past every row whose text is not greater, ignoring case: inserting "b.fit"
    // into a, B.FIT, c gives row 2, after B.FIT.
    int row = 0;
    while (row < list.count() && list.item(row)->text().compare(text, Qt::CaseInsensitive) <= 0) ++row;
    return row;
}

}  // namespace

void mdiMagnitudeEstimationTool::connectImageControls() {
    // Each radio button passes its own index, which picks which of the two frames is shown.
    connect(optFilesOrImages_0, &QRadioButton::clicked, this, [this] { optFilesOrImages_Click(0); });
    connect(optFilesOrImages_1, &QRadioButton::clicked, this, [this] { optFilesOrImages_Click(1); });
    connect(cmdSelectDiskFiles, &QPushButton::clicked, this, &W::cmdSelectDiskFiles_Click);
    connect(cmdOpenDiskFiletoSelectStars, &QPushButton::clicked, this, &W::cmdOpenDiskFiletoSelectStars_Click);
    connect(cmdSelectStarsonSelectedImage, &QPushButton::clicked, this, &W::cmdSelectStarsonSelectedImage_Click);
    connect(cmdDeselectStars, &QPushButton::clicked, this, &W::cmdDeselectStars_Click);
    // Several rows can be selected, so that a pick can be refused for it.
    lstAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

mdiDoc* mdiMagnitudeEstimationTool::pickImage() const { return PickImage.get(); }

void mdiMagnitudeEstimationTool::preparePickImage(mdiDoc& d) {
    // The cross pointer and the outer annulus radius, in pixels and in twips, set up the image for
    // picking; OuterRadius is whatever was last read from the boxes.
    d.CurrentGlyph = cgCrossPointer;
    d.PixelRadius = OuterRadius;
    d.TwipRadius = d.PixelsToTwips(OuterRadius);
}

void mdiMagnitudeEstimationTool::askForPickImage() {
    say(QStringLiteral("On the Images tab, select an image."), QStringLiteral("Korvane advisory"));
    // Switches to tab 2, the one the message names.
    sstBigTab->setCurrentIndex(2);
}

// ---- Images tab ----------------------------------------------------------------

void mdiMagnitudeEstimationTool::optFilesOrImages_Click(int Index) {
    fraSelectDiskFiles->setVisible(Index == 0);
    fraSelectOpenImages->setVisible(Index != 0);
    // The open-image list is rebuilt on every switch to it, so it shows the documents open now.
    if (Index != 0) ListOnScreenImages();
}

void mdiMagnitudeEstimationTool::cmdSelectDiskFiles_Click() {
    // The checkbox is read at each click, before the file dialog opens.
    CalibrateOnOpening = chkCalibrate->isChecked();
    QStringList Files;
    int Count = 0;
    if (FileIO::SelectImageFiles(QStringLiteral("Select Files to Measure"), Files, Count)) {
        if (chkAlphabeticalFileSort->isChecked()) StringOps::SortTextIgnoreCase(Files);
        ImageListMax = Count - 1;
        // With one file, entry 1 of the list holds a full path, which is split into folder and
        // name with the name put in entry 0. With several files, entry 0 is the folder and is
        // removed so the names start at 0.
        if (Count == 1) {
            ImageFolder = StringOps::FolderOfPath(Files[1]);
            Files[0] = StringOps::FileOfPath(Files[1]);
        } else {
            ImageFolder = Files[0];
            Files.removeFirst();
        }
        // Only the first ImageListMax + 1 names are kept, so ImageList matches Count.
        ImageList = Files.mid(0, ImageListMax + 1);
        lstSelectDiskFile->clear();
        lstSelectDiskFile->addItems(ImageList);
        lstSelectDiskFile->setCurrentRow(0);
    }
    // This runs even when the dialog is cancelled, showing the previous count; the report and
    // graph buttons are disabled either way.
    lblPrompt->setText(inQueue(ImageListMax + 1));
    cmdSecondReport->setEnabled(false);
    cmdGraphTimeSeries->setEnabled(false);
}

void mdiMagnitudeEstimationTool::cmdOpenDiskFiletoSelectStars_Click() {
    const QList<QListWidgetItem*> rows = lstSelectDiskFile->selectedItems();
    CalibrateOnOpening = chkCalibrate->isChecked();
    if (rows.isEmpty()) {
        say(QStringLiteral("Select one image...."), kKorvane);
        return;
    }
    const int row = lstSelectDiskFile->row(rows.first());
    // The selected row must have a name in ImageList; otherwise the subscript error is raised.
    if (row >= ImageList.size()) throw KorError::standard(9, "cmdOpenDiskFiletoSelectStars");
    // A file that does not open was reported by the opener; the pick stays.
    const DocHandle opened = FileIO::OpenImageAsDocument(ImageFolder, ImageList[row]);
    mdiDoc* d = opened.get();
    if (!d) return;
    // Marks the pick image as opened by the tool, as against one chosen from the open documents.
    PickImage = opened;
    PickImageOpenedByTool = true;
    preparePickImage(*d);
    // Picking restarts at row 0, the target, on the new image.
    Stars.PickIndex = 0;
    ImagesChosen = true;
    BringToFront();
    lblPrompt->setText(QStringLiteral("You have selected: ") + d->Caption());
}

void mdiMagnitudeEstimationTool::ListOnScreenImages() {
    if (DocManagement::FirstOpenDoc() == 0) {
        lstAvailable->clear();
        lblListAvailableImages->setText(QStringLiteral("No images are currently open."));
        return;
    }
    lblListAvailableImages->setText(QStringLiteral(
        "The sorted list of images to the right must all show the same target variable and all should be members "
        "of the same data set. They will be processed in the order shown."));
    lstAvailable->clear();
    // Document slots run from 1 to UBoundDocs; empty slots and anything but an image frame are
    // skipped, and each row keeps its slot number in UserRole.
    for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s) {
        const mdiDoc* d = DocManagement::DocOrNull(s);
        if (!d || d->ImageType != itImageFrame) continue;
        auto* item = new QListWidgetItem(d->OriginalFileName);
        item->setData(Qt::UserRole, int(s));
        // Each row is inserted at its sorted place, so the list is ordered by file name whatever
        // the slot order.
        lstAvailable->insertItem(sortedRow(*lstAvailable, d->OriginalFileName), item);
    }
    if (lstAvailable->count() > 0)
        lstAvailable->setCurrentRow(0);
    else
        lblListAvailableImages->setText(QStringLiteral("No grey image frames are open."));
    // ImageList is rebuilt from the rows in displayed order and holds captions, while the rows
    // show original file names.
    ImageListMax = lstAvailable->count() - 1;
    ImageList.clear();
    for (int i = 0; i <= ImageListMax; ++i)
        ImageList << DocManagement::Docs(int16_t(lstAvailable->item(i)->data(Qt::UserRole).toInt())).Caption();
    lblPrompt->setText(inQueue(ImageListMax + 1));
    Stars.PickIndex = 0;
    ImagesChosen = true;
    BringToFront();
}

void mdiMagnitudeEstimationTool::cmdSelectStarsonSelectedImage_Click() {
    if (DocManagement::FirstOpenDoc() == 0) {
        say(QStringLiteral("No images are currently open."), kAdvisory);
        ListOnScreenImages();
        return;
    }
    const QList<QListWidgetItem*> rows = lstAvailable->selectedItems();
    // A document is found only when exactly one row is selected; two or more rows, or a slot whose
    // document has gone, give null.
    mdiDoc* d = rows.size() == 1 ? DocManagement::DocOrNull(int16_t(rows.first()->data(Qt::UserRole).toInt()))
                                 : nullptr;
    if (d) {
        PickImage = DocHandle::ofSlot(d->Tag);
        PickImageOpenedByTool = false;
        // The slot's caption is refreshed from the document.
        DocManagement::DocSlots[std::size_t(PickImage.slot())].Caption = d->Caption();
        preparePickImage(*d);
        if (QMdiSubWindow* w = d->Window()) w->raise();
        Stars.PickIndex = 0;
    } else {
        say(QStringLiteral("Select one image for selecting stars..."), kAdvisory);
        // A listed image closed since the list was built leaves the list.
        if (rows.size() == 1) ListOnScreenImages();
    }
    BringToFront();
    if (const mdiDoc* pick = pickImage()) lblPrompt->setText(QStringLiteral("You have selected: ") + pick->Caption());
}

// ---- Clicks on the image ---------------------------------------------------------

void mdiMagnitudeEstimationTool::AddStar() {
    if (!pickImage()) {
        askForPickImage();
        BringToFront();
        return;
    }
    // Tab 3 previews the aperture, tab 4 picks comparison stars and tab 6 the guide star; a click
    // on any other tab only explains where each action lives.
    switch (sstBigTab->currentIndex()) {
    case 3: PreviewAperture(); break;
    case 4: SelectCompStar(); break;
    case 6: SelectGuideStar(); break;
    default:
        say(QStringLiteral("Test photometry settings from the 'Settings' tab.\r\n"
                           "Designate variable and comp stars from the 'Stars' tab.\r\n"
                           "Choose a guide star from the 'Execute' tab."),
            kKorvane);
        break;
    }
    BringToFront();
}

float mdiMagnitudeEstimationTool::readMeasuringValues(const mdiDoc& d) {
    readMeasuringBoxes();
    // The boxes are read first; an exposure of 0 or less is replaced by 1 so that the magnitude
    // test always has a positive time.
    return d.Exposure > 0 ? d.Exposure : 1.0f;
}

void mdiMagnitudeEstimationTool::readMeasuringBoxes() {
    using StringOps::TextToSingle;
    ApertureRadius = TextToSingle(txtStarD->text());
    InnerRadius = TextToSingle(txtInner->text());
    OuterRadius = TextToSingle(txtOuter->text());
    ZeroPoint = TextToSingle(txtZeroPoint->text());
    Gain = TextToSingle(txtGain->text());
    ReadoutNoise = TextToSingle(txtReadOutNoise->text());
    DarkCurrent = TextToSingle(txtDarkCurrent->text());
}

void mdiMagnitudeEstimationTool::SelectCompStar() {
    mdiDoc* d = pickImage();
    if (!d) return askForPickImage();
    const float T = readMeasuringValues(*d);
    // PickIndex counts the picks made; once it passes the last StarList entry, every star, target
    // included, has a position.
    if (Stars.PickIndex > int(Stars.StarList.size()) - 1) {
        say(QStringLiteral("You have already selected all of the comparison stars."), kPickAdvisory);
        return;
    }
    // Centroiding starts from the clicked pixel and moves X, Y in place; the second pass starts
    // where the first ended.
    float X = d->XPixelUp, Y = d->YPixelUp;
    if (!d->Photometry_Centroid(ApertureRadius, X, Y)) {
        say(QStringLiteral("Could not determine a centroid."), kPickAdvisory);
        return;
    }
    d->Photometry_Centroid(ApertureRadius, X, Y);
    float StSum = 0, SkSum = 0, StarMax = 0;
    int32_t StPix = 0, SkPix = 0;
    const bool measured = d->Photometry_StarBrightness(X, Y, ApertureRadius, InnerRadius, OuterRadius, StSum, StPix,
                                                       SkSum, SkPix, StarMax);
    // -999 from the kernel refuses the star, and PickIndex does not advance.
    if (!measured || Photometry::StarMagnitude(StSum, SkSum, StPix, SkPix, T, ZeroPoint) == -999.0f) {
        say(QStringLiteral("Star not suitable for photometry."), kPickAdvisory);
        return;
    }
    const int e = Stars.PickIndex;
    // The first pick (row 0, the target) clears the tool's earlier glyphs from the image.
    if (e == 0) d->Draw_ClearMyGlyphs(ttMagnitudeEstimationTool);
    MMTStar& star = Stars.StarList[std::size_t(e)];
    star.StarX = X;
    star.StarY = Y;
    star.Selected = true;
    const QChar kind = star.StarFunction.isEmpty() ? QChar() : star.StarFunction[0];
    // By the function's first letter, V and C stars get a green aperture and others red; annuli
    // are yellow for V, cyan for C and magenta otherwise.
    const int32_t aperture = kind == 'V' || kind == 'C' ? kGreen : kRed;
    const int32_t annulus = kind == 'V' ? kYellow : kind == 'C' ? kCyan : kMagenta;
    d->Draw_Circle(X, Y, ApertureRadius, aperture, ttMagnitudeEstimationTool);
    d->Draw_Circle(X, Y, InnerRadius, annulus, ttMagnitudeEstimationTool);
    d->Draw_Circle(X, Y, OuterRadius, annulus, ttMagnitudeEstimationTool);
    d->Draw_Text(X + OuterRadius, Y, star.StarFunction, 10, annulus, ttMagnitudeEstimationTool);
    // Pick e was row e, with row 0 the target, so e counts the comparison stars placed: with 4
    // rows, the pick of row 2 shows "2 out of 3 available".
    Stars.CompStarsSelected = e;
    Stars.PickIndex = e + 1;
    lblPrompt->setText(QStringLiteral("Comp Stars Selected = ") + NumberFormat::Format(e, QStringLiteral("###0")) +
                       QStringLiteral(" out of ") + QString::number(Stars.StarList.size() - 1) +
                       QStringLiteral(" available."));
    ShowCurrentStar(Stars.PickIndex, 0);
}

void mdiMagnitudeEstimationTool::cmdDeselectStars_Click() {
    // Only the tool's own glyphs are cleared; all positions are reset, so the next click picks the
    // target again.
    if (mdiDoc* d = pickImage()) d->Draw_ClearMyGlyphs(ttMagnitudeEstimationTool);
    for (MMTStar& star : Stars.StarList) {
        star.StarX = 0;
        star.StarY = 0;
        star.Selected = false;
    }
    Stars.PickIndex = 0;
}

float mdiMagnitudeEstimationTool::guideMagnitude(float StSum, float StPix, float SkSum, float SkPix) const {
    if (!(SkPix > 0)) return 0;
    // The net star counts subtract the sky sum scaled from SkPix to StPix pixels. For example,
    // StSum 10000, StPix 50, SkSum 2000 and SkPix 200 give 10000 - 0.25 x 2000 = 9500, and the
    // magnitude is about ZeroPoint - 9.94.
    const double net = double(StSum) - double(StPix) / double(SkPix) * double(SkSum);
    // A net of 1 or less gives 0, which SelectGuideStar reads as failure.
    return net > 1 ? float(ZeroPoint - 2.5 * Math::Log10Clamped(float(net))) : 0.0f;
}

void mdiMagnitudeEstimationTool::SelectGuideStar() {
    mdiDoc* d = pickImage();
    if (!d) return askForPickImage();
    ApertureRadius = StringOps::TextToSingle(txtStarD->text());
    GuideSearchRadius = StringOps::TextToSingle(txtGuideStarSearchRadius->text());
    // The centroid box is a quarter of the search radius but never smaller than the aperture: a
    // search radius of 40 and an aperture of 6 give 10.
    const float D = std::max(GuideSearchRadius / 4, ApertureRadius);
    GuideX = d->XPixelUp;
    GuideY = d->YPixelUp;
    // The annulus and zero point are those last read by a preview, a
    // comparison pick or the run; before any of them the annulus is empty.
    bool found = d->Photometry_Centroid(D, GuideX, GuideY) && d->Photometry_Centroid(D, GuideX, GuideY);
    if (found) {
        float StSum = 0, SkSum = 0, StarMax = 0;
        int32_t StPix = 0, SkPix = 0;
        found = d->Photometry_StarBrightness(GuideX, GuideY, ApertureRadius, InnerRadius, OuterRadius, StSum, StPix,
                                             SkSum, SkPix, StarMax);
        if (found) GuideMag = guideMagnitude(StSum, float(StPix), SkSum, float(SkPix));
    }
    // A zero magnitude fails the pick just as a failed centroid does; GuideX and GuideY keep the
    // moved position.
    if (!found || GuideMag == 0) {
        GuideStarSelected = false;
        lblPrompt->setText(QStringLiteral("Failed to select guide star. Try again."));
        return;
    }
    GuideStarSelected = true;
    const float X = GuideX, Y = GuideY, R = GuideSearchRadius;
    d->Draw_Line(X + R, Y, X - R, Y, kYellow, ttMagnitudeEstimationTool);
    d->Draw_Line(X, Y + R, X, Y - R, kYellow, ttMagnitudeEstimationTool);
    d->Draw_Circle(X, Y, R, kYellow, ttMagnitudeEstimationTool);
    const QString picture = QStringLiteral("###0.00");
    lblPrompt->setText(QStringLiteral("Guide star coordinates: ") + NumberFormat::Format(GuideX, picture) +
                       QStringLiteral(", ") + NumberFormat::Format(GuideY, picture));
}

// ---- Hand-over to a run -------------------------------------------------------------

void mdiMagnitudeEstimationTool::SendFilters() {
    // The chart entry is sent trimmed and in upper case; FilterNames must hold FArrayMax + 1
    // names, or AddFilters refuses the list.
    MMTPhotometry->AddFilters(Stars.FilterNames, txtChartDate->text().trimmed().toUpper());
}

void mdiMagnitudeEstimationTool::SendTargetStar() {
    const MMTStar& target = Stars.StarList[0];
    // RA and DEC go through float on the way to the store, which keeps them as float.
    MMTPhotometry->AddTargetStar(0, target.StarName, target.StarFunction, float(target.StarRA), float(target.StarDEC));
}

void mdiMagnitudeEstimationTool::SendCompStars() {
    // There is one band per filter 0..FilterMax; AddCompStar raises the subscript error unless
    // this count reaches its FArrayMax + 1.
    const std::size_t bands = std::size_t(Stars.FilterMax) + 1;
    // Only the comparison stars actually picked, rows 1..CompStarsSelected, are sent.
    for (int c = 1; c <= Stars.CompStarsSelected; ++c) {
        const MMTStar& star = Stars.StarList[std::size_t(c)];
        std::vector<float> Mg(bands), sg(bands);
        for (std::size_t i = 0; i < bands; ++i) {
            Mg[i] = Stars.StdMagTable[std::size_t(c)][i].StdMag;
            sg[i] = Stars.StdMagTable[std::size_t(c)][i].StdSigma;
        }
        MMTPhotometry->AddCompStar(c, star.StarName, star.StarFunction, float(star.StarRA), float(star.StarDEC), Mg,
                                   sg);
    }
    // The comparison stars are the per-image astrometry's reference stars;
    // the target is what it solves for.
    for (int d = 1; d <= Stars.CompStarsSelected; ++d) {
        const MMTStar& star = Stars.StarList[std::size_t(d)];
        // Reference stars take the same numbers, starting at 1, as the comparison stars in the
        // photometry store.
        MMTAstrometry->AddRefStarRADEC(d, star.StarRA, star.StarDEC);
    }
}
