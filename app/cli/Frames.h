#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CairoRenderer.h"
#include "render/DrawList.h"
#include "render/TapFeedback.h"

namespace ll {

class World;
struct InputEvent;

// A target size in pixels, "WxH" on the command line.
struct FrameSize {
    int width = 1280;
    int height = 720;
};
std::optional<FrameSize> parseFrameSize(std::string_view text, std::string& error);

// Draws what a world shows now into a PNG (the stage letterboxed into the size).
class FrameWriter {
public:
    FrameWriter(const std::filesystem::path& contentDir, FrameSize size);

    bool write(const World& world, const std::filesystem::path& file, std::string& error);
    const CairoRenderer& renderer() const { return renderer_; }
    // An input about to be queued: a tap shows its answer (TapFeedback) on the frames after it, at
    // its point, or at the middle of the tapped object's picture.
    void inputQueued(const World& world, const InputEvent& input);

private:
    CairoRenderer renderer_;
    FrameSize size_;
    DrawList list_;
    TapFeedback feedback_;
};

// Writes numbered frames (frame-00000.png, frame-00001.png, ...) of a simulated run into a folder:
// the first frame, then the first frame at or after every further `every` seconds.
class FrameRecorder {
public:
    FrameRecorder(std::filesystem::path dir, double every, const std::filesystem::path& contentDir, FrameSize size);

    // Call after every World::step(); false with a message when a frame cannot be written.
    bool afterStep(const World& world, std::string& error);
    void inputQueued(const World& world, const InputEvent& input) { writer_.inputQueued(world, input); }
    int written() const { return written_; }
    // What the frames could not draw as asked (a picture that would not load), once each.
    const std::vector<std::string>& problems() const { return writer_.renderer().problems(); }

private:
    std::filesystem::path dir_;
    double every_;
    FrameWriter writer_;
    double next_ = 0.0;
    int written_ = 0;
};

}  // namespace ll
