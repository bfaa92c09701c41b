/*
 * Converts between a Bayer mosaic document and a colour document. ConvertBayerToColor copies the
 * source into the shared CCD image record and opens a new colour document of that size. It fills
 * the shared DSLR data with the pattern's descriptor, unit multipliers and a diagonal camera
 * matrix, demosaics through DeBayerize, then captions and displays the result and adds its
 * history. ConvertColorToBayer copies the current document into a new Bayer document. For a colour
 * source, it rebuilds that document's plane from the red, green or blue value the pattern puts at
 * each pixel.
 */
#include <QMdiSubWindow>

#include "cameraraw/bayertype.h"
#include "cameraraw/dslr.h"
#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "settings/startup.h"
#include "base/statussession.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace DSLR {

namespace {

const QString kAdvisory = QStringLiteral("Korvane Advisory");

// The colour (0 red, 1 green, 2 blue) of pattern Type at column x, row y; -1
// for a Type without a pattern.
int siteColour(int32_t Type, int x, int y) {
    static const int kBlocks[4][2][2] = {
        {{0, 1}, {1, 2}},  // RGGB: row 0 red green, row 1 green blue
        {{2, 1}, {1, 0}},  // BGGR
        {{1, 0}, {2, 1}},  // GRBG
        {{1, 2}, {0, 1}},  // GBRG
    };
    if (Type < btRGGB || Type > btGBRG) return -1;
    // Type 1 to 4 picks the block and the low bits of x and y pick the cell, so the block repeats:
    // RGGB at (3, 2) reads row 0, column 1, which is green.
    return kBlocks[Type - 1][y & 1][x & 1];
}

}  // namespace

void ConvertBayerToColor(int16_t Doc, int32_t Type) {
    CCDImageRecord& r = KOR::CCDImage;
    mdiDoc& src = DocManagement::Docs(Doc);
    // Named by the source itself: the file dialog's last choice may name another file.
    const QString sourceName = src.FileName;
    // The record now holds the source's pixels and sizes the new document; each exit path below
    // clears it.
    src.CopyDocToCCDImage();

    int16_t slot = 0;
    // A slot still 0 means no document was made, and the conversion ends with the record cleared.
    DocManagement::CreateNewInstance(slot, itColor);
    if (slot == 0) {
        FileIO::ClearCCDImage();
        return;
    }
    DocManagement::InitNewDocument(slot, r.ImageWidth, r.ImageHeight, 0);
    mdiDoc* made = &DocManagement::Docs(slot);
    // Only the handle is relied on later, because DeBayerize and the status updates run events
    // that may close the new document.
    const DocHandle handle = DocHandle::ofSlot(slot);
    made->DSLR_Height = r.ImageHeight;
    made->DSLR_Width = r.ImageWidth;
    DocManagement::CurrentDoc = slot;

    DSLRDataRecord& D = KOR::DSLRData;
    // These shared values describe the new image to DeBayerize: three colours, the pattern, the
    // size, a 65535 maximum and multipliers of 1 for every channel.
    D.DSLR_Colors = 3;
    D.BayerType = Type;
    D.DSLR_Height = r.ImageHeight;
    D.DSLR_Width = r.ImageWidth;
    D.DSLR_MaxVal = 65535;
    D.pre_mul.fill(1.0f);
    D.cam_mul.fill(1.0f);
    // An unknown Type ends the conversion here with a message and the record cleared.
    if (Type < btRGGB || Type > btGBRG) {
        Ui::get().msgBox(QStringLiteral("Bayer Array Error, aborting conversion"), Ui::OKOnly, kAdvisory);
        FileIO::ClearCCDImage();
        return;
    }
    D.DSLR_Raw_Filters = int32_t(BayerTypeToFilters(Type));
    // RGB_cam is 3 x 4, with ones where the row equals the column and zeros elsewhere.
    D.RGB_cam.redim2(0, 2, 0, 3);
    for (int row = 0; row <= 2; ++row)
        for (int col = 0; col <= 3; ++col) D.RGB_cam(row, col) = row == col ? 1.0f : 0.0f;
    // The mosaic is stored in the new document, from which DeBayerize reads it back.
    made->CopyToFPDImage(r.FPDImage);

    BusyCursor hourglass;
    KOR::StatusSession status(QStringLiteral("Rendering image..."), 6, KOR::StatusSession::Button::Hidden);
    status.step(1);
    status.step(2);
    // rsmSng makes DeBayerize take the float plane from the document instead of a raw integer
    // image, and so skip the dark and flat masters.
    int16_t mode = rsmSng;
    DeBayerize(mode, handle);
    FileIO::ClearCCDImage();
    // Events ran during the conversion: the new document may be gone.
    if (!(made = handle.get())) return;
    KOR::ImageLoaded = true;
    made->SetCaption(QStringLiteral("[%1] Color Image from Bayer Array: %2")
                         .arg(made->Number)
                         .arg(StringOps::FileOfPath(sourceName)));
    made->FileName = sourceName;
    made->ImageModified = false;
    made->HistoryChange = false;

    DisplayPanel::get().ShowPanel();
    made->PixelHeight = made->PixelWidth = made->Gain = made->ReadoutNoise = 1.0f;
    status.step(3);
    status.setCaption(QStringLiteral("Displaying image..."));
    // Each check follows a status call that runs events.
    if (!(made = handle.get())) return;
    DisplayPanel::get().GetDefaultDisplayValues();
    made->DisplayImage(true, true, false, 0, 0);
    status.step(6);
    if (!(made = handle.get())) return;
    if (QMdiSubWindow* w = made->Window()) w->show();

    made->AddFITSHistory(QStringLiteral("Original image: ") + sourceName);
    // The method is recorded only for an index of 0 to 3 and the balance only for 1 to 3; other
    // values add no history line.
    static const char* const methods[] = {"Bilinear", "VNG", "AHD", "PPG"};
    if (KOR::DeBayerMethod >= 0 && KOR::DeBayerMethod <= 3)
        made->AddFITSHistory(QStringLiteral("Converted from raw DSLR image using %1 Bayer interpolation")
                                 .arg(QLatin1String(methods[KOR::DeBayerMethod])));
    static const char* const balances[] = {"Automatic white balance", "Camera-provided white balance",
                                           "Fixed scale white balance"};
    if (KOR::WhiteBalance >= 1 && KOR::WhiteBalance <= 3)
        made->AddFITSHistory(QLatin1String(balances[KOR::WhiteBalance - 1]));
    DocManagement::SetMenusForImageType(itColor);
}

void ConvertColorToBayer(int32_t Type) {
    // A source that is not colour only gets the copy made by CopyDocument, with a new caption,
    // history and display.
    const int16_t S = DocManagement::CurrentDoc;
    int16_t N = 0;
    DocManagement::CreateNewInstance(N, itBayer);
    if (N == 0) return;
    DocManagement::CopyDocument(S, N);
    mdiDoc& src = DocManagement::Docs(S);
    mdiDoc& made = DocManagement::Docs(N);
    if (src.ImageType == itColor) {
        const int xMax = src.Xmax, yMax = src.Ymax;
        VBArray<float> M, red(0, xMax, 0, yMax), grn(0, xMax, 0, yMax), blu(0, xMax, 0, yMax);
        src.CopyFromFPDImage(M);
        src.Color_ConvertLumHueSat_to_RGBImages(red, grn, blu);
        // An unknown Type shows a message, and M is stored as it was read from the source.
        if (Type < btRGGB || Type > btGBRG) {
            Ui::get().msgBox(QStringLiteral("BayerType is not recognized"), Ui::OKOnly, kAdvisory);
        } else {
            const VBArray<float>* planes[3] = {&red, &grn, &blu};
            for (int y = 0; y <= yMax; ++y)
                for (int x = 0; x <= xMax; ++x) M(x, y) = (*planes[siteColour(Type, x, y)])(x, y);
        }
        made.CopyToFPDImage(M);
        made.ImageType = itBayer;
        made.BayerType = Type;
        // The DSLR size follows the image size, because DeBayerize sizes its planes from these
        // fields.
        made.DSLR_Height = made.ImageHeight;
        made.DSLR_Width = made.ImageWidth;
    }
    made.SetCaption(QStringLiteral("[%1] Converted to Bayer Array: [%2]").arg(made.Number).arg(src.Number));
    made.AddFITSHistory(QStringLiteral("Converted to Bayer Array"));
    DisplayPanel::get().UpdateDocList();
    made.DisplayImage(true, false, false, 0, 0);
}

}  // namespace DSLR
