// File > Open Image... on a picture file cut short: no image opens and the
// user is told as for any file the reader cannot read; the whole file opens
// with its pixels.
#include <QImageReader>

#include <vector>

#include "cutpictures.h"
#include "menuoracle.h"

namespace {

class CutShortOpen : public MenuOracle {
protected:
    // File > Open Image... of `name`; the messages it showed, one title|text a line.
    std::string openMessages(const QString& name) {
        ui.calls.clear();
        DocManagement::CloseAllDocs();
        ui.opens.push_back({{dir.filePath(name)}, dir.path(), 1});
        main.item("mnuOpenImage")->trigger();
        QStringList out;
        for (const auto& m : ui.messages()) out << m.title + "|" + m.text;
        return out.join('\n').toStdString();
    }
    // The planes of the document File > Open made of `name`: grey or
    // luminance, hue, saturation.
    std::vector<float> openedPlanes(const QString& name) {
        EXPECT_EQ(openMessages(name), "");
        if (DocManagement::FirstOpenDoc() == 0) return {};
        mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        VBArray<float> lum, hue, sat;
        d.CopyFromFPDImage(lum);
        d.CopyFromHueImage(hue);
        d.CopyFromSatImage(sat);
        std::vector<float> all{float(d.ImageType), float(d.ImageWidth), float(d.ImageHeight)};
        for (const auto* p : {&lum, &hue, &sat}) all.insert(all.end(), p->data(), p->data() + p->size());
        return all;
    }
};

}  // namespace

TEST_F(CutShortOpen, TheWholeFileOpensAndHalfOfItIsRefusedAsAnUnreadableFile) {
    using namespace cutpictures;
    const QImage colour = colourPattern(200, 150), grey = greyPattern(200, 150);
    const QByteArray bmpGrey = encoded(grey, "bmp");
    ASSERT_EQ(bmpGrey[28], 8);  // 8-bit paletted
    struct Row {
        const char* name;
        QByteArray whole;
        int32_t type;
    };
    const std::vector<Row> rows = {
        {"colour.bmp", encoded(colour, "bmp"), itColor},
        {"grey.bmp", bmpGrey, itImageFrame},
        {"colour.jpg", encoded(colour, "jpeg"), itColor},
        {"progressive.jpg", encoded(colour, "jpeg", -1, true), itColor},
        {"mono.xbm", encoded(monoPattern(200, 150), "xbm"), itImageFrame},
        {"colour.png", encoded(colour, "png"), itColor},
        {"colour.tif", encoded(colour, "tiff"), itColor},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // What the user is told for a file of this name that holds no picture.
        ASSERT_TRUE(write(dir.filePath(row.name), "not a picture"));
        const std::string unreadable = openMessages(row.name);
        EXPECT_EQ(unreadable.substr(0, unreadable.find('\n')), "KOR for Windows|An error occurred while reading image file");

        // The whole file: the planes of a PNG of the pixels Qt reads from it.
        ASSERT_TRUE(write(dir.filePath(row.name), row.whole));
        QImageReader reader(dir.filePath(row.name));
        reader.setDecideFormatFromContent(true);
        const QImage pixels = reader.read();
        ASSERT_TRUE(pixels.convertToFormat(row.type == itColor ? QImage::Format_RGB32 : QImage::Format_Grayscale8)
                        .save(dir.filePath("reference.png")));
        const std::vector<float> reference = openedPlanes("reference.png");
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(reference[0], float(row.type));
        EXPECT_TRUE(openedPlanes(row.name) == reference);

        ASSERT_TRUE(write(dir.filePath(row.name), row.whole.left(row.whole.size() / 2)));
        EXPECT_EQ(openMessages(row.name), unreadable);
        EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    }
}
