// PDS images of 800 x 800 bytes (the planetary image archives).
//
// A compressed file (.imq) is a run of variable-length records: a byte count
// (2 bytes, low first), the bytes, and a pad byte when the count is odd. The
// label takes one record per line up to "END"; its pointers name the records
// (counted from 1) where the encoding histogram and the image start. The
// encoding histogram holds 511 counts (4 bytes each, low first) of the
// differences previous - current + 256 = 1..511 between neighbouring pixels.
// Each image line is one record: its first pixel as a byte, then the Huffman
// codes of the differences, most significant bit first, a 1 bit taking the
// left branch.
//
// The code tree is rebuilt from the counts exactly as the archive's encoder
// built it, so that the codes match bit for bit: the differences with a count
// above 0, in ascending order of count (equal counts in ascending order of
// difference); repeatedly the first two are joined under a new node, the first
// as its right and the second as its left branch, and the new node takes its
// place after every remaining node of a smaller count. A tree of one leaf
// (every difference equal) spends one bit on each pixel.
//
// A plain file starts with its label as text; RECORD_BYTES and the ^IMAGE
// pointer (a record number, or a byte number with <BYTES>) place the lines,
// with LINE_PREFIX_BYTES and LINE_SUFFIX_BYTES around each.
#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <string>

#include "bytefile.h"
#include "kor32.h"

namespace {

constexpr int kSide = 800;
constexpr size_t kPixels = size_t(kSide) * kSide;
constexpr int kDifferences = 511;
using Record = std::span<const uint8_t>;
using Label = std::map<std::string, std::string>;

std::string trim(std::string s) {
    size_t a = s.find_first_not_of(" \t\r\n\x1a");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n\x1a");
    return s.substr(a, b - a + 1);
}

// Takes "KEY = VALUE" from one label line; the first occurrence of a key wins
// (the image object's LINES comes before any later object's).
bool addLabelLine(Label& label, const std::string& line) {
    std::string t = trim(line);
    if (t == "END") return true;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    std::string key = trim(t.substr(0, eq));
    std::string value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"')) value = value.substr(1, value.size() - 2);
    label.emplace(key, value);
    return false;
}

// A whole number at the start of the value; -1 when there is none or it is too large.
long number(const Label& label, const std::string& key) {
    auto it = label.find(key);
    if (it == label.end()) return -1;
    const std::string& v = it->second;
    size_t i = 0;
    long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        if (n > 100000000) return -1;
    }
    return i ? n : -1;
}

// Takes the lines of text up to "END"; true when "END" was among them.
bool addLabelText(Label& label, Record text) {
    size_t p = 0;
    while (p < text.size()) {
        size_t e = p;
        while (e < text.size() && text[e] != '\n') ++e;
        if (addLabelLine(label, std::string(text.begin() + long(p), text.begin() + long(e)))) return true;
        p = e + 1;
    }
    return false;
}

bool isGreyImage(const Label& label) {
    auto bits = label.find("SAMPLE_BITS");
    return number(label, "LINES") == kSide && number(label, "LINE_SAMPLES") == kSide &&
           (bits == label.end() || number(label, "SAMPLE_BITS") == 8);
}

// ---- Huffman first-difference images --------------------------------------

struct Tree {
    struct Node {
        int left = -1, right = -1;
        int dn = -1;  // 1..511 at a leaf
    };
    std::vector<Node> nodes;
    int root = -1;
};

Tree buildTree(const uint8_t* counts) {
    struct Item {
        uint64_t count;
        int node;
    };
    Tree t;
    std::vector<Item> items;
    for (int i = 0; i < kDifferences; ++i) {
        uint64_t c = kor32::le32(counts + 4 * i);
        if (!c) continue;
        t.nodes.push_back({-1, -1, i + 1});
        items.push_back({c, int(t.nodes.size()) - 1});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.count < b.count; });
    while (items.size() > 1) {
        Item joined{items[0].count + items[1].count, int(t.nodes.size())};
        t.nodes.push_back({items[1].node, items[0].node, -1});
        items.erase(items.begin(), items.begin() + 2);
        auto at = std::lower_bound(items.begin(), items.end(), joined.count,
                                   [](const Item& a, uint64_t c) { return a.count < c; });
        items.insert(at, joined);
    }
    if (!items.empty()) t.root = items[0].node;
    return t;
}

bool decodeLine(const Tree& t, Record rec, int32_t* out) {
    if (rec.empty()) return false;
    uint8_t pixel = rec[0];
    out[0] = pixel;
    int x = 1;
    const Tree::Node* nodes = t.nodes.data();
    const bool single = nodes[t.root].dn >= 0;
    int at = t.root;
    for (size_t i = 1; i < rec.size() && x < kSide; ++i) {
        for (int bit = 7; bit >= 0 && x < kSide; --bit) {
            if (!single) at = (rec[i] >> bit) & 1 ? nodes[at].left : nodes[at].right;
            if (nodes[at].dn < 0) continue;
            pixel = uint8_t(pixel - nodes[at].dn);
            out[x++] = pixel;
            at = t.root;
        }
    }
    return x == kSide;
}

std::vector<Record> variableRecords(const kor32::Bytes& b) {
    std::vector<Record> recs;
    size_t p = 0;
    while (p + 2 <= b.size()) {
        size_t n = kor32::le16(b.data() + p);
        p += 2;
        if (n > b.size() - p) break;  // a cut record ends the file
        recs.emplace_back(b.data() + p, n);
        p += n + (n & 1);
    }
    return recs;
}

bool readCompressed(const kor32::Bytes& b, int32_t* image) {
    std::vector<Record> recs = variableRecords(b);
    Label label;
    size_t r = 0;
    for (bool end = false; r < recs.size() && !end; ++r) end = addLabelText(label, recs[r]);
    long hist = number(label, "^ENCODING_HISTOGRAM"), first = number(label, "^IMAGE");
    if (!isGreyImage(label) || hist < 1 || first < 1 || size_t(first) > recs.size()) return false;

    // The histogram spans several records; gather them until its 511 counts are in.
    std::vector<uint8_t> counts;
    for (size_t i = size_t(hist) - 1; i < recs.size() && counts.size() < 4 * kDifferences; ++i)
        counts.insert(counts.end(), recs[i].begin(), recs[i].end());
    if (counts.size() < 4 * kDifferences) return false;
    Tree tree = buildTree(counts.data());
    if (tree.root < 0) return false;

    if (recs.size() - size_t(first - 1) < size_t(kSide)) return false;
    for (int y = 0; y < kSide; ++y)
        if (!decodeLine(tree, recs[size_t(first - 1 + y)], image + size_t(y) * kSide)) return false;
    return true;
}

// ---- Plain images ----------------------------------------------------------

bool readPlain(const kor32::Bytes& b, int32_t* image) {
    Label label;
    addLabelText(label, Record(b.data(), b.size()));
    long recordBytes = number(label, "RECORD_BYTES"), pointer = number(label, "^IMAGE");
    if (!isGreyImage(label) || pointer < 1) return false;
    auto ptr = label.find("^IMAGE");
    bool inBytes = ptr->second.find("<BYTES>") != std::string::npos;
    if (!inBytes && recordBytes < 1) return false;
    uint64_t start = inBytes ? uint64_t(pointer - 1) : uint64_t(pointer - 1) * uint64_t(recordBytes);
    long prefix = std::max(number(label, "LINE_PREFIX_BYTES"), 0L);
    long suffix = std::max(number(label, "LINE_SUFFIX_BYTES"), 0L);
    uint64_t stride = uint64_t(prefix) + kSide + uint64_t(suffix);
    if (start > b.size() || (b.size() - start) / stride < uint64_t(kSide)) return false;
    for (int y = 0; y < kSide; ++y) {
        const uint8_t* row = b.data() + start + uint64_t(y) * stride + uint64_t(prefix);
        std::copy(row, row + kSide, image + size_t(y) * kSide);
    }
    return true;
}

}  // namespace

KOR32_API int16_t Get_PDS(const char* Path, int32_t* Pixels) {
    if (!Pixels) return -1;
    auto bytes = kor32::readWholeFile(Path, 64u << 20);
    if (!bytes || bytes->size() < 2) return -1;
    std::vector<int32_t> image(kPixels);
    // A plain label begins with a letter; a record count's high byte is small.
    bool variable = (*bytes)[1] < 0x20;
    if (!(variable ? readCompressed(*bytes, image.data()) : readPlain(*bytes, image.data()))) return -1;
    std::memcpy(Pixels, image.data(), kPixels * sizeof(int32_t));
    return 0;
}
