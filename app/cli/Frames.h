#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "render/CairoRenderer.h"
#include "render/DrawList.h"

namespace ll {

class World;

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

private:
    CairoRenderer renderer_;
    FrameSize size_;
    DrawList list_;
};

// Writes numbered frames (frame-00000.png, frame-00001.png, ...) of a simulated run into a folder:
// the first frame, then the first frame at or after every further `every` seconds.
class FrameRecorder {
public:
    FrameRecorder(std::filesystem::path dir, double every, const std::filesystem::path& contentDir, FrameSize size);

    // Call after every World::step(); false with a message when a frame cannot be written.
    bool afterStep(const World& world, std::string& error);
    int written() const { return written_; }

private:
    std::filesystem::path dir_;
    double every_;
    FrameWriter writer_;
    double next_ = 0.0;
    int written_ = 0;
};

}  // namespace ll
