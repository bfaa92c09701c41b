// ScriptedUi: the test implementation of Ui. It records every call (kind,
// title, text) and answers from a script; with the script empty a box gives
// its default button and a dialog is cancelled.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "ui.h"

class ScriptedUi final : public Ui {
public:
    struct Call {
        QString kind;       // "message", "input", "open", "save", "folder", "printsetup", "print", "beep"
        QString title;
        QString text;       // message text, input prompt, dialog filter
        Buttons buttons = OKOnly;
        Icon icon = NoIcon;
        QString initialFolder;
        QString initialName;
    };

    // Installs itself for its lifetime and puts the previous one back after.
    ScriptedUi() : previous_(&Ui::get()) { Ui::install(this); }
    ~ScriptedUi() override { Ui::install(previous_); }

    // Script: the answers to give, in order, one per call of that kind.
    std::deque<Answer> answers;
    std::deque<InputResult> inputs;
    std::deque<OpenResult> opens;
    std::deque<SaveResult> saves;
    std::deque<QString> folders;
    std::deque<bool> printSetups;         // true: OK
    std::deque<PrintResult> prints;

    std::vector<Call> calls;
    // Runs while each box is up, as the user would look around meanwhile.
    std::function<void(const Call&)> whileShown;

    Answer message(const Message& m) override {
        calls.push_back({"message", m.title, m.text, m.buttons, m.icon, {}, {}});
        if (whileShown) whileShown(calls.back());
        if (answers.empty()) return defaultAnswer(m.buttons, m.defaultButton);
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    InputResult input(const Input& in) override {
        calls.push_back({"input", in.title, in.prompt, OKOnly, NoIcon, {}, in.defaultText});
        return pop(inputs);
    }
    OpenResult openFiles(const OpenRequest& r) override {
        calls.push_back({"open", r.title, r.filter, OKOnly, NoIcon, r.initialFolder, r.initialName});
        OpenResult res = pop(opens);
        if (res.paths.isEmpty()) res.filterIndex = r.filterIndex;
        return res;
    }
    SaveResult saveFile(const SaveRequest& r) override {
        calls.push_back({"save", r.title, r.filter, OKOnly, NoIcon, r.initialFolder, r.initialName});
        SaveResult res = pop(saves);
        if (res.path.isEmpty()) res.filterIndex = r.filterIndex;
        return res;
    }
    QString chooseFolder(const QString& title, const QString& initialFolder) override {
        calls.push_back({"folder", title, {}, OKOnly, NoIcon, initialFolder, {}});
        return pop(folders);
    }
    bool printSetup(QPrinter&) override {
        calls.push_back({"printsetup", {}, {}, OKOnly, NoIcon, {}, {}});
        return pop(printSetups);
    }
    PrintResult print(QPrinter&, const PrintRequest&) override {
        calls.push_back({"print", {}, {}, OKOnly, NoIcon, {}, {}});
        return pop(prints);
    }
    void beep() override { calls.push_back({"beep", {}, {}, OKOnly, NoIcon, {}, {}}); }
    void setBusy(bool on) override { busy_ = on; }
    bool isBusy() const override { return busy_; }

    // The message calls only.
    std::vector<Call> messages() const {
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.kind == "message") out.push_back(c);
        return out;
    }

private:
    template <typename T>
    static T pop(std::deque<T>& q) {
        if (q.empty()) return T{};
        T v = q.front();
        q.pop_front();
        return v;
    }
    Ui* previous_;
    bool busy_ = false;
};
