/*
 * Each button closes the dialog through accept(); Toss and Quit first set their ImageSorter flag
 * and Keep sets neither, so the caller reads the flags once exec returns.
 */
#include "frmimagesorter.h"

#include "series/imagesorter.h"

frmImageSorter::frmImageSorter() {
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(cmdKeep, &QPushButton::clicked, this, &frmImageSorter::cmdKeep_Click);
    connect(cmdToss, &QPushButton::clicked, this, &frmImageSorter::cmdToss_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmImageSorter::cmdQuit_Click);
}

void frmImageSorter::cmdKeep_Click() { accept(); }

void frmImageSorter::cmdToss_Click() {
    ImageSorter::TossFlag = true;
    accept();
}

void frmImageSorter::cmdQuit_Click() {
    ImageSorter::QuitFlag = true;
    accept();
}
