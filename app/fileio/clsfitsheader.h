// clsFITSHeader: the header cards of one FITS file exactly as they were read,
// in file order, with the structural keywords picked out as cards arrive.
// One object serves one header: offer consecutive 80-character records until
// FoundEnd, then read. It never touches a file and cannot be cleared.
#pragma once
#include <cstdint>

#include <QString>
#include <QStringList>

class clsFITSHeader {
public:
    static constexpr int MaxCards = 361;

    bool Simple() const { return simple_; }
    int16_t Bitpix() const { return bitpix_; }
    int16_t Naxis() const { return naxis_; }
    int16_t Naxis1() const { return naxis1_; }
    int16_t Naxis2() const { return naxis2_; }
    int16_t Naxis3() const { return naxis3_; }
    float Bzero() const { return bzero_; }
    float Bscale() const { return bscale_; }
    // A primary image header the program can read: SIMPLE = T, a FITS BITPIX,
    // one to three axes with positive NAXIS1 and NAXIS2, at most three planes.
    bool IsValid() const;
    int16_t NumberOfHeaderLines() const { return int16_t(cards_.size()); }
    bool FoundEnd() const { return foundEnd_; }

    // Offers one card. A text that is not 80 characters long is ignored; a
    // card offered when MaxCards are held ends the header and is dropped.
    void AddHeaderLine(const QString& Headerline);
    // Every card held, each followed by CR LF.
    QString ReturnPrintableHeader() const;

private:
    bool simple_ = false;
    int16_t bitpix_ = 0;
    int16_t naxis_ = 0;
    int16_t naxis1_ = 0;
    int16_t naxis2_ = 0;
    int16_t naxis3_ = 0;
    float bzero_ = 0.0f;
    float bscale_ = 1.0f;
    bool foundEnd_ = false;
    QStringList cards_;
};
