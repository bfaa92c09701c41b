// "Paste New Image from Clipboard": the clipboard's picture as a new image.
#pragma once

namespace KOR {

// A 24-bit picture becomes a colour document, a one-byte picture a grey one,
// captioned "[n] Copied from Clipboard". Without a picture, or on a failure,
// it says so and leaves no document and no kit image behind.
void PasteFromClipboard();

}  // namespace KOR
