// Planetary processing without its windows: the stages a frame goes
// through (square pixels, centring on the disk, centre crop, linear scaling,
// Gaussian unsharp mask), the output writer, the text rules of the radius,
// contrast and disk-threshold boxes, and the batch run over a list of files
// with its one working image window.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class mdiDoc;
class DocHandle;

namespace Planetary {

// Help context numbers: the planetary window (and its run), the threshold dialog.
inline constexpr int HelpContext = 41000;
inline constexpr int ThresholdHelpContext = 41010;

// ---- Text rules of the windows --------------------------------------------

// The text a slider position shows: position / 100 as its shortest decimal
// text (200 gives "2", 250 "2.5", 1 "0.01").
QString ParamText(int position);
// A typed radius or contrast: the leading number of the text; above max the
// text becomes max, below min it becomes min, else it stays as typed.
QString LimitedParamText(const QString& typed, float min, float max);
// The slider position of a parameter text: its leading number x 100, halves to even.
int ParamPosition(const QString& text);

// The disk threshold box: the leading number limited to 1..100, shown as its
// shortest text and "%" ("12.5%"); percent receives the number.
QString ThresholdText(const QString& typed, float& percent);
// The text of a threshold slider position ("35%").
QString ThresholdPositionText(int position);

// ---- Stages of one frame --------------------------------------------------

// The working window's pixel width / pixel height; KorError 11 for a height
// of 0 (6 when the width is 0 as well).
float PixelRatio(const mdiDoc& d);
// Square pixels: the frame resampled so that its aspect ratio becomes 1
// ("Pixels Squared"); nothing when the ratio is exactly 1. True when it ran.
bool SquarePixels(mdiDoc& d);
// Centring on the disk above threshold x MaxFPD (the centring member adds
// its own "Planet Centered"; a second one follows, as the run always wrote).
void CenterPlanet(mdiDoc& d, float threshold);
// The crop side of a width or height text: its digits read as a number,
// rounded (KorError 13 for a text without a digit).
int16_t CropSide(const QString& text);
// The refusal of a crop W x H on a frame, or an empty text when it fits.
QString CropRefusal(const mdiDoc& d, int16_t W, int16_t H);
// The W x H region about the centre, its start kept inside the frame
// ("Cropped to W x H").
void CenterCrop(mdiDoc& d, int16_t W, int16_t H);
// Minimum to 0, maximum to 65535 ("Linear scaled").
void LinearScale(mdiDoc& d);
// The Gaussian unsharp mask on the luminance with the document's aspect
// ratio; the radius and contrast are the leading numbers of their texts.
// The mask lets events run: the document is reached again through handle.
void GaussianUnsharpMask(const DocHandle& handle, const QString& radiusText, const QString& contrastText);

// ---- Output writer --------------------------------------------------------

// SaveDir + "/" + the source's file title + ".fts", ".fit", ".tif", ".jpg" or
// ".bmp" for FileType 0..4.
QString OutputPath(const QString& SourceFilename, const QString& SaveDir, int FileType);

// Writes the document of handle for SourceFilename: FITS as one plane (a
// colour frame its luminance) with the batch FITS values, TIFF as 8 bits
// (the grey view, or the colour bytes), JPEG and BMP through the imaging kit
// from the same bytes. With PromptOverWrite an existing file is replaced only
// after a Yes. True when the file was written.
bool SavePlanetaryImage(const DocHandle& handle, const QString& SourceFilename, const QString& SaveDir,
                        int FileType, bool PromptOverWrite);

// ---- The batch run --------------------------------------------------------

// The stage choices and texts, read from the window again for every frame.
struct Stages {
    bool Calibrate = false, Square = false, Center = false, Crop = false, Scale = false, Umask = false;
    QString CropWidth = QStringLiteral("0"), CropHeight = QStringLiteral("0");
    QString Radius = QStringLiteral("2"), Contrast = QStringLiteral("4");
    float Threshold = 0.2f;
};

// The prompt's answers; Keep is cleared before each prompt, KeepAll and
// SkipAll only by the window's reset.
struct Answers {
    bool Keep = false, KeepAll = false, SkipAll = false;
};

struct RunInput {
    QStringList Fnames;  // full paths, processed in this order
    int FileType = 0;
    QString SaveDir;
    bool PromptOverWrite = true;
};

struct RunHooks {
    std::function<Stages()> stages;                // the window's controls now
    std::function<void(int FileType)> options;     // the option dialog of the format (0..3)
    std::function<void(Answers&)> prompt;          // the modal Keep/Skip question
    std::function<bool()> stopRequested;           // the window asked the run to stop
};

// The whole run. Refusals before anything is made: files of different kinds,
// kinds it cannot process, an output that would replace a selected file.
// Then the option dialog, one working window for every frame, the stages,
// the prompt and the writer; the working window is closed at the end unless
// a message or an error ended the run. Errors are reported with module 41000.
void RunBatch(const RunInput& input, Answers& answers, const RunHooks& hooks);

}  // namespace Planetary
