// mdiDoc: the image document. One per open image: the floating-point planes
// and the 8-bit planes drawn from them, the FITS header lines, the camera,
// exposure, date and astrometry facts that travel with the image, the display
// settings and statistics, the cursor and mouse positions the tools read, and
// the overlay marks. Tools reach pixels, header lines and display settings
// only through these members.
//
// A document exists only through the document table (DocManagement). Its
// window (mdiDocWindow in a QMdiSubWindow) exists only when the table has a
// window host, that is when the program runs with a screen; every member
// here works without it, and the ones that size or draw the window do nothing
// without one.
#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/documenttypes.h"
#include "safearray/vbarray.h"

class QMdiSubWindow;
class mdiDocWindow;
class clsFITSHeader;
class PictureBox;
namespace DisplayLayout {
struct Image;
struct Frame;
struct Layout;
}  // namespace DisplayLayout

class mdiDoc {
public:
    mdiDoc();
    ~mdiDoc();
    mdiDoc(const mdiDoc&) = delete;
    mdiDoc& operator=(const mdiDoc&) = delete;

    // ---- Public fields, in the order the rest of the program knows them ----
    bool BigHistoComputed = false;
    float PixelX = 0, PixelY = 0;
    float PixelVal = 0;
    float RedVal = 0, GrnVal = 0, BluVal = 0;
    float DblClickX = 0, DblClickY = 0, DblClickPV = 0;
    int32_t DisplayMode = dmAutoScale;
    float Black = 0, White = 0;
    double Gamma = 0;
    float LoPoint = 0, HiPoint = 0;
    bool Negative = false;
    float Ignore = 0;
    float Zoom = 0;
    bool PreviouslyDisplayed = false;
    int16_t StartOffsetX = 0, StartOffsetY = 0, EndOffsetX = 0, EndOffsetY = 0;
    int16_t ChunkHeight = 0, ChunkWidth = 0;
    int16_t CenterX = 0, CenterY = 0;
    float PixelWidth = 0, PixelHeight = 0;
    float AspectRatio = 0;
    float Gain = 0;
    float ReadoutNoise = 0;
    int32_t ImageType = itNone;
    int32_t Number = 0;
    QString FileRoot;
    QString FileName;
    int16_t ImageWidth = 0, ImageHeight = 0;
    int16_t Xmax = 0, Ymax = 0;
    bool ImageModified = false;
    bool HistoryChange = false;
    QString OriginalFilePath, OriginalFileName;
    QString Filter;
    QVariant ImageDateMidpoint, ImageTimeMidpoint;  // a date or time text; empty text when unknown
    bool TemperatureSet = false;
    float Temperature = 0;
    float Mean = 0, AvgDev = 0, Variance = 0, StdDev = 0, Skew = 0, Median = 0;
    float MinFPD = 0, MaxFPD = 0;
    float LoPct = 0, HiPct = 0;
    float PVlimit = 0;
    int32_t ScalingType = 0;
    int32_t CurrentGlyph = 0;
    float XPixelDown = 0, YPixelDown = 0, XPixelMove = 0, YPixelMove = 0, XPixelUp = 0, YPixelUp = 0;
    float PixelRadius = 0;
    float TwipRadius = 0;
    bool GlyphExists = false;
    int16_t CameraType = 0;
    float Exposure = 0;
    QVariant ImageTime, ImageDate;
    bool FileTimeSet = false, FileDateSet = false;
    bool PixelSizeSet = false, PixelSizeGuessed = false;
    int16_t binmode = 0;
    bool FITSFile = false;
    bool Simple = false;
    int16_t Bitpix = 0;
    int16_t Naxis = 0;
    int16_t FITSBitPix = 0;
    QString FITSComment, FITSDate, FITSExposure, FITSInstrument, FITSObject, FITSObservat, FITSObserver, FITSTime,
        FITSTelescope, FITSFilter;
    float FITSBScale = 0, FITSBZero = 0;
    int32_t imghandle = 0;
    int16_t Red = 0, Green = 0, Blue = 0;
    bool AstrometrySet = false;
    double FocalLength = 0;
    double ParralacticAngle = 0;
    double RA0 = 0, DEC0 = 0;
    double AstromA = 0, AstromB = 0, AstromC = 0, AstromD = 0, AstromE = 0, AstromF = 0;
    double RACenter = 0, DECCenter = 0;
    int32_t DSLR_Height = 0, DSLR_Width = 0;
    int32_t DSLR_Colors = 0;
    int32_t DSLR_MaxVal = 0;
    int32_t DSLR_Raw_Filters = 0;
    bool DSLR_Calibrated = false;
    bool IsBayer = false;
    int32_t BayerType = 0;

    // The document's slot in the table, set once by the table (the window's Tag).
    int16_t Tag = 0;

    // ---- Life of the window ----
    // Creation defaults; the table runs it once, right after making the slot current.
    void Form_Load();
    // Makes this document current, with its menus and the panel showing it.
    void Form_Activate();
    // Frees the slot and chooses the next current document; every step runs
    // even when an earlier one fails.
    void Form_Unload();
    // The panel's current values into the current document, then TwipRadius.
    void UpdateDisplaySettings();

    // The window's caption; SetCaption also stores it in the slot record, so
    // the two never differ.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& text);

    // Window size in screen pixels; 0 x 0 without a window.
    int WindowWidth() const;
    int WindowHeight() const;
    void SetWindowSize(int width, int height);
    QMdiSubWindow* Window() const;

    // ---- Initialisation and planes ----
    // The overlay mark table (its members draw; InitDoc resets it).
    const std::vector<GlyphEntry>& Glyphs() const { return Glyphs_; }
    void InitDoc(int16_t NewWidth, int16_t NewHeight, float NewPV);
    void CreateBlankHSarrays();
    void EraseHSarrays();
    void Erase_RawImage();

    // ---- Plane access ----
    // Whole planes: the receiving array takes the giver's bounds and values.
    void CopyFromFPDImage(VBArray<float>& destarray);
    void CopyToFPDImage(const VBArray<float>& srcarray);
    bool GetWholeImage(VBArray<float>& ImageArray);
    bool PutWholeImage(const VBArray<float>& ImageArray);
    void CopyIntegerToFPDImage(VBArray<int16_t>& srcarray);
    void CopyFromRawImage(VBArray<int16_t>& destarray);
    void CopyToRawImage(const VBArray<int16_t>& srcarray);
    void CopyFromViewArray(VBArray<uint8_t>& destarray);
    void CopyToViewArray(const VBArray<uint8_t>& srcarray);
    void CopyFromRGBArrays(VBArray<uint8_t>& RedArray, VBArray<uint8_t>& GrnArray, VBArray<uint8_t>& BluArray);
    void CopyToRGBArrays(const VBArray<uint8_t>& RedArray, const VBArray<uint8_t>& GrnArray,
                         const VBArray<uint8_t>& BluArray);
    void CopyFromHueImage(VBArray<float>& destarray) const { destarray = HueImage_; }
    void CopyToHueImage(const VBArray<float>& srcarray) { HueImage_ = srcarray; }
    void CopyFromSatImage(VBArray<float>& destarray) const { destarray = SatImage_; }
    void CopyToSatImage(const VBArray<float>& srcarray) { SatImage_ = srcarray; }
    void CopyFromReal(VBArray<float>& destarray) const { destarray = RealImage_; }
    void CopyToReal(const VBArray<float>& srcarray) { RealImage_ = srcarray; }
    void CopyFromImaginary(VBArray<float>& destarray) const { destarray = ImaginaryImage_; }
    void CopyToImaginary(const VBArray<float>& srcarray) { ImaginaryImage_ = srcarray; }

    // Rectangles (destination from index 0), regions (zero outside the image)
    // and patches (in image coordinates).
    int32_t CopyFromFPDImageRegion(VBArray<float>& destarray, int32_t StartX, int32_t StartY, int32_t EndX,
                                   int32_t EndY);
    int32_t CopyFromHueImageRegion(VBArray<float>& destarray, int32_t StartX, int32_t StartY, int32_t EndX,
                                   int32_t EndY);
    int32_t CopyFromSatImageRegion(VBArray<float>& destarray, int32_t StartX, int32_t StartY, int32_t EndX,
                                   int32_t EndY);
    int32_t GetRegion(VBArray<float>& destarray, int16_t XOffset, int16_t YOffset, int16_t RegionWidth,
                      int16_t RegionHeight) const;
    int32_t GetColorRegion(VBArray<float>& FPDRegion, VBArray<float>& HueRegion, VBArray<float>& SatRegion,
                           int16_t XOffset, int16_t YOffset, int16_t RegionWidth, int16_t RegionHeight) const;
    bool GetPatch(VBArray<float>& Patch) const;
    bool PutPatch(const VBArray<float>& Patch);
    bool GetColorPatch(VBArray<float>& FPDPatch, VBArray<float>& SatPatch, VBArray<float>& HuePatch) const;
    bool PutColorPatch(const VBArray<float>& FPDPatch, const VBArray<float>& SatPatch,
                       const VBArray<float>& HuePatch);

    // Single pixels; a position outside the plane raises error 9.
    float GetFPDPixel(int16_t X, int16_t Y) const;
    float GetPixelValue(int16_t X, int16_t Y) const { return GetFPDPixel(X, Y); }
    float GetHuePixel(int16_t X, int16_t Y) const;
    float GetSatPixel(int16_t X, int16_t Y) const;
    void PutPixelValue(int16_t X, int16_t Y, float PV);
    void SetFPDPixel(int16_t X, int16_t Y, float PV) { PutPixelValue(X, Y, PV); }

    // Camera raw values and the histogram.
    void CopyToDSLRData();
    void CopyFromDSLRData();
    void CopyFromCamMul(VBArray<float>& destarray);
    void CopyFromPreMul(VBArray<float>& destarray);
    void CopyFromBigHisto(VBArray<int32_t>& destarray);

    // ---- FITS header lines ----
    void AddFITSHistory(const QString& HistString);
    void AddFITSComments(const QString& CommentString);
    void AddFITSOther(const QString& OtherString);
    void DeleteFITSHistoryLines(const QString& SearchString);
    void ReplaceFITSHistoryLine(const QString& SearchString, const QString& ReplacementLine);
    void ClearHistory();
    void ClearComments();
    void ClearOther();
    // Upper bound, -1 when the array holds no line.
    int16_t FITSHistoryBound() const { return int16_t(HistoryArray_.size() - 1); }
    int16_t FITSCommentBound() const { return int16_t(CommentArray_.size() - 1); }
    int16_t FITSOtherBound() const { return int16_t(OtherArray_.size() - 1); }
    QString GetFITSHistory(int16_t index) const;
    QString GetFITSComments(int16_t index) const;
    QString GetFITSOther(int16_t index) const;
    void ResizeFITSHistory(int16_t Size);
    void ResizeFITSComments(int16_t Size);
    void ResizeFITSOther(int16_t Size);
    void CopyToHistoryArray(const QStringList& srcarray);
    void CopyToCommentArray(const QStringList& srcarray);
    void CopyToOtherArray(const QStringList& srcarray);
    void CopyFromHistoryArray(QStringList& destarray) const;
    void CopyFromCommentArray(QStringList& destarray);
    void CopyFromOtherArray(QStringList& destarray);
    // Reads the header cards of the file FileName into the document's header object.
    void FITSHeaderPopulate();
    // The header object's cards, each followed by CR LF.
    QString FITSHeaderDump() const;
    // The history window listing this document's HISTORY lines.
    void ShowHistory();

    // ---- Statistics ----
    void ImageStatistics();
    void ImageStatistics_BigHisto();
    void ImageStatistics_Moments();
    void ImageStatistics_GetNewBlackAndWhite(float Lopnt, float Hipnt, float& blk, float& Wht);

    // ---- Calibration ----
    // Calibrates the working plane in place with the master frames as the
    // calibration setup says; the dark coefficient is not kept.
    void AutoCalibrate();

    // ---- The staging record ----
    void LoadDocData();
    void LoadDSLRHeaderLines();
    void CopyDocToCCDImage();

    // ---- Display ----
    // The whole display road: statistics when the pixels changed (and on the
    // first display), Black and White by the display mode or as coerced, the
    // 8-bit view, the window's size, the visible chunk, the active tool's
    // marks. Only the current document exchanges values with the panel.
    void DisplayImage(bool PixelValuesHaveChanged, bool ImageDimensionsHaveChanged, bool CoerceBlackWhite,
                      float CoerceBlackTo, float CoerceWhiteTo);
    // Black and White apart (by Mean / 1000, at least 0.000001) and in order.
    void Display_CheckBlackWhite();
    // Luminance, saturation and hue into RedArray, GrnArray, BluArray; the
    // gamma bends the luminance only.
    void MapColorToView();
    // Copies the visible chunk of the view and draws it into the picture.
    void Display_DrawChunk();
    // Folds the big histogram into LilHisto (lower bound 0).
    void ImageStatistics_LilHisto(VBArray<float>& LilHisto) const;
    // Bins the big histogram between blk and Wht into Lo2HiHisto.
    void ImageStatistics_ViewHistogram(VBArray<float>& Lo2HiHisto, float blk, float Wht) const;

    // ---- Window sizing, scrolling and painting ----
    // The window fitted to the image, or filling the free client area with
    // scroll bars; the centre goes back to the image centre. Draws nothing.
    void Display_SizeDisplay();
    // "Fit to Screen": the zoom that shows the whole image, the window sized
    // to it, the chunk drawn.
    void Display_SizeToFullScreen();
    void hsbScroll_Change();
    void vsbScroll_Change();
    void Form_Resize();

    // ---- Coordinates and window state ----
    // Picture twips <-> image pixels; pixel n covers n - 0.5 .. n + 0.5.
    void XYTwipsToXYPixels(float X_twips, float Y_twips, float& X_pixels, float& Y_pixels) const;
    void XYPixelsToXYTwips(float X_pixels, float Y_pixels, float& X_twips, float& Y_twips) const;
    // Lengths across, at the zoom, without the aspect ratio.
    float TwipsToPixels(float Twips) const;
    float PixelsToTwips(float Pixels) const;
    // The next chunk drawing centres on (X, Y); nothing is redrawn.
    void SetDisplayCenter(int16_t X, int16_t Y);
    // The whole view drawn from the picture's top-left corner.
    void PaintCCDImage();
    // The window's size (screen pixels) and the bars' visibility, and back.
    void SaveFormState();
    void RestoreFormState();
    // Screen pixels per image pixel across and down by the aspect rule.
    void DisplayScales(float& sx, float& sy) const;
    // The picture box, nullptr without a window.
    PictureBox* Picture() const;

    // Redraws the overlay marks that Tool owns.
    void Draw_RedrawMyGlyphs(int32_t Tool);

private:
    friend class mdiDocWindow;
    void createWindow();
    void Display_SetBlackWhiteByMode();
    void Display_ByteArrays();
    void Display_FitChunkToWindow();
    // Display_DrawChunk; false when the document went away while events ran.
    bool drawChunk();
    bool isCurrent() const;
    // The document's fields and the window's sizes for the layout; false
    // without a window.
    bool readLayout(DisplayLayout::Image& image, DisplayLayout::Frame& frame) const;
    // One sizing rule on the window, in its normal state with Resizing_ held;
    // false without a window.
    bool runLayout(DisplayLayout::Layout (*rule)(const DisplayLayout::Image&, const DisplayLayout::Frame&));
    // Sizes and places the window, picture and bars; takes chunk and centre.
    void applyLayout(const DisplayLayout::Layout& layout);
    // The procedure error box: "Error number <n> occurred." and the
    // description, titled "KOR for Windows: <member>".
    static void showMemberError(const char* member);

    VBArray<float> FPDImage_;
    VBArray<float> HueImage_;
    VBArray<float> SatImage_;
    VBArray<uint8_t> ViewArray_;
    VBArray<uint8_t> RedArray_, GrnArray_, BluArray_;
    VBArray<float> RealImage_, ImaginaryImage_;
    VBArray<int32_t> BigHisto_{0, 100000};
    std::unique_ptr<clsFITSHeader> FITSHeader_;  // the cards of the document's file
    std::vector<GlyphEntry> Glyphs_;
    // Header lines; an empty list is an array without lines (upper bound -1).
    QStringList HistoryArray_;   // texts of any length
    QStringList CommentArray_;   // 80-character cards
    QStringList OtherArray_;     // 80-character cards
    std::array<float, 4> pre_mul_{};
    std::array<float, 4> cam_mul_{};
    VBArray<float> RGB_cam_{0, 2, 0, 3};
    VBArray<int16_t> RawImage_;

    // The window state SaveFormState keeps, in screen pixels.
    int32_t SavedHeight_ = 0, SavedWidth_ = 0;
    bool SavedHScrollVisible_ = false, SavedVScrollVisible_ = false;
    // Expires with the document: code that lets events run checks it after.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    bool Activating_ = false;
    bool InFormLoad_ = false, Resizing_ = false, NeverSized_ = false;
    QString caption_;
    QPointer<QMdiSubWindow> window_;
};

namespace KOR {
// At least one document has been initialised since the last one closed.
extern bool ImageLoaded;
}  // namespace KOR
