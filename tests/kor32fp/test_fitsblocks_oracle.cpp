// FITS data blocks of files written by astropy read back and compared with
// the physical values astropy itself reads from them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fptest.h"
#include "oracle.h"
#include "readerfiles.h"

using fptest::bits;
using fptest::plane;

namespace {

// One file per BITPIX; for each a line "name bitpix offset bzero bscale nx ny"
// followed by a line of the physical values in memory order (x fastest).
const char* kScript = R"PY(
import numpy as np
from astropy.io import fits
folder = FOLDER
rng = np.random.default_rng(7)
ny, nx = 5, 7
def extremes(lo, hi, dtype):
    a = rng.integers(lo, hi, size=ny * nx, endpoint=True).astype(dtype)
    a[:2] = [lo, hi]
    return a.reshape(ny, nx)
cases = []
cases.append(("u16", fits.PrimaryHDU(extremes(0, 65535, np.uint16))))
cases.append(("i16", fits.PrimaryHDU(extremes(-32768, 32767, np.int16))))
cases.append(("u8", fits.PrimaryHDU(extremes(0, 255, np.uint8))))
cases.append(("i8", fits.PrimaryHDU(extremes(-128, 127, np.int8))))
h = fits.PrimaryHDU(extremes(-1000000, 1000000, np.int64).astype(np.float64) * 2.5 - 3)
h.scale('int32', bscale=2.5, bzero=-3)
cases.append(("i32s", h))
cases.append(("f32", fits.PrimaryHDU((rng.standard_normal((ny, nx)) * 1e5).astype(np.float32))))
cases.append(("f64", fits.PrimaryHDU(rng.standard_normal((ny, nx)) * 1e30)))
for name, hdu in cases:
    path = folder + "/" + name + ".fits"
    hdu.writeto(path, overwrite=True)
    hd = fits.getheader(path)  # before astropy scales the data and drops BZERO
    with fits.open(path) as hdul:
        off = hdul.fileinfo(0)["datLoc"]
        data = np.asarray(hdul[0].data, dtype=np.float64).ravel()
        print(name, hd["BITPIX"], off, float(hd.get("BZERO", 0)), float(hd.get("BSCALE", 1)), nx, ny)
        print(" ".join(repr(float(v)) for v in data))
)PY";

using Reader = int32_t (*)(const char*, int32_t, SAFEARRAY**, int32_t, float, float);

// BITPIX 8, 16 and 32 select the integer readers, and -32 and -64 select the float readers.
// Anything else gives nullptr, which the test catches.
Reader readerFor(int bitpix) {
    switch (bitpix) {
        case 8: return fpGetFITS8;
        case 16: return fpGetFITS16;
        case 32: return fpGetFITS32;
        case -32: return fpGetFITS32fp;
        case -64: return fpGetFITS64fp;
    }
    return nullptr;
}

}  // namespace

TEST(FitsBlocksOracle, DataBlocksEqualAstropysPhysicalValues) {
    readerfiles::TempDir d;
    // The script takes its output folder from a FOLDER line placed in front of it.
    std::string script = std::string("FOLDER = ") + "'" + d.path() + "'\n" + kScript;
    std::istringstream out(oracle::runPython(script));
    int files = 0;
    std::string name;
    int bitpix, offset, nx, ny;
    double bzero, bscale;
    // Each record is a header line read here, followed by nx × ny values read inside the loop. The
    // loop ends when no further header parses.
    while (out >> name >> bitpix >> offset >> bzero >> bscale >> nx >> ny) {
        ++files;
        Reader read = readerFor(bitpix);
        ASSERT_NE(read, nullptr) << name;
        auto p = plane(nx, ny);
        // The offset, BZERO and BSCALE are passed as astropy reported them from the header.
        ASSERT_EQ(read((d / (name + ".fits")).c_str(), offset, p.ppsa(), nx * ny, float(bzero), float(bscale)), 0)
            << name;
        size_t bad = 0;
        for (int i = 0; i < nx * ny; ++i) {
            double v;
            out >> v;
            // astropy's doubles are rounded to float and compared by bits.
            if (bits(p.data()[i]) != bits(float(v))) {
                // Counting the miss and carrying on, rather than stopping, keeps the stream
                // aligned on the next record.
                ++bad;
                ADD_FAILURE() << name << " value " << i << ": " << p.data()[i] << " vs astropy " << v;
            }
        }
        EXPECT_EQ(bad, 0u) << name;
    }
    // The script writes seven cases, so short output from Python fails here.
    EXPECT_EQ(files, 7);
}
