// EntryBox: the entry rule of the magnitude measurement tool's text boxes.
// A typed character (Backspace included, Enter excepted) marks the box
// uncommitted (pale yellow); Enter runs the box's own check, which either
// accepts a reformatted text (the box goes back to the window background) or
// refuses with a replacement text (the colour stays); leaving an uncommitted
// box shows its advisory under "Korvane Advisory" and takes the focus back.
// Text set by the program, the Delete key and pasting leave the colour alone.
#pragma once
#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

#include "mmt/propertyentry.h"

class QLineEdit;

class EntryBox : public QObject {
    Q_OBJECT
public:
    using Result = MMTEntry::Result;
    // The box's own Enter action: the typed text in, the verdict out. It may
    // raise; the box then keeps its text and colour.
    using Check = std::function<Result(const QString& text)>;

    static const QColor& UncommittedColor();

    // Attaches the rule to box (the box owns it).
    EntryBox(QLineEdit* box, QString advisory, Check check);

    // Run after an accepted Enter, once the box shows its new text.
    std::function<void()> Committed;

    bool Uncommitted() const { return uncommitted_; }
    const QString& Advisory() const { return advisory_; }

    // The three events of the rule, also callable directly.
    void KeyPress(int keyAscii);
    void Enter();
    void LostFocus();

    // The rule attached to box, or nullptr.
    static EntryBox* Of(const QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUncommitted(bool on);

    QLineEdit* box_;
    QString advisory_;
    Check check_;
    bool uncommitted_ = false;
};
