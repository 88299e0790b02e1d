// The media library's entry: `render` and the outputs of `simulate` that need Cairo or libsndfile.

#include "Media.h"
#include "RunOutputs.h"
#include "content/PictureFile.h"

namespace {

std::unique_ptr<ll::cli::StepOutputs> outputs(const ll::cli::Flags& flags, const std::filesystem::path& content,
                                              std::ostream& err) {
    std::optional<ll::cli::RunOutputs> made = ll::cli::RunOutputs::from(flags, content, err);
    if (!made) return nullptr;
    return std::make_unique<ll::cli::RunOutputs>(std::move(*made));
}

constexpr ll::cli::MediaCommands kCommands{&ll::cli::runRender, &outputs, &ll::pictureFault};

}  // namespace

extern "C" const ll::cli::MediaCommands* llMediaCommands() { return &kCommands; }
