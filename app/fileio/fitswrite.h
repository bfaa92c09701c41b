// The FITS writers: every FITS file the program writes, single-plane or
// three-plane colour, from the staging record, with the cards in a fixed
// order and layout.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace FileIO {

// Writes CCDImage.FPDImage to CCDImage.FileName with BITPIX FITSSaveBitpix,
// BZERO FITSSaveBZero and BSCALE FITSSaveBScale. The file appears only when
// complete, its size on disk checked against where its data ends: an
// existing file is replaced by rename, never deleted first.
// Reports its own failures; answers whether the file was written.
bool WriteFITSMono();
// Writes RedImage, GrnImage and BluImage as one three-plane image and empties
// those three planes.
bool WriteFITSColor();

// The header cards either writer adds after the ones the FITS library writes
// at creation, in order (exposed for tests). A passed-on card that FITS does
// not allow (FITSCardFault) is left out and, when `refused` is given, listed
// there as the card and the reason; the writers report that list.
QStringList FITSMonoCards(const QString& processDate, QStringList* refused = nullptr);
QStringList FITSColorCards(const QString& processDate, QStringList* refused = nullptr);

// Card helpers: a text card with apostrophes doubled, printable ASCII, at most
// 68 characters; a number right-justified to column 30 with its comment.
// EXPTIME, XPIXSZ, YPIXSZ and FOCALLEN carry the decimals that read back as
// the value held (text::FloatText).
QString TextCard(const QString& keyword, const QString& text);
// The same text in as many cards as it needs: a longer text goes on in
// CONTINUE cards right after its keyword (FITS long-string convention).
QStringList TextCards(const QString& keyword, const QString& text);
QString NumberCard(const QString& keyword, const QString& value, const QString& comment);
// The HISTORY cards of one history text: one card, or, for a text longer
// than the 72 columns a card holds, its pieces in consecutive cards, so that
// nothing of it is cut.
QStringList HistoryCards(const QString& text);
// "3.27680000000E04": BZERO and BSCALE.
QString ScientificText(double v);

}  // namespace FileIO
