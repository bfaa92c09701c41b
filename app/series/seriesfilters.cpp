/*
 * Builds the open-dialog filter as label|pattern pairs: the camera formats, then the raster
 * formats, then all supported types and all files. Only the raster group's entry depends on the
 * flag.
 */
#include "series/seriesfilters.h"

namespace Series {

QString SlideFilter(bool RastInRgbEntry) {
    const QString ccd = QStringLiteral(
        "*.p1;*.pa;*.pix;*.fit;*.fts;*.fits;*.st*;*.237;*.255;*.sbi;*.sbig;*.08b;*.lnx;*.ccd;*.mx5;*.imq");
    const QString rgbHead = QStringLiteral(
        "*.bmp;*.cal;*.dcx;*.eps;*.img;*.gif;*.cut;*.ico;*.iff;*.ica;*.jpg;*.lv;*.mac;*.msp;*.pcx;*.psd;*.pcd;*.png;"
        "*.pct;*.xpm;");
    const QString rgbTail = QStringLiteral("*.ras;*.im;*.im1;*.im8;*.im24;*.im32;*.tga;*.tif;");
    // *.rast goes between the head and the tail of the raster list only when RastInRgbEntry is
    // set.
    const QString rgb = rgbHead + (RastInRgbEntry ? QStringLiteral("*.rast;") : QString()) + rgbTail +
                        QStringLiteral("*.tiff;*.wmf;*.wpg;*.xbm;*.bm");
    // The combined entry always names *.rast. The camera and raster patterns are joined with a
    // semicolon because the camera list has no trailing one.
    const QString all = ccd + QLatin1Char(';') + rgbHead + QStringLiteral("*.rast;") + rgbTail +
                        QStringLiteral("*.wmf;*.wpg;*.xbm;*.bm");
    // Counting label|pattern pairs from 1, "All Supported Filetypes " is the 19th and "All Files"
    // the 20th, which AllSupportedFilterIndex depends on. Adding or removing an entry before it
    // shifts that position.
    return QStringLiteral(
               "ZT900 252x242 Files (*.pa)|*.pa|ZT900 378x242 Files (*.p1)|*.p1|Any ZT900 File (*.pa;*.p1)|*.pa;*.p1|"
               "ZT700 Files (*.pix)|*.pix|FITS Files (*.fit;*.fts;*.fits)|*.fit;*.fts;*.fits|"
               "SBIG Files (*.st*;*.237;*.sbi;*.sbig;*.255)|*.st*;*.237;*.sbi;*.sbig;*.255|"
               "12-Bit Formats (*.lnx;*.ccd)|*.lnx;*.ccd|Starlight Express MX5 (*.mx5)|*.mx5|"
               "Voyager PDS files (*.imq)|*.imq|All CCD Formats|") +
           ccd +
           QStringLiteral(
               "|Windows Bitmap Files (*.bmp;*.wmf;*.dib)|*.bmp;*.wmf;*.dib|JPEG Files (*.jpg)|*.jpg|"
               "TIFF Files (*.tif)|*.tif|PCX Files (*.pcx)|*.pcx|Targa Files (*.tga)|*.tga|"
               "Kodak Photo CD (*.pcd)|*.pcd|Macintosh PICT (*.pct)|*.pct|All Supported RGB Formats|") +
           rgb + QStringLiteral("|All Supported Filetypes |") + all + QStringLiteral("|All Files (*.*)|*.*");
}

}  // namespace Series
