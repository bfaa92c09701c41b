// FITS pixel reads into the staging record: one plane or three, through the
// FITS bridge, after the header reader has accepted the header.
#pragma once
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

namespace FileIO {

// NAXIS of the primary image; 3 only when NAXIS3 is not 1 (0 then); 0 when
// the file cannot be read. Reports nothing.
int16_t GetFITSAxisCount(const QString& Path);
// Reads CCDImage.FileName as one plane into CCDImage.FPDImage (the first plane
// of a cube). Row 0 is the first row stored; BZERO and BSCALE applied.
bool LoadFITS();
// Reads Path as three planes into RedImage, GrnImage, BluImage. Does not
// initialise the record.
bool LoadColorFITS(const QString& Path);

// Planes a stacking run hands back for its next loads: a FITS load fills one
// of exactly its plane's size, zeroed first as a new one would be, instead
// of a new plane, whose pages cost more to fault in than a used plane costs
// to fill. At most four are kept; the run drops them when its loads are over.
void OfferPlane(VBArray<float>&& Plane);
void DropOfferedPlanes();

// "Error number <n> occurred." and the description, for an error in flight.
void ReportLoadError(const QString& title = QStringLiteral("KOR for Windows"));

}  // namespace FileIO
