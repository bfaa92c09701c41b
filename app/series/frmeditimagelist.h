// frmEditImageList, "Edit Image List": a modal editor that keeps some entries
// of a list of texts (in practice file paths) in a new order. The entries of
// KOR::EditFileList start under "Available Images"; "Add >>" and
// "<< Remove" move the entry last clicked to the end of the other list. OK
// with a non-empty "New Image List" replaces KOR::EditFileList by it (element
// 0 empty) and sets KOR::DialogOK; Cancel, the close box and Escape set
// DialogOK false and leave the list alone. The caption is KOR::DialogMessage.
#pragma once
#include <QDialog>
#include <QStringList>

#include "ui_frmeditimagelist.h"

class frmEditImageList : public QDialog, public Forms::Ui_frmEditImageList {
    Q_OBJECT
public:
    frmEditImageList();
    void Form_Load();

    // Loads the editor fresh and shows it modally; returns KOR::DialogOK.
    static bool ShowModal();
    // The callers' side (multi-blink, movie and slide-show windows): an
    // empty list shows "List is empty" and opens nothing; otherwise the
    // entries go out through KOR::EditFileList with Caption as the editor's
    // caption and come back as the editor left them (the new list after OK,
    // unchanged otherwise).
    static void EditList(QStringList& Entries, const QString& Caption);

public slots:
    void lstAvailable_Click();
    void lstSelected_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

private:
    // The entry last clicked in each list, its text and row.
    QString AvailableText, SelectedText;
    int AvailableIndex = -1, SelectedIndex = -1;
};
