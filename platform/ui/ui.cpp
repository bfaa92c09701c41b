/*
 * Keeps the installed Ui in g_ui and falls back to a static HeadlessUi while it is null, beside
 * the helpers every implementation shares: the run's printer, msgBox's unpacking of VB flags, the
 * default-answer table and the filter splitter.
 */
#include "ui.h"

#include <QPair>
#include <QPrinter>

namespace {

// Without a screen and without a script: default buttons, cancelled dialogs.
class HeadlessUi final : public Ui {
public:
    Answer message(const Message& m) override { return defaultAnswer(m.buttons, m.defaultButton); }
    InputResult input(const Input&) override { return {}; }
    OpenResult openFiles(const OpenRequest& r) override { return {{}, {}, r.filterIndex}; }
    SaveResult saveFile(const SaveRequest& r) override { return {{}, r.filterIndex}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool printSetup(QPrinter&) override { return false; }
    PrintResult print(QPrinter&, const PrintRequest&) override { return {}; }
    void beep() override {}
    void setBusy(bool on) override { busy_ = on; }
    bool isBusy() const override { return busy_; }

private:
    bool busy_ = false;
};

HeadlessUi g_headless;
Ui* g_ui = nullptr;

}  // namespace

Ui& Ui::get() { return g_ui ? *g_ui : g_headless; }
void Ui::install(Ui* ui) { g_ui = ui; }

QPrinter& Ui::printer() {
    // Never destroyed: the run's printer outlives every window that prints.
    static QPrinter* p = new QPrinter(QPrinter::HighResolution);
    return *p;
}

Ui::Answer Ui::msgBox(const QString& text, int buttonsAndIcon, const QString& title) {
    Message m;
    m.text = text;
    m.title = title;
    // Bits 0-2 hold the buttons, bits 4-6 the icon and bits 8-9 the default button: 4 + 32 + 256
    // gives YesNo, Question and default button 2.
    m.buttons = static_cast<Buttons>(buttonsAndIcon & 0x7);
    m.icon = static_cast<Icon>(buttonsAndIcon & 0x70);
    m.defaultButton = ((buttonsAndIcon & 0x300) >> 8) + 1;
    return message(m);
}

Ui::Answer defaultAnswer(Ui::Buttons buttons, int defaultButton) {
    // Rows follow Buttons and columns the default button; a set with fewer than three buttons
    // repeats its last answer, so OKCancel with default 3 answers Cancel.
    static const Ui::Answer table[6][3] = {
        {Ui::OK, Ui::OK, Ui::OK},
        {Ui::OK, Ui::Cancel, Ui::Cancel},
        {Ui::Abort, Ui::Retry, Ui::Ignore},
        {Ui::Yes, Ui::No, Ui::Cancel},
        {Ui::Yes, Ui::No, Ui::No},
        {Ui::Retry, Ui::Cancel, Ui::Cancel},
    };
    // Out-of-range values fall back to row or column 0: buttons 9 answers as OKOnly, and
    // defaultButton 4 answers as the first button.
    int b = (buttons >= 0 && buttons <= 5) ? buttons : 0;
    int d = (defaultButton >= 1 && defaultButton <= 3) ? defaultButton - 1 : 0;
    return table[b][d];
}

QList<QPair<QString, QString>> splitFilter(const QString& filter) {
    QList<QPair<QString, QString>> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A trailing description without a pattern is dropped: "A|*.a|B" gives one pair.
    for (int i = 0; i + 1 < parts.size(); i += 2) out.append({parts[i], parts[i + 1]});
    return out;
}
