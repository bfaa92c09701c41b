#include "imagecommands.h"

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/savefitsas.h"
#include "stringops.h"

namespace KOR {
namespace {

// Stages the current document and runs the save dialog; the document saved.
mdiDoc& stageAndSave() {
    mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
    doc.CopyDocToCCDImage();
    if (CCDImage.FITSObject.isEmpty()) CCDImage.FITSObject = CCDImage.FileRoot;
    FileIO::SaveFITSAs();
    return doc;
}

}  // namespace

void SaveAsFITSMenu() {
    mdiDoc& doc = stageAndSave();
    if (doc.ImageType != itImageFrame) return;
    // Runs whatever the dialog answered: after a Cancel the staged name is the
    // document's own, so the caption is rebuilt from it.
    const QString& name = CCDImage.FileName;
    doc.SetCaption(QStringLiteral("[") + QString::number(doc.Number) + QStringLiteral("] ") +
                   StringOps::FileTitleFromPath(name) + QStringLiteral(".") + StringOps::ExtensionFromPath(name));
    doc.FITSFile = true;
    doc.FileName = name;
}

void SaveAsFITSToolbar() { stageAndSave(); }

}  // namespace KOR
