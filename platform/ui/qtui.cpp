/*
 * Maps each Ui request onto a modal Qt dialog and maps its result back into VB terms. Every method
 * that shows a dialog first runs beforeDialog, then parents the dialog on the active window and
 * runs it with exec. Message boxes take their buttons from buttonSet, whose order matches the
 * 1-based default-button index, and answer from the clicked button or from defaultAnswer. File
 * dialogs share prepareFileDialog for the VB filter and its 1-based index, which filterPosition
 * reads back. setBusy keeps busy_ so that each change pushes or pops the override cursor exactly
 * once.
 */
#include "qtui.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>

#include "textfit.h"

namespace {

// Null when no window of the program is active, and the dialog then has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

QString titleOrDefault(const QString& title) {
    return title.isEmpty() ? Ui::applicationTitle() : title;
}

// The program writes its line breaks as CR LF; a label wants plain LF.
QString displayText(QString text) {
    // CR LF goes first so that only a lone CR is left for the second step; the other order would
    // turn each CR LF into two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::Icon qtIcon(Ui::Icon icon) {
    switch (icon) {
    case Ui::Critical: return QMessageBox::Critical;
    case Ui::Question: return QMessageBox::Question;
    case Ui::Exclamation: return QMessageBox::Warning;
    case Ui::Information: return QMessageBox::Information;
    // Any value outside the four icons shows no icon.
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    QMessageBox::StandardButton qt;
    Ui::Answer answer;
};

// The buttons of each VB button set, in the order the default-button index counts them.
QList<ButtonSpec> buttonSet(Ui::Buttons b) {
    switch (b) {
    case Ui::OKCancel: return {{QMessageBox::Ok, Ui::OK}, {QMessageBox::Cancel, Ui::Cancel}};
    case Ui::AbortRetryIgnore:
        return {{QMessageBox::Abort, Ui::Abort}, {QMessageBox::Retry, Ui::Retry}, {QMessageBox::Ignore, Ui::Ignore}};
    case Ui::YesNoCancel:
        return {{QMessageBox::Yes, Ui::Yes}, {QMessageBox::No, Ui::No}, {QMessageBox::Cancel, Ui::Cancel}};
    case Ui::YesNo: return {{QMessageBox::Yes, Ui::Yes}, {QMessageBox::No, Ui::No}};
    case Ui::RetryCancel: return {{QMessageBox::Retry, Ui::Retry}, {QMessageBox::Cancel, Ui::Cancel}};
    // OKOnly and any value outside the six sets give a lone OK.
    default: return {{QMessageBox::Ok, Ui::OK}};
    }
}

int filterPosition(const QStringList& filters, const QString& selected) {
    int i = filters.indexOf(selected);
    // Counts from 1, as the request does; a filter that is not in the list reports 1.
    return i < 0 ? 1 : i + 1;
}

void prepareFileDialog(QFileDialog& d, const QString& title, const QString& filter, int filterIndex,
                       const QString& folder, const QString& name) {
    d.setWindowTitle(title);
    const QStringList filters = qtNameFilters(filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        // The 1-based index is clamped to the list, so 0 picks the first filter and 9 with three
        // filters picks the third.
        d.selectNameFilter(filters.value(qBound(1, filterIndex, int(filters.size())) - 1));
    }
    if (!folder.isEmpty()) d.setDirectory(folder);
    if (!name.isEmpty()) d.selectFile(name);
}

}  // namespace

QStringList qtNameFilters(const QString& vbFilter) {
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList out;
    for (const auto& [desc, patterns] : splitFilter(vbFilter)) {
        QString name = desc;
        // Qt shows the patterns in parentheses itself, so a trailing parenthesised part is dropped
        // from the description: "Text Files (*.txt)" with "*.txt;*.doc" gives "Text Files (*.txt
        // *.doc)".
        name.remove(trailingPatterns);
        QString list = patterns;
        list.replace(QLatin1Char(';'), QLatin1Char(' '));
        // simplified collapses runs of blanks, so "*.a; *.b" becomes "*.a *.b" rather than keeping
        // two spaces.
        out << QStringLiteral("%1 (%2)").arg(name.trimmed(), list.simplified());
    }
    return out;
}

Ui::Answer QtUi::message(const Message& m) {
    beforeDialog();
    QMessageBox box(qtIcon(m.icon), titleOrDefault(m.title), displayText(m.text), QMessageBox::NoButton,
                    dialogParent());
    const QList<ButtonSpec> set = buttonSet(m.buttons);
    QList<QAbstractButton*> made;
    for (const auto& b : set) made << box.addButton(b.qt);
    // The default index is clamped to the set: defaultButton 3 on YesNo picks No, and 0 picks the
    // first button.
    const int d = qBound(1, m.defaultButton, int(set.size())) - 1;
    box.setDefaultButton(static_cast<QPushButton*>(made[d]));
    // Escape answers as VB's close box does: Cancel where there is one, OK for a lone OK.
    for (int i = 0; i < set.size(); ++i)
        if (set[i].answer == Ui::Cancel || (set.size() == 1)) box.setEscapeButton(made[i]);
    // A short text makes a box narrower than its title bar needs; the box
    // fixes its size from its layout when shown, so the room goes in there.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins m = grid->contentsMargins();
        // The grid's side margins are taken off so that the spacer and the margins together come
        // to the title bar width.
        const int room = TextFit::TitleBarWidth(&box) - m.left() - m.right();
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    box.exec();
    for (int i = 0; i < set.size(); ++i)
        if (box.clickedButton() == made[i]) return set[i].answer;
    // A box closed without any of its buttons being clicked answers as its default button would.
    return defaultAnswer(m.buttons, m.defaultButton);
}

Ui::InputResult QtUi::input(const Input& in) {
    beforeDialog();
    bool ok = false;
    QString text = QInputDialog::getText(dialogParent(), titleOrDefault(in.title), displayText(in.prompt),
                                         QLineEdit::Normal, in.defaultText, &ok);
    // A cancelled input gives ok false and an empty text, whatever was typed.
    return {ok, ok ? text : QString()};
}

Ui::OpenResult QtUi::openFiles(const OpenRequest& r) {
    beforeDialog();
    QFileDialog d(dialogParent());
    prepareFileDialog(d, r.title, r.filter, r.filterIndex, r.initialFolder, r.initialName);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Until the dialog is accepted, the result has no paths and the filter index as it was
    // requested.
    OpenResult res{{}, {}, r.filterIndex};
    if (d.exec() != QDialog::Accepted) return res;
    res.paths = d.selectedFiles();
    // The folder is taken from the first chosen file; with no file it is the directory the dialog
    // was showing.
    res.folder = res.paths.isEmpty() ? d.directory().absolutePath() : QFileInfo(res.paths.first()).absolutePath();
    res.filterIndex = filterPosition(d.nameFilters(), d.selectedNameFilter());
    return res;
}

Ui::SaveResult QtUi::saveFile(const SaveRequest& r) {
    beforeDialog();
    QFileDialog d(dialogParent());
    prepareFileDialog(d, r.title, r.filter, r.filterIndex, r.initialFolder, r.initialName);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The option is the inverse of overwritePrompt: when overwritePrompt is false, the dialog
    // accepts an existing file without asking.
    d.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    if (!r.defaultSuffix.isEmpty()) d.setDefaultSuffix(r.defaultSuffix);
    SaveResult res{{}, r.filterIndex};
    // An accepted dialog with no file still counts as cancelled, because path stays empty.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return res;
    res.path = d.selectedFiles().first();
    res.filterIndex = filterPosition(d.nameFilters(), d.selectedNameFilter());
    return res;
}

QString QtUi::chooseFolder(const QString& title, const QString& initialFolder) {
    beforeDialog();
    return QFileDialog::getExistingDirectory(dialogParent(), title, initialFolder);
}

bool QtUi::printSetup(QPrinter& printer) {
    beforeDialog();
    QPageSetupDialog d(&printer, dialogParent());
    return d.exec() == QDialog::Accepted;
}

Ui::PrintResult QtUi::print(QPrinter& printer, const PrintRequest& r) {
    beforeDialog();
    QPrintDialog d(&printer, dialogParent());
    d.setOption(QAbstractPrintDialog::PrintToFile, false);
    d.setOption(QAbstractPrintDialog::PrintSelection, false);
    // Min and max bound the range the user may enter; from and to preset it.
    d.setMinMax(r.minPage, r.maxPage);
    d.setFromTo(r.fromPage, r.toPage);
    // A cancelled dialog gives a default PrintResult: ok false, copies 0.
    if (d.exec() != QDialog::Accepted) return {};
    // copyCount is read from the printer after the accepted dialog has applied the user's choices
    // to it.
    return {true, printer.copyCount()};
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::setBusy(bool on) {
    // Repeating the current state does nothing, so each change gives one push or one pop of the
    // override cursor and two ons never need two restores.
    if (on == busy_) return;
    busy_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
