#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/DrawList.h"

namespace ll {

// A rendered frame: straight (not premultiplied) RGBA, row by row from the top left.
struct RenderedImage {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Rgba at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Reads a PNG file into straight RGBA; an empty image with a message when it cannot.
RenderedImage readPng(const std::filesystem::path& file, std::string& error);

// Draws draw lists with Cairo, natively: the stage letterboxed into a target of any pixel size,
// text in the app's font (read from its file with FreeType, so no installed font is needed),
// pictures read from the content folder once and kept.
class CairoRenderer {
public:
    // `fontFile` defaults to the app's font inside the content folder.
    explicit CairoRenderer(std::filesystem::path contentDir, std::filesystem::path fontFile = {});
    ~CairoRenderer();
    CairoRenderer(const CairoRenderer&) = delete;
    CairoRenderer& operator=(const CairoRenderer&) = delete;

    RenderedImage render(const DrawList& list, int width, int height);
    // Renders and writes a PNG; false with a message when the file cannot be written.
    bool writePng(const DrawList& list, int width, int height, const std::filesystem::path& file, std::string& error);

    // What could not be drawn as asked (a font or picture that would not load), once each; such
    // text or pictures are left out, or drawn as a plain placeholder.
    const std::vector<std::string>& problems() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ll
