// Camera characterisation: gain, readout noise and dark current from two bias
// frames, two flats and a dark (their central 101 x 101 pixels), and the
// photon transfer and linearity data of a set of 16 flat levels (their central
// 25 x 25 pixels). Frames are read one at a time into KOR::CCDImage; the
// pixel arithmetic is kor32fp's on small region arrays copied out of it.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace Characterize {

// Slots of the frames: "Bias Frame #1", "Bias Frame #2", "Flat Frame #1",
// "Flat Frame #2", the long-exposure dark.
constexpr int FrameSlots = 5;
using FramePathList = std::array<QString, FrameSlots>;

// An inclusive rectangle of a frame.
struct Region {
    int32_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};
// The central square of 2 * Half + 1 pixels of a frame whose largest indexes
// are Xmax and Ymax: Xmax / 2 - Half rounded half to even, and so on, so that
// X2 - X1 = 2 * Half whatever the size.
Region CentralRegion(int32_t Xmax, int32_t Ymax, int32_t Half);

// What the five frames measure (ADU) and the dark frame's exposure and
// temperature as staged.
struct FrameMeasures {
    float BiasSumMean = 0, BiasDiffStdDev = 0, FlatSumMean = 0, FlatDiffStdDev = 0, DarkFrameMean = 0;
    float DarkSignalADU = 0;  // mean of dark - (bias #1 + bias #2) / 2
    float Exposure = 0, Temperature = 0;
};
// Reads the frames in slot order. An empty answer, or the refusal text:
// bias #1 smaller than 120 x 120, or another frame of a different size (an
// unreadable or empty path counts as a frame of size 0).
QString MeasureFrames(const FramePathList& Paths, FrameMeasures& M);

struct Derived {
    float Gain = 0;          // electrons per ADU
    float ReadoutNoise = 0;  // electrons RMS
    float DarkSignal = 0;    // electrons per pixel
};
// False when the gain is not a finite number above 0 (flats no noisier than
// the bias pair, or equally noisy).
bool Derive(const FrameMeasures& M, Derived& D);

extern const QString NoGainMessage;

// The window's texts: the measurements list, the three result labels, and
// the report appended to the data log.
QString FrameListText(const FrameMeasures& M);
QString ConversionLabel(const Derived& D);
QString NoiseLabel(const Derived& D);
QString DarkCurrentLabel(const FrameMeasures& M, const Derived& D);
QString Report(const FramePathList& Paths, const FrameMeasures& M, const Derived& D);

// ---- Transfer and linearity data ------------------------------------------

constexpr int LevelCount = 16;
struct Level {
    const char* Root;  // "FLATP5" ... "FLAT80"; + "D", "A", "B" and the extension
    float Time;        // seconds
};
extern const Level Levels[LevelCount];

struct TransferData {
    float Time[LevelCount] = {};
    float Mean[LevelCount] = {};       // mean of flat A - dark
    double Variance[LevelCount] = {};  // variance of flat A - flat B, halved
    float CountRate[LevelCount] = {};  // Mean / Time
};

// The set's extension: the text from the last "." of the first file of
// Folder (names in order, any case) matching "FLATP5A.*"; empty when none.
QString SetExtension(const QString& Folder);
// The file of Folder whose name equals Name in any case, or empty.
QString FileInFolder(const QString& Folder, const QString& Name);

// The header the report starts with, and one level's line.
QString TransferHeader();
QString TransferLine(float Time, float Mean, double Variance, float CountRate);

// Runs the 16 levels of Folder (ending with "/") with Extension: each level's
// line goes to the data log as soon as it is done (the first with the
// header), and one more CR LF after the last. AfterRead runs after every
// frame is read. An empty answer, or the refusal text of the level that
// stopped the run.
QString RunTransfer(const QString& Folder, const QString& Extension, TransferData& Data,
                    const std::function<void()>& AfterRead);

}  // namespace Characterize
