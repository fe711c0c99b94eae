#pragma once
// Flows on a minute of rising tone (media.h), opened through the open chooser.

#include "cut_flow.h"
#include "media.h"

class ToneFlow : public CutFlow {
protected:
    void SetUp() override;
    // Opens the tone through the open chooser and waits until it is loaded.
    void open_tone();

    const fs::path tone = folder() / "rising tone.mp3";
    double duration = 0;
};
