// Transfer between a document and the staging record the file loaders fill.
#include "mdidoc.h"
#include "procerror.h"

// The staging record comes with the file input and output subsystem.
void mdiDoc::LoadDocData() { KOR::NotAvailable("LoadDocData"); }
void mdiDoc::LoadDSLRHeaderLines() { KOR::NotAvailable("LoadDSLRHeaderLines"); }
void mdiDoc::CopyDocToCCDImage() { KOR::NotAvailable("CopyDocToCCDImage"); }
