/*
 * Turns the magnitude matrix into output: separated text for the data log or for a chosen file,
 * and a new image frame whose pixels are the matrix cells. MatrixText serves both text paths,
 * which differ only in the number picture. ReportToFile runs the save dialog, refuses the paths of
 * the run's images and asks before overwriting, then writes. ReportToFITSImage checks the size
 * first, then creates, fills and shows a document. The steps the user should see are reported
 * through the Prompt callback.
 */
#include "extraction/mxtreport.h"

#include <QDir>
#include <QFileInfo>

#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "fileio/filehelpers.h"
#include "fileio/savefitsas.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace MXT {

namespace {

const QString kReportEnd = QStringLiteral("\r\n");


}  // namespace

QString ToolTitle() { return QStringLiteral("Korvane:MXT"); }

QString MatrixText(const MagnitudeMatrix& m, const QString& separator, const QString& picture) {
    const NumberFormat::DecimalPoint point =
        separator == QStringLiteral(",") ? NumberFormat::DecimalPoint::Dot : NumberFormat::DecimalPoint::User;
    QString t;
    // Row 0, the header, is written first, so the text begins with the date base or the image
    // numbers.
    for (int32_t r = 0; r < m.Height(); ++r) {
        for (int32_t c = 0; c < m.Width(); ++c) {
            if (c > 0) t += separator;
            t += NumberFormat::Format(m(c, r), picture, point);
        }
        t += kReportEnd;
    }
    return t;
}

QString DataLogText(const MagnitudeMatrix& m, const QString& separator) {
    return MatrixText(m, separator, QStringLiteral("##0.0000"));
}

QString FileText(const MagnitudeMatrix& m, const QString& separator) {
    return MatrixText(m, separator, QStringLiteral("##0.00000"));
}

void ReportToDataLog(const MagnitudeMatrix& m, const QString& separator, const Prompt& prompt) {
    prompt(QStringLiteral("Saving your data!"));
    DataLogger::DataLog(DataLogText(m, separator));
    prompt(QStringLiteral("Done. Data written to DataLog."));
}

QString ProposedReportPath(const QString& imageFolder) {
    return imageFolder + QStringLiteral("/MagExtractTool.txt");
}

bool NamesListedImage(const QString& path, const QString& imageFolder, const QStringList& imageFiles) {
    // Both sides go through CanonicalPath, so two spellings that canonicalise alike compare equal.
    const QString target = FileIO::CanonicalPath(path);
    for (const QString& name : imageFiles)
        if (FileIO::CanonicalPath(QDir(imageFolder).filePath(name)) == target) return true;
    return false;
}

bool WriteTextReplacing(const QString& path, const QString& text) { return WriteWholeFile(path, text.toUtf8()); }

bool ReportToFile(const MagnitudeMatrix& m, const QString& separator, const QString& imageFolder,
                  const QStringList& imageFiles, const Prompt& prompt) {
    prompt(QStringLiteral("Saving your data!"));
    Ui::SaveResult res;
    {
        // The block limits the pause object's lifetime to the dialog alone.
        FileIO::ToolTimerPause pause;
        Ui::SaveRequest req;
        req.title = QStringLiteral("Save Data as:");
        req.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
        req.filterIndex = 1;
        const QString proposed = ProposedReportPath(imageFolder);
        req.initialFolder = imageFolder;
        // Only the file name is proposed here; the folder goes in initialFolder.
        req.initialName = QFileInfo(proposed).fileName();
        req.overwritePrompt = false;  // asked below, with No as the default
        res = Ui::get().saveFile(req);
    }
    if (res.cancelled()) return false;
    // This refusal comes before the overwrite question, so a listed image is never offered for
    // overwriting.
    if (NamesListedImage(res.path, imageFolder, imageFiles)) {
        Ui::get().msgBox(res.path + QStringLiteral(" is an image of the list; choose another name."), Ui::OKOnly,
                         ToolTitle());
        return false;
    }
    // A false answer ends the save without writing anything.
    if (!FileIO::MayOverwrite(res.path)) return false;
    if (!WriteTextReplacing(res.path, FileText(m, separator))) {
        Ui::get().msgBox(QStringLiteral("The data could not be saved to ") + res.path + QStringLiteral("."),
                         Ui::OKOnly, ToolTitle());
        return false;
    }
    prompt(QStringLiteral("Done. Data saved as text file."));
    return true;
}

bool FitsInImage(const MagnitudeMatrix& m) {
    return m.Width() >= 1 && m.Height() >= 1 && m.Width() <= kMaxImageSide && m.Height() <= kMaxImageSide;
}

VBArray<float> MatrixPlane(const MagnitudeMatrix& m) {
    // The bounds are inclusive, so 0 .. W - 1 gives W columns.
    VBArray<float> p(0, m.Width() - 1, 0, m.Height() - 1);
    // Both keep x fastest, so the cells copy as they lie.
    std::copy(m.Cells().begin(), m.Cells().end(), p.data());
    return p;
}

MagnitudeMatrix MatrixFromPlane(const VBArray<float>& p) {
    // An array that is not two-dimensional gives an empty matrix.
    if (p.dims() != 2) return {};
    // count(1) becomes the width and count(2) the height, the same dimension order MatrixPlane
    // uses.
    MagnitudeMatrix m(int32_t(p.count(1)), int32_t(p.count(2)));
    for (int32_t r = 0; r < m.Height(); ++r)
        for (int32_t c = 0; c < m.Width(); ++c) m(c, r) = p.data()[size_t(r) * size_t(m.Width()) + size_t(c)];
    return m;
}

DocHandle ReportToFITSImage(const MagnitudeMatrix& m, const Prompt& prompt) {
    if (!FitsInImage(m)) {
        Ui::get().msgBox(
            QStringLiteral("The magnitude matrix is too large for an image (at most 32760 columns and rows)."),
            Ui::OKOnly, ToolTitle());
        return {};
    }
    prompt(QStringLiteral("Creating a FITS image containing your data!"));
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    // slot stays 0 when no instance was made; that ends with an empty handle and no success
    // prompt.
    if (slot == 0) return {};
    // The casts stay in range because FitsInImage has already capped both sides.
    DocManagement::InitNewDocument(slot, int16_t(m.Width()), int16_t(m.Height()), 0);
    mdiDoc& d = DocManagement::Docs(slot);
    // The caption uses the number the new document was given.
    d.SetCaption(QStringLiteral("[%1] Extracted Magnitude Image").arg(d.Number));
    d.CopyToFPDImage(MatrixPlane(m));
    d.UpdateDisplaySettings();
    d.DisplayImage(true, true, false, 0, 0);
    prompt(QStringLiteral("Done. New FITS image contains your data."));
    return DocHandle::ofSlot(slot);
}

}  // namespace MXT
