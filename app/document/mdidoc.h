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
#include <set>
#include <utility>
#include <vector>

#include "fileio/documenttypes.h"
#include "safearray/vbarray.h"

class QMdiSubWindow;
struct CCDImageRecord;
class QPagedPaintDevice;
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
    // The window's title alone, for a tool that marks the window while it
    // works on it; the caption and the slot record stay. SetCaption sets both.
    QString WindowTitle() const { return title_; }
    void SetWindowTitle(const QString& text);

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
    // The plane changes places with the document's, as a copy would leave
    // it but without copying; the caller's array takes the document's old plane.
    void ExchangeFPDImage(VBArray<float>& plane) { std::swap(FPDImage_, plane); }
    const VBArray<float>& FPDImagePlane() const { return FPDImage_; }
    bool GetWholeImage(VBArray<float>& ImageArray);
    bool PutWholeImage(const VBArray<float>& ImageArray);
    void CopyIntegerToFPDImage(VBArray<int16_t>& srcarray);
    void CopyFromRawImage(VBArray<int16_t>& destarray);
    void CopyToRawImage(const VBArray<int16_t>& srcarray);
    void CopyFromViewArray(VBArray<uint8_t>& destarray);
    void CopyToViewArray(const VBArray<uint8_t>& srcarray);
    // The plane and the 8-bit view of source, each copied straight in (one
    // copy each): the blink tools' step, which shows the source's own stretch.
    void CopyPlaneAndViewFrom(const mdiDoc& source);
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
    // The world-coordinate cards a solver elsewhere wrote among the other
    // lines: moved with pixels shifted by whole pixels (pixel (x, y) was
    // (x + dx, y + dy)), left out when pixels move otherwise.
    void ShiftWorldCoordinates(int32_t dx, int32_t dy);
    void DropWorldCoordinates();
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

    // ---- The staging record ----
    void LoadDocData();
    void LoadDSLRHeaderLines();
    void CopyDocToCCDImage();
    // The same into a record of the caller's own.
    void CopyDocToRecord(CCDImageRecord& c);

    // ---- Display ----
    // The whole display road: statistics when the pixels changed (and on the
    // first display), Black and White by the display mode or as coerced, the
    // 8-bit view, the window's size, the visible chunk, the active tool's
    // marks. Only the current document exchanges values with the panel.
    // It lets events run: false when the document went away meanwhile (then
    // nothing of it may be touched again).
    bool DisplayImage(bool PixelValuesHaveChanged, bool ImageDimensionsHaveChanged, bool CoerceBlackWhite,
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
    // Brings the window to the front and makes it the active one (a document
    // without a window becomes the current one).
    void ZOrder();
    // The window is minimised; WindowStateNormal restores it.
    bool Minimized() const;
    void WindowStateNormal();

    // ---- Clipboard and printing ----
    // Both act on the current document, whichever document they are called
    // on, and only on greyscale and colour images. CopyToClip puts the 8-bit
    // display on the clipboard as a 24-bit bitmap; another image type leaves
    // the clipboard as it was and says so.
    void CopyToClip();
    // Prints the 8-bit display on the device's page through a temporary
    // 8-bit TIFF file that is gone afterwards, whatever happens.
    void PrintImage(QPagedPaintDevice* PrinterDevice);

    // ---- Overlay marks (glyphs) ----
    // Each adding member takes the lowest free entry (the table grows by one
    // when none is free), stores the mark in image pixels, draws it in its
    // colour and returns its index. Tool is the owner's ToolType.
    int32_t Draw_Point(float StartX, float StartY, int32_t Color, int32_t Tool);
    int32_t Draw_Circle(float StartX, float StartY, float Radius, int32_t Color, int32_t Tool);
    int32_t Draw_Rectangle(float StartX, float StartY, float EndX, float EndY, int32_t Color, int32_t Tool);
    int32_t Draw_Line(float StartX, float StartY, float EndX, float EndY, int32_t Color, int32_t Tool);
    int32_t Draw_Text(float StartX, float StartY, const QString& Text, float TextSize, int32_t Color, int32_t Tool);
    // Frees one entry; the mark stays on the screen until the next redraw.
    // An index outside the table raises error 9.
    void Draw_UndrawOneGlyph(int32_t index);
    // Frees Tool's entries and redraws the chunk, which removes every mark
    // from the screen; no mark is drawn again.
    void Draw_ClearMyGlyphs(int32_t Tool);
    // Frees every entry and redraws the chunk.
    void Draw_ClearAllGlyphs();
    void Draw_RedrawAllGlyphs();
    // Redraws the overlay marks that Tool owns.
    void Draw_RedrawMyGlyphs(int32_t Tool);

    // ---- Mouse and keys on the picture (twips, VB button and shift bits) ----
    void picView_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void picView_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void picView_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void picView_DblClick();
    void picView_KeyDown(int16_t KeyCode, int16_t Shift);
    void picView_KeyUp(int16_t KeyCode, int16_t Shift);

    // ---- Colour planes ----
    // Red, green and blue planes (sized by the caller like the document) from
    // the luminance, saturation and hue planes; the planes do not change.
    // False, with the message shown, when the library refuses the planes.
    bool Color_ConvertLumHueSat_to_RGBImages(VBArray<float>& Red, VBArray<float>& Grn, VBArray<float>& Blu);
    // The three planes at the size of RedImage from (value - sky) x ratio.
    void Color_CombineRGBImages_to_LumHueSat(VBArray<float>& RedImage, VBArray<float>& GrnImage,
                                             VBArray<float>& BluImage, float RedSky, float GrnSky, float BluSky,
                                             float RedRat, float GrnRat, float BluRat);
    void Color_ConvertRGBImages_to_LumHueSat(VBArray<float>& RedImage, VBArray<float>& GrnImage,
                                             VBArray<float>& BluImage, float Redmin, float Grnmin, float Blumin,
                                             float RedMax, float GrnMax, float BluMax);
    // The three planes from the 8-bit colour planes (of the same size).
    void Color_CombineRGBytes_to_LumHueSat();
    // A grey document coloured by its values: hue BeginHue at blk to EndHue at Wht.
    void Color_GeneratePseudocolor(float blk, float Wht, float Sat, float BeginHue, float EndHue);
    void Color_ColorSmoothing(float parameter);
    void Color_ColorMedian(float parameter);
    void Color_ShowChrominanceOnly(float ConstantValue);
    void Color_ColorSaturation(float SatParameter);
    void Color_ColorRolloff(float LC, float LR, float HC, float hr);
    void Color_ColorSaturationShaper(float blacklevel, float whitelevel, float highlightparameter,
                                     float shadowparameter);
    void Color_RotateHue(float RotationInDegrees);
    void Color_HueEqualization();
    void Color_ColorUVBalance(float Uadjust, float Vadjust);
    void Luminance_Clip(float Minimum, float Maximum);
    void Color_ColorRGBBalance(float RedMult, float GrnMult, float BluMult);

    // ---- Geometry in place ----
    void Geometry_FloatCenter(int16_t NewWidth, int16_t NewHeight, float BorderPV);
    void Geometry_Transform(float X0, float Y0, float Xtrans, float Ytrans, float Angle, float XScaleFactor,
                            float YScaleFactor);
    void Geometry_Crop(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1);

    // ---- Pixel operations ----
    // One pixel-math operation (0..9) on every pixel.
    void Compute(int16_t index, float Argument);
    // The errors Compute would raise on this plane, found without changing
    // it: 11 for 1 / A with A = 0 (index 3), RatioTransform's zero divisor
    // (index 9).
    void CheckCompute(int16_t index, float Argument) const;
    void BinPixels2x2();
    void BinPixels3x3();
    void ThresholdCenterPlanet(float threshold);
    void Grayscale_TestImage();
    void Color_TestImage();
    // Adds this document's plane into DestImage when the document of slot
    // destindex has this one's size: 1, or -1 refused or failed.
    int16_t AddImage(VBArray<float>& DestImage, int16_t destindex);
    int32_t AddConst(float Value);
    void ClearRGBArrays();
    // The brightness transfer kernel and the histogram shaping engine on the
    // working plane, nothing else (no statistics, no redisplay); the
    // parameters they use are written back into P1 (and P2, P3).
    void BrightnessScaling(float InputMin, float InputMax, float OutputMin, float OutputMax, int32_t Scaling,
                           bool Clip, bool Invert, float& P1, float P2);
    void HistogramShaping(float InputMin, float InputMax, float OutputMin, float OutputMax, int32_t Hist, bool Clip,
                          bool Invert, float& P1, float& P2, float& P3);

    // ---- Measurements ----
    // Samples along x (ProfileX) or y; ProfileArray's indexes are the sampled
    // coordinates. False when sampling failed.
    bool LineProfile(float X1, float Y1, float X2, float Y2, bool ProfileX, VBArray<float>& ProfileArray);
    bool Photometry_StarProfile(float Xcen, float Ycen, float Rad, VBArray<float>& ProfileRad,
                                VBArray<float>& ProfilePV);
    bool Photometry_Roundness(float Xcen, float Ycen, float Aper, float& SigX, float& SigY, float& SigSS,
                              float& SigOS);
    // The elongation of the star near (StarX, StarY), or 999.
    float Elongation(float StarX, float StarY, float StarD, float inner, float outer);

    // ---- Wrappers and diagnostics ----
    bool Photometry_Centroid(float DRad, float& Xcen, float& Ycen);
    bool Photometry_Sigma(float Xcen, float Ycen, float Aper, float InnAnn, float OutAnn, float& sigma);
    bool Photometry_StarBrightness(float Xcen, float Ycen, float DiaRad, float AnnInnRad, float AnnOutRad,
                                   float& StSum, int32_t& StPix, float& SkSum, int32_t& SkPix, float& StarMax);
    bool Photometry_SoftAperture(float Xcen, float Ycen, float DiaRad, float AnnInnRad, float AnnOutRad,
                                 float& StSum, float& StPix, float& SkSum, float& SkPix, float& StarMax);
    float Wavelet_GaussianNoiseEstimate(int16_t Jmax, float& guesstimate);
    void Wavelet_MultiResolutionSupportImage(int16_t Jmax, float& guesstimate);
    // The four switches are truth values: -1 set, 0 not (NoiseType counts only as -1).
    void Wavelet_NoiseFilter(int16_t Jmax, VBArray<float>& inc, VBArray<float>& Wc, VBArray<float>& enh,
                             int16_t NoiseType, int16_t ZapDeltas, int16_t Enhance, int16_t AddNoise);
    void Wavelet_SpatialFilter(int16_t Jmax, VBArray<float>& inc, VBArray<float>& Wc, bool NoRings);
    // Calibrates the working plane in place with the master frames as the
    // calibration setup says; the dark coefficient is not kept.
    void AutoCalibrate();
    static void Rect2Polar(float X, float Y, float& rho, float& theta);
    // theta is turned into radians in place.
    static void Polar2Rect(float rho, float& theta, float& X, float& Y);
    void Tattletale(const QString& strOrigin);
    void Bayer_ColorBalance(bool DSLR, VBArray<float>& RedImage, VBArray<float>& GrnImage, VBArray<float>& BluImage);

    // ---- Deconvolution ----
    // The plane sharpened in place by MaxIter (1..256) iterations against a
    // Gaussian point-spread function of PSFSigma (down: x AspectRatio) or the
    // kernel PSFKernal; see Deconvolution::Run.
    void Deconvolution_VanCittert(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly, bool ShowIter);
    void Deconvolution_VanCittertKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction, bool HFOnly,
                                        bool ShowIter);
    void Deconvolution_FastRichardsonLucy(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly,
                                          bool ShowIter);
    // The first overflow ends the run normally, with the estimate from before
    // its iteration.
    void Deconvolution_FastRichardsonLucyKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction,
                                                bool HFOnly, bool ShowIter);
    void Deconvolution_SlowRichardsonLucy(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly,
                                          bool ShowIter);
    void Deconvolution_SlowRichardsonLucyKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction,
                                                bool HFOnly, bool ShowIter);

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
    // The glyph table back to one free entry.
    void resetGlyphs();
    int32_t Draw_FindFreeGlyph();
    int32_t addGlyph(const GlyphEntry& g);
    // Draws one entry in copy-pen mode with its own colour, then back to invert.
    void drawGlyph(const GlyphEntry& g);
    // Pixel position, value and colour of (X, Y) twips for the readout.
    void mouseCommonStart(float X, float Y);
    // The figure of mouse mode CurrentGlyph at the press and last positions, in invert mode.
    void drawRubberBand();
    // Re-creates the planes at the new size from the work planes (hue and
    // saturation for colour documents only).
    void replacePlanes(VBArray<float>&& fpd, VBArray<float>* hue, VBArray<float>* sat);
    void binPixels(int n);

    VBArray<float> FPDImage_;
    VBArray<float> HueImage_;
    VBArray<float> SatImage_;
    VBArray<uint8_t> ViewArray_;
    VBArray<uint8_t> RedArray_, GrnArray_, BluArray_;
    VBArray<float> RealImage_, ImaginaryImage_;
    VBArray<int32_t> BigHisto_{0, 100000};
    std::unique_ptr<clsFITSHeader> FITSHeader_;  // the cards of the document's file
    std::vector<GlyphEntry> Glyphs_;
    std::set<int32_t> FreeGlyphs_;  // indexes of the free entries, lowest first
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

    // Picture positions of the press and of the last rubber band, twips.
    float XTwipsDown_ = 0, YTwipsDown_ = 0, XTwipsMove_ = 0, YTwipsMove_ = 0;
    // The last left-button press recorded XPixelDown (its mouse mode draws);
    // the release after it tells whether the drag left both points.
    bool PressRecorded_ = false;
    // XPixelDown/Up (and XPixelUp alone in the release-only modes) hold the
    // points of a left-button drag recorded on this image: what a release of
    // another button hands the tools that reuse the last left points.
    bool PointsRecorded_ = false;

    bool Activating_ = false;
    bool InFormLoad_ = false, Resizing_ = false, NeverSized_ = false;
    QString caption_;
    QString title_;
    QPointer<QMdiSubWindow> window_;
};

// KOR::ImageLoaded, which the document sets, is a shell variable.
#include "settings/shellstate.h"
