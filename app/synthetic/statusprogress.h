// StatusProgress: a generator's Progress shown in the status window, Cancel
// hidden (generators cannot be cancelled), the hourglass on, events run once
// when it starts; the window goes when the StatusProgress does.
#pragma once
#include <optional>

#include "base/statussession.h"
#include "synthetic/syntheticimages.h"
#include "ui/ui.h"

class StatusProgress : public SyntheticImages::Progress {
public:
    void start(const QString& caption, float maximum) override {
        session_.emplace(caption, maximum, KOR::StatusSession::Button::Hidden);
    }
    void set(float value) override {
        if (session_) session_->setProgress(value);
    }

private:
    BusyCursor hourglass_;
    std::optional<KOR::StatusSession> session_;
};
