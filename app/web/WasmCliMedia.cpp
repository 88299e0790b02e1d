// The simulator compiled to WebAssembly (run under node to compare its traces with the native
// build) has no Cairo and no libsndfile: drawing frames and mixing the sound report that this
// build cannot, and everything else of the simulator is the same code.

#include "AudioMix.h"
#include "CairoRenderer.h"
#include "content/PictureFile.h"

namespace ll {

namespace fs = std::filesystem;

namespace {
constexpr const char* kNoPictures = "this build draws no pictures (it has no Cairo)";
constexpr const char* kNoSound = "this build mixes no sound (it has no libsndfile)";
}  // namespace

struct CairoRenderer::Impl {
    std::vector<std::string> problems{kNoPictures};
};

CairoRenderer::CairoRenderer(fs::path, fs::path) : impl_(std::make_unique<Impl>()) {}
CairoRenderer::~CairoRenderer() = default;

RenderedImage CairoRenderer::render(const DrawList&, int, int) { return {}; }

bool CairoRenderer::writePng(const DrawList&, int, int, const fs::path&, std::string& error) {
    error = kNoPictures;
    return false;
}

const std::vector<std::string>& CairoRenderer::problems() const { return impl_->problems; }

// Without a decoder, a picture is judged by its header alone.
std::string pictureFault(const fs::path& file) { return pngHeaderFault(file); }

RenderedImage readPng(const fs::path&, std::string& error) {
    error = kNoPictures;
    return {};
}

AudioMix::AudioMix(fs::path contentDir, int sampleRate) : contentDir_(std::move(contentDir)), sampleRate_(sampleRate) {
    problems_.push_back(kNoSound);
}

void AudioMix::afterStep(const World&) {
    decoded_.clear();
    voices_.clear();
}

bool AudioMix::writeWav(const fs::path&, std::string& error) const {
    error = kNoSound;
    return false;
}

}  // namespace ll
