#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "Commands.h"

namespace ll {
class World;
struct InputEvent;
struct Settings;
}  // namespace ll

namespace ll::cli {

// What `simulate` makes besides the trace, when asked: PNG frames and the mixed sound of the run.
class StepOutputs {
public:
    virtual ~StepOutputs() = default;
    // The parents' settings of the run (the volumes the mix applies).
    virtual void applySettings(const Settings& settings) = 0;
    // Before an input is queued for the next step (the frames show taps).
    virtual void inputQueued(const World& world, const InputEvent& input) = 0;
    // After every step; false after writing the fault when a frame cannot be written.
    virtual bool afterStep(const World& world, std::ostream& err) = 0;
    // At the end of the run; false after writing the fault.
    virtual bool finish(std::ostream& err) = 0;
};

// The commands and outputs that draw with Cairo or decode sound with libsndfile. They live in a
// library of their own (littlelessons-media.so beside the binary) that is loaded only when a
// command asks for pictures or sound, so the other commands start without those libraries.
struct MediaCommands {
    int (*render)(const Flags& flags, std::ostream& out, std::ostream& err);
    // The outputs the options ask for; null after writing a usage error.
    std::unique_ptr<StepOutputs> (*outputs)(const Flags& flags, const std::filesystem::path& content,
                                            std::ostream& err);
    // What is wrong with a picture file, decoded whole (see render/PictureFile.h); empty when sound.
    std::string (*pictureFault)(const std::filesystem::path& file);
};

// Whether the options of `simulate` ask for pictures or sound.
bool wantsMedia(const Flags& flags);

// The media commands, linked in or loaded; null with the reason when they cannot be had.
const MediaCommands* mediaCommands(std::string& why);

}  // namespace ll::cli

// Defined by the media library.
extern "C" const ll::cli::MediaCommands* llMediaCommands();
