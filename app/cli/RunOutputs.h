#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "AudioMix.h"
#include "Commands.h"
#include "Frames.h"
#include "Media.h"

namespace ll {
class World;
struct InputEvent;
struct Settings;
}  // namespace ll

namespace ll::cli {

// What `simulate` makes besides the trace: PNG frames (--frames DIR, --frame-every SECONDS,
// --size WxH) and the mixed sound of the run (--audio FILE.wav).
class RunOutputs : public StepOutputs {
public:
    // Reads the options; nullopt after writing a usage error when one is bad.
    static std::optional<RunOutputs> from(const Flags& flags, const std::filesystem::path& content, std::ostream& err);

    // The parents' volumes as the mix's gains.
    void applySettings(const Settings& settings) override;

    // After every step; false after writing the fault when a frame cannot be written.
    bool afterStep(const World& world, std::ostream& err) override;
    // Before an input is queued (the frames show taps).
    void inputQueued(const World& world, const InputEvent& input) override {
        if (frames_) frames_->inputQueued(world, input);
    }
    // At the end of the run: writes the WAV; false after writing the fault.
    bool finish(std::ostream& err) override;

private:
    std::shared_ptr<FrameRecorder> frames_;
    std::shared_ptr<AudioMix> audio_;
    std::string audioFile_;
};

// Reads --size (default 1280x720); nullopt after writing a usage error.
std::optional<FrameSize> frameSizeFrom(const Flags& flags, std::ostream& err);

}  // namespace ll::cli
