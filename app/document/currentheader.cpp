/*
 * Runs fileio's BuildFITSHeader on the document in the current slot.
 */
#include "document/currentheader.h"

#include "document/docmanagement.h"
#include "document/mdidoc.h"

namespace FileIO {

void BuildFITSHeader() { BuildFITSHeader(DocManagement::Docs(DocManagement::CurrentDoc)); }

}  // namespace FileIO
