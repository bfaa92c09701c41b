/*
 * Reads the USNO-A2.0 or USNO-SA2.0 catalogue into the overlay star list. UsnoSearch splits the
 * overlay's field into cells and finds the 7.5° zones each cell meets. For each zone it reads the
 * .acc index of right-ascension bins, then reads from the .cat file the records of every bin the
 * cell's RA range touches, keeping stars inside the cell and within the magnitude limit. A2.0 is
 * searched zone by zone and asks for the right disk; SA2.0 rereads each zone's index for every
 * cell. Failed reads are retried, with a folder dialog for A2.0, and failures inside the search
 * end through Abandon or Cancelled in one handler.
 */
#include "astrometry/usnoreader.h"

#include <QFile>
#include <QStringList>
#include <cstring>
#include <optional>

#include "astrometry/catalogsupport.h"
#include "astrometry/overlay/astrooverlay.h"
#include "binder/binder.h"
#include "error/korerror.h"
#include "settings/pathselect.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "base/statussession.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Astrometry {

namespace USNO {

namespace {
const binder::Export<int32_t(int32_t)> BigEnd2LittleEndL{"libkor32fp.so", "BigEnd2LittleEndL"};

struct Disk {
    int disk;
    int32_t zones[3];  // the first count of them
    int count;
};
// All 24 zones that ZonesMeeting can name appear here, each on one disk.
constexpr Disk kDisks[] = {
    {1, {0, 75, 600}, 3},     {2, {525, 1500, 1725}, 3}, {3, {450, 1575, 1650}, 3}, {4, {375, 1425}, 2},
    {5, {300}, 1},            {6, {675, 1350}, 2},       {7, {225, 750}, 2},        {8, {975, 1050}, 2},
    {9, {150, 900}, 2},       {10, {825, 1200}, 2},      {11, {1125, 1275}, 2},
};

QString bytesText(const QByteArray& b, qsizetype from, qsizetype count) {
    return QString::fromLatin1(b.mid(from, count));
}
}  // namespace

std::vector<ZoneIndexEntry> ParseZoneIndex(const QByteArray& bytes) {
    // Entries past the last whole line keep their defaults; only the entries read are marked
    // Present.
    std::vector<ZoneIndexEntry> index(static_cast<size_t>(kBins));
    for (int32_t n = 0; n < kBins; ++n) {
        const qsizetype at = qsizetype(n) * kIndexLine;
        // The line feed may be missing after the last line; the count may not.
        if (at + kIndexLine - 1 > bytes.size()) break;
        ZoneIndexEntry& e = index[size_t(n)];
        // The columns are fixed: start RA in characters 0 … 4, first record in 9 … 16, record
        // count in 23 … 29. Each bin is 0.25 h wide.
        e.StartRA = float(NumberFormat::Val(bytesText(bytes, at, 5)));
        e.EndRA = e.StartRA + 0.25f;
        e.FirstRecord = NumberFormat::RoundToInt32(NumberFormat::Val(bytesText(bytes, at + 9, 8)));
        e.RecordCount = NumberFormat::RoundToInt32(NumberFormat::Val(bytesText(bytes, at + 23, 7)));
        e.Present = true;
    }
    return index;
}

QString ZoneName(int32_t z) { return QStringLiteral("zone") + QStringLiteral("%1").arg(z, 4, 10, QChar('0')); }

std::vector<QString> ZonesMeeting(double decMin, double decMax) {
    std::vector<QString> names;
    for (int32_t z = 0; z <= 1725; z += 75) {
        // Zone z spans z/10 - 90 to z/10 - 82.5 degrees: zone 0 is -90 … -82.5 and zone 1725 is
        // 82.5 … 90, 24 zones in all.
        const double north = z / 10.0 - 82.5, south = z / 10.0 - 90;
        auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
        if (in(north, decMin, decMax) || in(south, decMin, decMax) || in(decMin, south, north) ||
            in(decMax, south, north))
            names.push_back(ZoneName(z));
    }
    return names;
}

int DiskOfZone(const QString& zone) {
    for (const Disk& d : kDisks)
        for (int i = 0; i < d.count; ++i)
            if (zone == ZoneName(d.zones[i])) return d.disk;
    // Returns 0 for a name not in the table.
    return 0;
}

float MagnitudeHundredfold(int32_t field) {
    // Tenths times ten, exactly: a magnitude of 0.3 taken in single precision
    // and multiplied by 100 gives 30.000002 and fails a limit of 30.
    return float(NumberFormat::Val(QString::number(field).right(3)) * 10);
}

ZoneRecord DecodeRecord(const char* bytes) {
    int32_t raw[3];
    // memcpy takes the three 32-bit words whatever the alignment of bytes. Each word goes through
    // BigEnd2LittleEndL, in the struct's field order.
    std::memcpy(raw, bytes, sizeof raw);
    return {BigEnd2LittleEndL(raw[0]), BigEnd2LittleEndL(raw[1]), BigEnd2LittleEndL(raw[2])};
}

}  // namespace USNO

namespace {

// The limit applies per zone for A2.0, because zoneIndex resets the count, and per zone and cell
// for SA2.0.
constexpr int kFailuresAllowed = 32;

// Ways a search ends early: with a message (empty: none), or by a Cancel in
// a folder dialog.
struct Abandon {
    QString message;
    Ui::Icon icon = Ui::NoIcon;
};
struct Cancelled {};

// The records of one bin as far as the data file holds them, or nothing when
// the file could not be opened or read. A bin outside the file is empty.
std::optional<QByteArray> readBin(const QString& path, int32_t first, int32_t count) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // FirstRecord counts from 1, so record 1 is at offset 0.
    const qint64 offset = (qint64(first) - 1) * USNO::kRecord;
    const qint64 size = f.size();
    // An empty array means a bin with nothing to read. A nullopt, by contrast, makes the caller
    // retry.
    if (offset < 0 || count <= 0 || offset >= size) return QByteArray();
    // A bin running past the end of the file is cut to the whole records present.
    const qint64 records = std::min<qint64>(count, (size - offset) / USNO::kRecord);
    if (!f.seek(offset)) return std::nullopt;
    QByteArray data = f.read(records * USNO::kRecord);
    if (data.size() != records * USNO::kRecord) return std::nullopt;
    return data;
}

std::optional<QByteArray> readIndex(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray data = f.read(qint64(USNO::kBins) * USNO::kIndexLine);
    // A short file is accepted; ParseZoneIndex stops at the last whole line.
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return data;
}

class UsnoSearch {
public:
    UsnoSearch(AstroOverlay& overlay, bool& selectAsReference, bool subset)
        : ov_(overlay), ref_(selectAsReference), sa_(subset), folder_(subset ? KOR::USNOSAPath : KOR::USNOPath),
          key_(subset ? QStringLiteral("USNOSAPath") : QStringLiteral("USNOPath")),
          name_(subset ? QStringLiteral("USNO-SA2.0") : QStringLiteral("USNO-A2.0")) {}
    void run();

private:
    void store(const QString& folder) {
        folder_ = folder;
        Settings::SaveSetting(kPathInfo, key_, folder_);
    }
    // Counts a failed access and, for A2.0, asks for the folder again.
    void accessFailed(int& failures);
    // The zone's index, found again after each failure.
    std::vector<USNO::ZoneIndexEntry> zoneIndex(const QString& zone, int& failures);
    void searchZone(const QString& zone, const std::vector<USNO::ZoneIndexEntry>& index, size_t cell,
                    int& failures);
    QString askFolder(const QString& caption) {
        if (!AskCatalogFolder(caption)) throw Cancelled{};
        return KOR::PathSelectFolder;
    }
    void finish() {
        status_.reset();
        busy_.reset();
    }

    AstroOverlay& ov_;
    bool& ref_;
    const bool sa_;
    QString& folder_;
    const QString key_, name_;
    SearchCells cells_;
    std::optional<KOR::StatusSession> status_;
    std::optional<BusyCursor> busy_;
    bool reset_ = false;
};

void UsnoSearch::accessFailed(int& failures) {
    // SA2.0 retries at once with the same folder until the limit; A2.0 asks for the folder between
    // tries.
    if (++failures == kFailuresAllowed) throw Abandon{QStringLiteral("File not found")};
    if (sa_) return;
    // The busy cursor is dropped while the dialog is open and restored after it.
    busy_.reset();
    const QString chosen = askFolder(QStringLiteral("Location of USNO-A2.0 CDROM"));
    // Choosing the program folder keeps the old folder for the next try.
    if (KOR::PathSelectDrive != KOR::ProgramPath) store(chosen);
    busy_.emplace();
}

std::vector<USNO::ZoneIndexEntry> UsnoSearch::zoneIndex(const QString& zone, int& failures) {
    const QString name = zone + QStringLiteral(".acc");
    // When the A2.0 index is missing, the user is asked for the disk that holds the zone; Cancel
    // ends the search with no message.
    if (!sa_ && !CatalogFileExists(FindCatalogFile(folder_, name))) {
        const QString prompt = QStringLiteral("Insert USNO-A2.0 Disk ") + QString::number(USNO::DiskOfZone(zone));
        if (Ui::get().msgBox(prompt, Ui::OKCancel, kCatalogTitle) != Ui::OK) throw Abandon{};
    }
    // The failure count starts again for each zone.
    failures = 0;
    if (!CatalogFileExists(FindCatalogFile(folder_, name))) {
        busy_.reset();
        // Any folder is taken here, the program folder included.
        store(askFolder(sa_ ? QStringLiteral("Location of USNO-SA2.0 CDROM")
                            : QStringLiteral("Location of USNO-A2.0 CDROM")));
        busy_.emplace();
    }
    // A file still missing after the dialog counts as a failure, like any read error.
    for (;;) {
        if (std::optional<QByteArray> bytes = readIndex(FindCatalogFile(folder_, name)))
            return USNO::ParseZoneIndex(*bytes);
        accessFailed(failures);
    }
}

void UsnoSearch::searchZone(const QString& zone, const std::vector<USNO::ZoneIndexEntry>& index, size_t cell,
                            int& failures) {
    OverlayStarList& list = ov_.List;
    const double raMin = cells_.RAMin[cell], raMax = cells_.RAMax[cell];
    const double decMin = cells_.DecMin[cell], decMax = cells_.DecMax[cell];
    // The bins are chosen in single precision, as the index holds them.
    const float lo = float(raMin), hi = float(raMax);
    auto in = [](float v, float a, float b) { return v >= a && v <= b; };
    const QString name = zone + QStringLiteral(".cat");
    for (const USNO::ZoneIndexEntry& bin : index) {
        if (!bin.Present) continue;
        // Tests whether the cell's range lo … hi and the bin overlap, edges included, in either
        // direction.
        if (!(in(lo, bin.StartRA, bin.EndRA) || in(hi, bin.StartRA, bin.EndRA) || in(bin.StartRA, lo, hi) ||
              in(bin.EndRA, lo, hi)))
            continue;
        std::optional<QByteArray> data;
        while (!(data = readBin(FindCatalogFile(folder_, name), bin.FirstRecord, bin.RecordCount)))
            accessFailed(failures);
        const int32_t records = int32_t(data->size() / USNO::kRecord);
        for (int32_t r = 0; r < records; ++r) {
            const USNO::ZoneRecord rec = USNO::DecodeRecord(data->constData() + size_t(r) * USNO::kRecord);
            // Any negative right ascension abandons the whole search.
            if (rec.RA < 0) throw Abandon{QStringLiteral("Negative value of RA encountered in database")};
            // 5400000 units make one hour. For the declination below, SPD 0 gives -90° and
            // 32400000 gives 0°.
            const double ra = rec.RA / 5400000.0;
            // Records run east within a bin.
            if (ra > raMax) break;
            const double dec = rec.SPD / 360000.0 - 90;
            if (!(ra >= raMin && dec >= decMin && dec <= decMax)) continue;
            const float m100 = USNO::MagnitudeHundredfold(rec.Mag);
            // The lower bound drops the negative values that MagnitudeHundredfold passes on.
            if (!(m100 >= 0 && m100 <= float(ov_.Field.MagLimit))) continue;
            // The limit is checked before adding, so the list never grows past kMaxStars.
            if (list.hstars == USNO::kMaxStars) throw Abandon{QStringLiteral("Too many stars")};
            list.Add(ra, dec, NumberFormat::RoundToInt16(m100));
        }
    }
}

void UsnoSearch::run() {
    // With an empty folder setting the user is asked first; Cancel returns before the list is
    // touched.
    if (folder_.isEmpty()) {
        if (!AskCatalogFolder(sa_ ? QStringLiteral("Location of USNO-SA2.0")
                                  : QStringLiteral("Location of USNO-A2.0 CDROM")))
            return;
        // Choosing the program folder, where the dialog opens, keeps the bare names.
        if (KOR::PathSelectDrive != KOR::ProgramPath) store(KOR::PathSelectFolder);
    }
    OverlayStarList& list = ov_.List;
    try {
        try {
            busy_.emplace();
            SplitIntoCells(ov_.Field, cells_);
            std::vector<QString> found;
            for (int32_t c = 0; c <= cells_.NumCell; ++c)
                for (QString& z : USNO::ZonesMeeting(cells_.DecMin[size_t(c)], cells_.DecMax[size_t(c)]))
                    found.push_back(std::move(z));
            QStringList zones(found.begin(), found.end());
            // found repeats a zone for each cell that meets it; the list goes through
            // StringOps::SortUnique before the search.
            StringOps::SortUnique(zones);
            list.Dimension(0);
            // From here on, an abandoned search leaves hstars at 0.
            reset_ = true;
            status_.emplace(QStringLiteral("Searching ") + name_ + QStringLiteral(" Database"),
                            float((cells_.NumCell + 1) * zones.size()), KOR::StatusSession::Button::Hidden);

            int failures = 0;
            // SA2.0 loops over cells first and rereads each zone's index per cell; A2.0 loops over
            // zones first, so each disk is asked for once per zone.
            if (sa_) {
                for (int32_t c = 0; c <= cells_.NumCell; ++c)
                    for (const QString& zone : zones) {
                        const std::vector<USNO::ZoneIndexEntry> index = zoneIndex(zone, failures);
                        searchZone(zone, index, size_t(c), failures);
                    }
            } else {
                for (const QString& zone : zones) {
                    const std::vector<USNO::ZoneIndexEntry> index = zoneIndex(zone, failures);
                    for (int32_t c = 0; c <= cells_.NumCell; ++c) searchZone(zone, index, size_t(c), failures);
                }
            }
            if (list.hstars == 0) {
                finish();
                Ui::get().msgBox(QStringLiteral("No ") + name_ + QStringLiteral(" stars found in specified field"),
                                 Ui::OKOnly, kCatalogTitle);
                return;
            }
            list.OverlayRA[0] = ov_.Field.CDRA;
            list.OverlayDec[0] = ov_.Field.CDDec;
            FormatOverlay(list, &*status_);
        } catch (const Abandon&) {
            throw;
        } catch (const Cancelled&) {
            throw;
        } catch (...) {
            const KorError e = KorError::fromCurrentException();
            throw Abandon{ErrorNumberText(e), Ui::Exclamation};
        }
    } catch (const Abandon& a) {
        // The status window and cursor are removed before any message box appears.
        finish();
        if (reset_) list.hstars = 0;
        ref_ = false;
        // An Abandon with an empty message, from a declined disk prompt, ends silently.
        if (!a.message.isEmpty()) Ui::get().msgBox(a.message, a.icon, kCatalogTitle);
        return;
    } catch (const Cancelled&) {
        finish();
        // A Cancel clears the list but leaves the reference flag as it was.
        list.hstars = 0;
        return;
    }
    finish();
    OfferToSaveOverlay(ov_, ref_);
}

}  // namespace

void LoadUSNOA20Stars(AstroOverlay& overlay, bool& selectAsReference) {
    UsnoSearch(overlay, selectAsReference, false).run();
}

void LoadUSNOStars(AstroOverlay& overlay, bool& selectAsReference) {
    UsnoSearch(overlay, selectAsReference, true).run();
}

}  // namespace Astrometry
