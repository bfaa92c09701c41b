// The main window's image commands that act on the current document
// themselves: copy, binning, test images, offset removal, the View menu's
// centre, fit and shrinkwrap, the caption dialog and Save as FITS.
#pragma once

namespace KOR {

// A full copy of the current image, captioned with its original file name.
void CopyCurrentImage();
// A new document of the current image's 2 x 2 or 3 x 3 block means; an image
// whose sides do not divide says so and nothing is made.
void BinPixels2x2();
void BinPixels3x3();
// New 640 x 320 grey and 640 x 480 colour test patterns.
void GrayscaleTestImage();
void ColorTestImage();
// Lowers (or raises) every pixel of the current image so that its minimum is 0.
void RemoveOffset();
// The View menu; with no image open they do nothing.
void CenterImage();
void FitToScreen();
void ShrinkwrapImage();
// "Change Current Image Caption...": the modal caption dialog; OK renames the
// current image window and its entry in the image lists.
void ChangeCurrentImageCaption();

// Save as FITS from the File menu: stages the current document, asks for the
// file and opens the save window; once the window has written the file, a grey
// document takes the file's name.
void SaveAsFITSMenu();
// The toolbar's form: the same, leaving the document's caption and name alone.
void SaveAsFITSToolbar();

}  // namespace KOR
