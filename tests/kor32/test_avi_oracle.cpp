// The AVI writer's files read by Debian's ffprobe and decoded by ffmpeg.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "avidibs.h"
#include "kor32.h"

using namespace avitest;

namespace {

// Runs the command through the shell and returns all of its standard output; an unopened pipe
// gives an empty string, so the tests that use it then fail on their comparisons.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// ffprobe's key=value lines of the first video stream.
std::map<std::string, std::string> probe(const std::string& path) {
    std::map<std::string, std::string> kv;
    // -count_frames makes ffprobe decode the stream so that nb_read_frames is filled, and
    // default=nw=1 prints bare key=value lines without section wrappers.
    std::istringstream in(run("ffprobe -v error -count_frames -select_streams v:0 -show_streams -of default=nw=1 '" +
                              path + "'"));
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        // Lines without '=' are skipped, and a repeated key keeps its last value.
        if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return kv;
}

std::string decodeRgb(const std::string& path) {
    // Decodes every frame to packed red, green, blue bytes, top row first, giving frames × width ×
    // height × 3 bytes on standard output.
    return run("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 -");
}

struct Folder {
    Folder() {
        char name[] = "/tmp/koravioXXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

// Red comes from x and the frame, green from y and blue from x + y, each cut to a byte; frame 1 at
// x = 2, y = 3 gives 0x3A0F05.
uint32_t pattern(int frame, int x, int y) { return uint32_t(((x * 4 + frame * 50) & 255) << 16 | ((y * 5) & 255) << 8 | ((x + y) & 255)); }

}  // namespace

TEST(AviOracle, FfmpegReadsTheFramesBackByteForByte) {
    Folder dir;
    std::vector<Dib> dibs;
    for (int f = 0; f < 3; ++f) dibs.push_back(dib24(64, 48, [f](int x, int y) { return pattern(f, x, y); }));
    // The last frame is smaller than the 64 x 48 canvas that the first three set, as the width and
    // height checks below show.
    dibs.push_back(dib24(40, 30, [](int x, int y) { return pattern(3, x, y); }));
    const std::string path = dir.path + "/movie.avi";
    ASSERT_EQ(WriteAvi(path.c_str(), pointers(dibs).data(), 4, 1), 0);

    auto kv = probe(path);
    EXPECT_EQ(kv["codec_name"], "rawvideo");
    EXPECT_EQ(kv["pix_fmt"], "bgr24");
    EXPECT_EQ(kv["width"], "64");
    EXPECT_EQ(kv["height"], "48");
    EXPECT_EQ(kv["nb_read_frames"], "4");
    // Option 1 gives ten frames a second, matching scale 1 and rate 10 in the writer's stream
    // header.
    EXPECT_EQ(kv["r_frame_rate"], "10/1");

    std::string expected;
    for (int f = 0; f < 4; ++f) {
        const int w = f < 3 ? 64 : 40, h = f < 3 ? 48 : 30;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // The smaller frame sits at the top left, and the rest of the canvas is white.
                const uint32_t c = x < w && y < h ? pattern(f, x, y) : 0xFFFFFFu;
                // rgb24 puts red first, while the file stores bgr24 rows.
                expected += char(c >> 16);
                expected += char(c >> 8);
                expected += char(c);
            }
    }
    const std::string decoded = decodeRgb(path);
    ASSERT_EQ(decoded.size(), expected.size());
    // Four frames of 64 × 48 × 3 make 36864 bytes; comparing with EXPECT_TRUE keeps gtest from
    // printing both strings on failure.
    EXPECT_TRUE(decoded == expected);
}

TEST(AviOracle, AGreyFrameComesOutGrey) {
    Folder dir;
    // The greatest value is 29 × 8 + 19 = 251, so it fits a byte and each grey level should come
    // back as three equal channels.
    const std::vector<Dib> dibs{dib8(30, 20, [](int x, int y) { return uint8_t(x * 8 + y); })};
    const std::string path = dir.path + "/grey.avi";
    ASSERT_EQ(WriteAvi(path.c_str(), pointers(dibs).data(), 1, 1), 0);
    const std::string decoded = decodeRgb(path);
    ASSERT_EQ(decoded.size(), size_t(30 * 20 * 3));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(uint8_t(decoded[size_t((y * 30 + x) * 3 + c)]), uint8_t(x * 8 + y)) << x << "," << y;
}
