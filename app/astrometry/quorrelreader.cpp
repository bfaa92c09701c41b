/*
 * Reads Quorrel band files into the overlay star list. LoadQuorrelCDROMStars runs one QuorrelLoad,
 * which finds the catalogue folder, splits the overlay's field into search cells and lists the
 * 2.5° bands the field meets. It waits for every band file, then for each cell and band loads the
 * whole file through LoadQuorrel and appends the stars inside the cell that are within the
 * magnitude limit. The Quorrel helpers turn declination ranges into bands and decode record
 * fields. A failure after the list is emptied leaves it empty, and every message comes after the
 * status window and cursor are gone.
 */
#include "astrometry/quorrelreader.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <optional>

#include "astrometry/catalogsupport.h"
#include "astrometry/overlay/astrooverlay.h"
#include "binder/binder.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "settings/pathselect.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "base/mathops.h"
#include "base/statussession.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace Astrometry {

namespace Quorrel {

std::vector<int> BandsTouching(double decMin, double decMax) {
    auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    std::vector<int> bands;
    for (int b = 0; b < kBands; ++b) {
        // Band b runs from 90 - 2.5b down 2.5°. The four tests cover either edge lying inside the
        // field and the field lying inside the band. Example: 10 … 12 meets band 31 (12.5 … 10)
        // and, because the bounds are inclusive, band 32 (10 … 7.5).
        const double north = 90 - 2.5 * b, south = north - 2.5;
        if (in(north, decMin, decMax) || in(south, decMin, decMax) || in(decMin, south, north) ||
            in(decMax, south, north))
            bands.push_back(b);
    }
    return bands;
}

QString BandFileName(int band) { return QStringLiteral("%1.gsc").arg(band, 2, 10, QChar('0')); }

// value × 24 / 8388607 hours: 8388607 gives 24 h and half of it 12 h.
double RAHours(int32_t value) { return double(value) * 86400 / 8388607 / 3600; }

double DecDegrees(int band, int32_t value) {
    // In arcseconds: the band's north edge is 324000 - 9000b (90° - 2.5b), less value/65536 of the
    // band's 9000″. Band 0 with value 0 gives 90°; with value 32768 it gives 88.75°.
    return (324000 - double(band) * 9000 - double(value) * 9000 / 65536) / 3600;
}

int32_t IndexEntry(double raMin) {
    // Example: raMin 6 h gives 127.75, so the entry is 128.
    const double step = raMin / 24 * 511;
    // A field at a pole can reach below 0 h; the index has no entry there.
    if (!(step > 0)) return 0;
    if (step >= kIndexEntries - 1) return kIndexEntries - 1;
    return NumberFormat::RoundToInt32(step);
}

}  // namespace Quorrel

namespace {

const QString kKey = QStringLiteral("QuorrelPath");
// A missing band file is tested again after a second, up to this many
// failed tests in the whole check.
constexpr int32_t kTestsAllowed = 32;

const binder::Export<int32_t(const char*)> FileSize{"libkor32fp.so", "FileSize"};
const binder::Export<int16_t(const char*, int32_t, int32_t*, int32_t*, int32_t*, int16_t*)> LoadQuorrel{
    "libkor32.so", "LoadQuorrel"};

QString withSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

QString bandPath(int band) { return FindCatalogFile(KOR::QuorrelPath, Quorrel::BandFileName(band)); }

// One load: the status window and the hourglass live as long as it runs and
// are gone before its last message.
class QuorrelLoad {
public:
    QuorrelLoad(AstroOverlay& overlay, bool& selectAsReference) : ov_(overlay), ref_(selectAsReference) {}
    void run();

private:
    struct Failed {
        QString message;
    };
    bool locateFolder();
    void checkBandFiles(const std::vector<int>& bands);
    void searchBand(int band, int32_t cell);
    void finish() {
        status_.reset();
        busy_.reset();
    }

    AstroOverlay& ov_;
    bool& ref_;
    SearchCells cells_;
    std::optional<KOR::StatusSession> status_;
    std::optional<BusyCursor> busy_;
    bool emptied_ = false;
};

bool QuorrelLoad::locateFolder() {
    if (!KOR::QuorrelPath.endsWith('/')) {
        // An empty folder becomes "/" and is kept: the probe then fails
        // there and the folder dialog follows.
        KOR::QuorrelPath += '/';
        Settings::SaveSetting(kPathInfo, kKey, KOR::QuorrelPath);
    }
    // Band 00 stands for the whole atlas: the loop ends only when it is found or a dialog is
    // cancelled.
    while (!FileIO::FileExists(FindCatalogFile(KOR::QuorrelPath, QStringLiteral("00.GSC")))) {
        if (!AskCatalogFolder(QStringLiteral("Locate Quorrel's GSCData directory"))) return false;
        // The program folder is where the dialog opens: choosing it changes
        // nothing and the dialog comes back.
        if (KOR::PathSelectDrive != KOR::ProgramPath) {
            KOR::QuorrelPath = withSlash(KOR::PathSelectFolder);
            Settings::SaveSetting(kPathInfo, kKey, KOR::QuorrelPath);
        }
    }
    return true;
}

void QuorrelLoad::checkBandFiles(const std::vector<int>& bands) {
    // The count serves the whole check: a drive that is slow to answer gets
    // 31 seconds in all.
    int32_t failures = 0;
    for (int b : bands) {
        while (!FileIO::FileExists(bandPath(b))) {
            // The 32nd failed test throws, so at most 31 one-second waits are made over all bands
            // together.
            if (++failures >= kTestsAllowed) throw Failed{QStringLiteral("Quorrel no-drive error.")};
            Math::WaitSeconds(1.0f);
        }
    }
}

void QuorrelLoad::searchBand(int band, int32_t cell) {
    const Failed dataError{QStringLiteral("Quorrel data error.")};
    const QByteArray path = QFile::encodeName(bandPath(band));
    const int32_t size = FileSize(path.constData());
    // A size that is not the header plus whole records is taken as a data error.
    if (size < Quorrel::kHeader || (size - Quorrel::kHeader) % Quorrel::kRecord != 0) throw dataError;
    const int32_t n = (size - Quorrel::kHeader) / Quorrel::kRecord;
    const size_t records = size_t(n) + 1;
    // The record arrays get one spare element beyond the n records.
    std::vector<int32_t> index(static_cast<size_t>(Quorrel::kIndexEntries)), ra(records), dec(records);
    std::vector<int16_t> mag(records);
    if (LoadQuorrel(path.constData(), size, index.data(), ra.data(), dec.data(), mag.data()) < 0) throw dataError;

    const size_t c = size_t(cell);
    const double raMin = cells_.RAMin[c], raMax = cells_.RAMax[c];
    const double decMin = cells_.DecMin[c], decMax = cells_.DecMax[c];
    const int32_t limit = ov_.Field.MagLimit;
    // The index entry divided by the record size gives the first record scanned, clamped to 0 … n
    // so that a bad entry cannot index outside the arrays.
    const int32_t entry = index[size_t(Quorrel::IndexEntry(raMin))];
    const int32_t start = std::clamp(entry / Quorrel::kRecord, 0, n);
    OverlayStarList& list = ov_.List;
    for (int32_t i = start; i < n; ++i) {
        const double h = Quorrel::RAHours(ra[size_t(i)]);
        // Records run in ascending right ascension, so the first one past raMax ends the band.
        if (h > raMax) break;
        const double d = Quorrel::DecDegrees(band, dec[size_t(i)]);
        if (h < raMin || d < decMin || d > decMax || mag[size_t(i)] > limit) continue;
        list.Add(h, d, mag[size_t(i)]);
    }
}

void QuorrelLoad::run() {
    if (!locateFolder()) return;
    OverlayStarList& list = ov_.List;
    try {
        busy_.emplace();
        SplitIntoCells(ov_.Field, cells_);
        // The bands come from cell 0's declination range only.
        const std::vector<int> bands = Quorrel::BandsTouching(cells_.DecMin[0], cells_.DecMax[0]);
        // Once the list is emptied, any later error also leaves hstars at 0 (emptied_).
        list.Dimension(0);
        emptied_ = true;
        const float cells = float(cells_.NumCell + 1);
        status_.emplace(QStringLiteral("Searching Quorrel Database"), cells * float(bands.size()),
                        KOR::StatusSession::Button::Hidden);
        checkBandFiles(bands);
        for (int32_t c = 0; c <= cells_.NumCell; ++c)
            for (int b : bands) searchBand(b, c);
        if (list.hstars == 0) {
            finish();
            Ui::get().msgBox(QStringLiteral("No Quorrel stars found in specified field"), Ui::OKOnly, kCatalogTitle);
            return;
        }
        // Element 0 becomes the projection centre, which is the field's centre.
        list.OverlayRA[0] = ov_.Field.CDRA;
        list.OverlayDec[0] = ov_.Field.CDDec;
        FormatOverlay(list, &*status_);
    } catch (const Failed& f) {
        finish();
        list.hstars = 0;
        ref_ = false;
        Ui::get().msgBox(f.message, Ui::OKOnly, kCatalogTitle);
        return;
    } catch (...) {
        const KorError e = KorError::fromCurrentException();
        finish();
        if (emptied_) list.hstars = 0;
        ref_ = false;
        Ui::get().msgBox(ErrorNumberText(e, QStringLiteral("Quorrel general error ")), Ui::Exclamation, kCatalogTitle);
        return;
    }
    // The status window and cursor are removed before the save offer.
    finish();
    OfferToSaveOverlay(ov_, ref_);
}

}  // namespace

void LoadQuorrelCDROMStars(AstroOverlay& overlay, bool& selectAsReference) {
    QuorrelLoad(overlay, selectAsReference).run();
}

}  // namespace Astrometry
