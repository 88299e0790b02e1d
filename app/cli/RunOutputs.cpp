/*
 * Creates and feeds what a simulated run makes besides its trace, each product held by a pointer
 * that stays null when its flag was not given. `from` checks the options and builds the recorder
 * and the mix, every step is then passed to whichever of them exist, and `finish` reports their
 * problems. The sound is written only in `finish`, so the caller must get that far to have a WAV.
 */
#include "RunOutputs.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "host/Trace.h"
#include "host/World.h"
#include "settings/Settings.h"

namespace ll::cli {

std::optional<FrameSize> frameSizeFrom(const Flags& flags, std::ostream& err) {
    auto v = flags.get("--size");
    if (!v) return FrameSize{};
    std::string error;
    auto size = parseFrameSize(*v, error);
    // The fault is already written when nullopt is returned, so callers only have to stop.
    if (!size) usageError(flags, "--size: " + error, err);
    return size;
}

std::optional<RunOutputs> RunOutputs::from(const Flags& flags, const std::filesystem::path& content,
                                           std::ostream& err) {
    RunOutputs outputs;
    // Read even without --frames, so a malformed size is refused for its own fault before the
    // missing folder is looked at.
    const auto size = frameSizeFrom(flags, err);
    if (!size) return std::nullopt;
    auto dir = flags.get("--frames");
    auto every = flags.get("--frame-every");
    if (dir && dir->empty()) {
        usageError(flags, "--frames needs a folder", err);
        return std::nullopt;
    }
    if (every && !dir) {
        usageError(flags, "--frame-every needs --frames", err);
        return std::nullopt;
    }
    if (flags.has("--size") && !dir) {
        usageError(flags, "--size needs --frames", err);
        return std::nullopt;
    }
    if (dir) {
        // One frame for each simulated second unless --frame-every says otherwise.
        double seconds = 1.0;
        if (every) {
            const std::optional<double> value = Trace::parseNumber(*every);
            if (value) seconds = *value;
            if (!value || seconds <= 0.0 || seconds > 3600.0) {
                usageError(flags, "--frame-every: '" + *every + "' is not a number of seconds above 0, at most 3600",
                           err);
                return std::nullopt;
            }
        }
        outputs.frames_ = std::make_shared<FrameRecorder>(*dir, seconds, content, *size);
    }
    if (auto audio = flags.get("--audio")) {
        if (audio->empty()) {
            usageError(flags, "--audio needs a file name", err);
            return std::nullopt;
        }
        outputs.audio_ = std::make_shared<AudioMix>(content);
        outputs.audioFile_ = *audio;
    }
    return outputs;
}

void RunOutputs::applySettings(const Settings& settings) {
    if (audio_) audio_->setGains(mixerGain(settings, true), mixerGain(settings, false));
}

bool RunOutputs::afterStep(const World& world, std::ostream& err) {
    // The sound goes first, so a frame that cannot be written does not cost the mix this step.
    if (audio_) audio_->afterStep(world);
    if (frames_) {
        std::string error;
        if (!frames_->afterStep(world, error)) {
            err << error << '\n';
            // Dropping the recorder means the fault is told once: later steps return true again,
            // so the caller must remember the false. The sound goes on.
            frames_.reset();
            return false;
        }
    }
    return true;
}

bool RunOutputs::finish(std::ostream& err) {
    // The frames are written all the same, with a plain box where such a picture would be.
    if (frames_)
        for (const std::string& p : frames_->problems()) err << "littlelessons simulate: --frames: " << p << '\n';
    // Problems with frames are only reported; from here on, a WAV that cannot be written is the
    // one thing that gives false.
    if (!audio_) return true;
    for (const std::string& p : audio_->problems()) err << "littlelessons simulate: --audio: " << p << '\n';
    std::string error;
    if (!audio_->writeWav(audioFile_, error)) {
        err << error << '\n';
        return false;
    }
    return true;
}

}  // namespace ll::cli
