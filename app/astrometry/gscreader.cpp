/*
 * Loads Hubble GSC stars for the overlay field. HubbleLoad::run finds the catalogue folder, then
 * reads the region table. It picks the regions whose boxes meet any search cell, then reads each
 * region file from disc and adds the stars inside a cell and within the magnitude limit. The
 * status window and hourglass are shared across these steps and are reset by finish() before each
 * closing message. On failure run empties the list only when search had already emptied it. On
 * success it centres the list on the field, formats it and offers to save it.
 */
#include "astrometry/gscreader.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "astrometry/catalogsupport.h"
#include "astrometry/overlay/astrooverlay.h"
#include "error/korerror.h"
#include "settings/pathselect.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "base/doevents.h"
#include "base/statussession.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Astrometry {

namespace GSC {

namespace {
// Regions are numbered consecutively; a zone holds the regions from the previous entry's last plus
// 1 to its own last.
struct Zone {
    int32_t last;  // highest region number of the zone
    const char* name;
    int disc;
};
// Zone S0000 is on the first disc with the northern zones.
constexpr Zone kZones[] = {
    {593, "N0000", 1},  {1177, "N0730", 1}, {1728, "N1500", 1}, {2258, "N2230", 1}, {2780, "N3000", 1},
    {3245, "N3730", 1}, {3651, "N4500", 1}, {4013, "N5230", 1}, {4293, "N6000", 1}, {4491, "N6730", 1},
    {4614, "N7500", 1}, {4662, "N8230", 1}, {5259, "S0000", 1}, {5837, "S0730", 2}, {6411, "S1500", 2},
    {6988, "S2230", 2}, {7522, "S3000", 2}, {8021, "S3730", 2}, {8463, "S4500", 2}, {8839, "S5230", 2},
    {9133, "S6000", 2}, {9345, "S6730", 2}, {9489, "S7500", 2}, {9537, "S8230", 2},
};

QString text(const char* p, int n) { return QString::fromLatin1(p, n); }
}  // namespace

// For example, region 600 gives N0730 on disc 1, and region 5300 gives S0730 on disc 2. Numbers
// outside 1 to kRegions return false and leave zone and disc unchanged.
bool ZoneOfRegion(int32_t region, QString& zone, int& disc) {
    if (region < 1 || region > kRegions) return false;
    for (const Zone& z : kZones)
        if (region <= z.last) {
            zone = QLatin1String(z.name);
            disc = z.disc;
            return true;
        }
    return false;
}

RegionBox ParseRegionRow(const char* row) {
    RegionBox b;
    // Offsets are from 0, so the region number is the row's characters 2 to 5.
    b.Region = text(row + 1, 4);
    // A blank or zero region field marks a row that chooseRegions never selects.
    b.Chosen = !b.Region.contains(' ') && NumberFormat::Val(b.Region) > 0;
    b.RA1 = StringOps::HMSToHours(text(row + 7, 11));
    b.RA2 = StringOps::HMSToHours(text(row + 19, 11));
    b.DecLow = StringOps::DMToDegrees(text(row + 31, 8));
    b.DecHigh = StringOps::DMToDegrees(text(row + 40, 8));
    // The declinations are ordered so that meets() always receives low before high. The RA bounds
    // are kept as read.
    if (b.DecLow > b.DecHigh) std::swap(b.DecLow, b.DecHigh);
    return b;
}

bool ParseStarRecord(const char* record, RegionStar& star) {
    const QString ra = text(record + 5, 9);
    // A blank RA field marks an empty record, which the caller skips.
    if (ra.trimmed().isEmpty()) return false;
    // The RA field is divided by 15 to give hours, and the magnitude is scaled by 100 to match the
    // list's units.
    star.RA = NumberFormat::Val(ra) / 15;
    star.Dec = NumberFormat::Val(text(record + 14, 9));
    star.Mag = NumberFormat::Val(text(record + 28, 5)) * 100;
    return true;
}

}  // namespace GSC

namespace {

// A region file that fails is tried again after a short pause, up to this
// many failures in all.
constexpr int kFailuresAllowed = 32;
constexpr auto kRetryPause = std::chrono::milliseconds(3);

// True when the closed intervals [lo1, hi1] and [lo2, hi2] overlap; touching ends count, so [1, 2]
// and [2, 3] meet.
bool meets(double lo1, double hi1, double lo2, double hi2) {
    auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    return in(hi1, lo2, hi2) || in(lo1, lo2, hi2) || in(lo2, lo1, hi1) || in(hi2, lo1, hi1);
}

// The whole of a region file's star records, or nothing when it could not be
// opened or read.
std::optional<QByteArray> readRegionFile(const QString& path) {
    // A file no longer than the header gives an empty array, which is not retried. Open, seek and
    // short-read failures give nullopt, which is.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = f.size();
    if (size <= GSC::kRegionHeader) return QByteArray();
    if (!f.seek(GSC::kRegionHeader)) return std::nullopt;
    QByteArray data = f.read(size - GSC::kRegionHeader);
    if (data.size() != size - GSC::kRegionHeader) return std::nullopt;
    return data;
}

// One load: the status window and the hourglass live as long as it runs and
// are gone before its last message.
class HubbleLoad {
public:
    // ref_ aliases the caller's flag, so the failure paths that clear it change the caller's
    // value.
    HubbleLoad(AstroOverlay& overlay, bool& selectAsReference) : ov_(overlay), ref_(selectAsReference) {}
    void run();

private:
    enum class Outcome { Loaded, Empty, Quiet, Failed };
    bool chooseFolder();
    bool readTable(std::vector<GSC::RegionBox>& rows);
    QStringList chooseRegions(const std::vector<GSC::RegionBox>& rows);
    Outcome search(const QStringList& regions);
    // Destroys the status window and hourglass; calling it again is harmless.
    void finish() {
        status_.reset();
        busy_.reset();
    }
    // Ends the session before the message, so no status window is left over it.
    void fail(const QString& message) {
        finish();
        Ui::get().msgBox(message, Ui::OKOnly, kCatalogTitle);
    }

    AstroOverlay& ov_;
    bool& ref_;
    SearchCells cells_;
    std::optional<KOR::StatusSession> status_;
    std::optional<BusyCursor> busy_;
    // Set once search has emptied the list. The catch block zeroes hstars only then, so an early
    // error keeps the previous stars.
    bool emptied_ = false;
};

bool HubbleLoad::chooseFolder() {
    // A folder that is already set is used as it is, without asking.
    if (!KOR::HubblePath.isEmpty()) return true;
    if (!AskCatalogFolder(QStringLiteral("Location of Hubble GSC"))) return false;
    // The program folder is where the dialog opens: choosing it keeps the
    // bare names and asks again next time.
    if (KOR::PathSelectDrive != KOR::ProgramPath) {
        KOR::HubblePath = KOR::PathSelectFolder;
        Settings::SaveSetting(QStringLiteral("PathInfo"), QStringLiteral("HubblePath"), KOR::HubblePath);
    }
    return true;
}

bool HubbleLoad::readTable(std::vector<GSC::RegionBox>& rows) {
    // The hourglass starts here and stays until finish().
    busy_.emplace();
    int number = 0;
    QFile f(FindCatalogFile(KOR::HubblePath, QStringLiteral("Tables/Regions.tbl")));
    QByteArray table;
    if (!f.open(QIODevice::ReadOnly)) {
        // Error 53 for an open failure, 62 for a table shorter than its header plus every row.
        number = 53;
    } else {
        const qint64 needed = GSC::kTableHeader + qint64(GSC::kRegions) * GSC::kTableRow;
        table = f.read(needed);
        if (table.size() < needed) number = 62;
    }
    f.close();
    if (number) {
        // The caller's flag is cleared before the messages are shown.
        ref_ = false;
        fail(QStringLiteral("Problem reading GSC file"));
        Ui::get().msgBox(ErrorNumberText(KorError::standard(number)), Ui::Exclamation, kCatalogTitle);
        return false;
    }
    rows.resize(size_t(GSC::kRegions));
    const char* p = table.constData() + GSC::kTableHeader;
    for (int32_t i = 0; i < GSC::kRegions; ++i) {
        rows[size_t(i)] = GSC::ParseRegionRow(p + size_t(i) * GSC::kTableRow);
        // Progress is updated every 100 rows.
        if (i % 100 == 0) status_->setProgress(float(i));
    }
    return true;
}

QStringList HubbleLoad::chooseRegions(const std::vector<GSC::RegionBox>& rows) {
    QStringList regions;
    // NumCell is the last index, so the cells run from 0 to NumCell inclusive.
    for (int32_t c = 0; c <= cells_.NumCell; ++c) {
        const size_t k = size_t(c);
        for (int32_t i = 0; i < GSC::kRegions; ++i) {
            const GSC::RegionBox& b = rows[size_t(i)];
            if (meets(b.RA1, b.RA2, cells_.RAMin[k], cells_.RAMax[k]) &&
                meets(b.DecLow, b.DecHigh, cells_.DecMin[k], cells_.DecMax[k]) && b.Chosen)
                regions.append(b.Region);
            if (i % 100 == 0) status_->setProgress(float(i));
        }
    }
    StringOps::SortUnique(regions);
    return regions;
}

HubbleLoad::Outcome HubbleLoad::search(const QStringList& regions) {
    const int32_t r = int32_t(regions.size());
    status_->setCaption(QStringLiteral("Searching Hubble GSC for overlay stars"));
    // A single region, or none, still gives a range of 1.
    status_->setRange(0, float(r < 2 ? 1 : r - 1));
    KOR::DoEvents();
    OverlayStarList& list = ov_.List;
    list.Dimension(0);
    // Marks for run's catch block that the previous stars are already gone.
    emptied_ = true;

    for (int32_t k = 0; k < r; ++k) {
        const QString& region = regions[k];
        QString zone;
        int disc = 0;
        const double number = NumberFormat::Val(region);
        // Guards the cast: a value outside 1 to kRegions fails before ZoneOfRegion is asked.
        if (!(number >= 1 && number < GSC::kRegions + 1) || !GSC::ZoneOfRegion(int32_t(number), zone, disc)) {
            fail(QStringLiteral("Error reading GSC data"));
            return Outcome::Failed;
        }
        const QString relative = QStringLiteral("GSC/") + zone + '/' + region + QStringLiteral(".gsc");
        QString path = FindCatalogFile(KOR::HubblePath, relative);
        // The disc is asked for only once; a second miss is a failure.
        if (!CatalogFileExists(path)) {
            const QString prompt = QStringLiteral("Insert GSC CDROM ") + QString::number(disc) + QStringLiteral(" into CD Drive");
            if (Ui::get().msgBox(prompt, Ui::OKCancel, kCatalogTitle) != Ui::OK) {
                finish();
                // Cancel ends the load without an error message and leaves the caller's flag
                // alone.
                return Outcome::Quiet;
            }
            path = FindCatalogFile(KOR::HubblePath, relative);
            if (!CatalogFileExists(path)) {
                fail(QStringLiteral("Cannot find GSC CD ") + QString::number(disc));
                return Outcome::Failed;
            }
        }

        std::optional<QByteArray> data;
        // After each failure the loop pauses and looks up the path again; the 32nd failure gives
        // up.
        for (int failures = 0; !(data = readRegionFile(path));) {
            if (++failures == kFailuresAllowed) {
                fail(QStringLiteral("File not found"));
                return Outcome::Failed;
            }
            std::this_thread::sleep_for(kRetryPause);
            path = FindCatalogFile(KOR::HubblePath, relative);
        }

        // A trailing piece shorter than a record is no star.
        const int32_t records = int32_t(data->size() / GSC::kStarRecord);
        const char* p = data->constData();
        // Every record of the region is tested against each cell in turn, keeping those inside the
        // cell's bounds.
        for (int32_t c = 0; c <= cells_.NumCell; ++c) {
            const size_t ci = size_t(c);
            for (int32_t i = 0; i < records; ++i) {
                GSC::RegionStar s;
                if (!GSC::ParseStarRecord(p + size_t(i) * GSC::kStarRecord, s)) continue;
                if (s.RA < cells_.RAMin[ci] || s.RA > cells_.RAMax[ci] || s.Dec < cells_.DecMin[ci] ||
                    s.Dec > cells_.DecMax[ci])
                    continue;
                // Both Mag and MagLimit are hundredfold magnitudes.
                if (s.Mag > ov_.Field.MagLimit) continue;
                list.Add(s.RA, s.Dec, NumberFormat::RoundToInt16(s.Mag));
            }
            // Progress advances by region; it is set again for each cell.
            status_->setProgress(float(k));
        }
    }
    // Empty means every region was read but no star passed the tests.
    return list.hstars > 0 ? Outcome::Loaded : Outcome::Empty;
}

void HubbleLoad::run() {
    // Declining the folder returns before any status window exists.
    if (!chooseFolder()) return;
    status_.emplace(QStringLiteral("Loading Hubble GSC Index"), float(GSC::kRegions - 1),
                    KOR::StatusSession::Button::Hidden);
    OverlayStarList& list = ov_.List;
    try {
        std::vector<GSC::RegionBox> rows;
        // readTable has already shown its messages and called finish().
        if (!readTable(rows)) return;
        SplitIntoCells(ov_.Field, cells_);
        status_->setCaption(QStringLiteral("Searching Hubble GSC Index"));
        status_->setRange(0, float(GSC::kRegions - 1));
        KOR::DoEvents();
        const QStringList regions = chooseRegions(rows);
        // Frees the table rows before the region files are read.
        rows.clear();

        switch (search(regions)) {
            case Outcome::Quiet:
                // Quiet keeps the caller's flag; Failed and Empty also zero the list, and Failed
                // clears the flag.
                list.hstars = 0;
                return;
            case Outcome::Failed:
                list.hstars = 0;
                ref_ = false;
                return;
            case Outcome::Empty:
                finish();
                list.hstars = 0;
                Ui::get().msgBox(QStringLiteral("No GSC stars found in specified field"), Ui::OKOnly, kCatalogTitle);
                return;
            case Outcome::Loaded:
                break;
        }
        // The centre is the field's own CDRA and CDDec, not the stars' mean.
        list.OverlayRA[0] = ov_.Field.CDRA;
        list.OverlayDec[0] = ov_.Field.CDDec;
        // The status window is still open here and is passed to FormatOverlay.
        FormatOverlay(list, &*status_);
    } catch (...) {
        // Any exception becomes a numbered message, after the session has ended.
        const KorError e = KorError::fromCurrentException();
        finish();
        if (emptied_) list.hstars = 0;
        ref_ = false;
        Ui::get().msgBox(ErrorNumberText(e), Ui::Exclamation, kCatalogTitle);
        return;
    }
    finish();
    // Reached only after Loaded; the status window is closed before saving is offered.
    OfferToSaveOverlay(ov_, ref_);
}

}  // namespace

void LoadHubbleCDROMStars(AstroOverlay& overlay, bool& selectAsReference) {
    // A fresh HubbleLoad for each call, so no cells or state carry over between loads.
    HubbleLoad(overlay, selectAsReference).run();
}

}  // namespace Astrometry
