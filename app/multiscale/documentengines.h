// The document's deconvolution and wavelet members run the engines of this
// folder through DocEngines; this puts them there.
#pragma once

namespace Multiscale {

// Installs Deconvolution::Run and the four wavelet filters the document's
// members call. Idempotent; the entries hold no state.
void InstallDocumentEngines();

}  // namespace Multiscale
