// The standard world-coordinate cards a plate solver elsewhere writes (and
// IRAF's physical-coordinate cards), as they stand among a header's other
// cards. The program keeps them as read; a command that moves pixels either
// moves their reference pixel with the pixels or leaves them out, so that no
// saved file tells another reader that its stars stand where they do not.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

struct CCDImageRecord;

namespace FileIO {

// Whether the card's keyword is one of them: WCSAXESa, CTYPEia, CUNITia,
// CRPIXia, CRVALia, CDELTia, CROTAi, CDi_ja, PCi_ja, PVi_ma, PSi_ma, LONPOLEa,
// LATPOLEa, WCSNAMEa, CNAMEia, CRDERia, CSYERia (a: none or A-Z), the SIP
// distortion cards A_ORDER … BP_p_q, A_DMAX, B_DMAX, and LTVi, LTMi_j.
bool IsWorldCoordinateCard(const QString& card);

// Takes those cards, with the CONTINUE cards that carry on their strings, out
// of cards (appended to taken, in their order, when given); a list left empty
// holds one unfilled card. Answers whether any went.
bool DropWorldCoordinateCards(QStringList& cards, QStringList* taken = nullptr);

// A shift by whole pixels: the image's pixel (x, y) was pixel (x + dx, y + dy)
// before. Every CRPIX1a and CRPIX2a moves by -dx and -dy, read and written as
// 64-bit numbers with their comments kept. A coordinate system whose CRPIX1a
// or CRPIX2a is missing or no number cannot follow: then every one of the
// cards is left out.
void ShiftWorldCoordinateCards(QStringList& cards, int32_t dx, int32_t dy);

// The same on a staging record's other cards.
bool DropWorldCoordinates(CCDImageRecord& r);
void ShiftWorldCoordinates(CCDImageRecord& r, int32_t dx, int32_t dy);

}  // namespace FileIO
