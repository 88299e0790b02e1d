// audio-index [--check] [CONTENT_DIR]
// Writes CONTENT_DIR/audio/index.json from the audio files themselves (frames, sample rate and
// channels, read with libsndfile), so a build that cannot read audio files (the web app) uses the
// same clip lengths. With --check it writes nothing and exits 1 when the index is out of date.

#include <fstream>
#include <iostream>
#include <string>

#include "content/AudioIndex.h"
#include "content/ContentFile.h"
#include "content/SceneLoader.h"
#include "host/Diagnostics.h"

int main(int argc, char** argv) {
    bool check = false;
    std::filesystem::path content = LL_DEFAULT_CONTENT;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "usage: audio-index [--check] [CONTENT_DIR]\n";
            return 2;
        } else {
            content = arg;
        }
    }
    ll::AudioIndex index;
    int faults = 0;
    for (const std::string& rel : ll::listAudioFiles(content)) {
        std::string why;
        if (!ll::isInsideContentFolder(content, content / rel)) {
            // As the web bundler does: a link may lead elsewhere in the folder, not out of it.
            std::cerr << ll::oneLine(rel) << ": a link that leads outside the content folder\n";
            ++faults;
            continue;
        }
        const std::optional<ll::AudioIndexEntry> entry = ll::readAudioIndexEntry(content / rel, why);
        if (!entry) {
            std::cerr << ll::oneLine(rel) << ": cannot read audio: " << why << "\n";
            ++faults;
            continue;
        }
        index.emplace(rel, *entry);
    }
    if (faults) return 1;
    const std::string text = ll::audioIndexText(index);
    const std::filesystem::path out = content / ll::kAudioIndexFile;
    if (check) {
        if (ll::readTextFile(out).value_or("") == text) return 0;
        std::cerr << out.string() << ": out of date with the audio files; run audio-index to write it again\n";
        return 1;
    }
    std::ofstream file(out, std::ios::binary);
    file << text;
    if (!file) {
        std::cerr << out.string() << ": cannot be written\n";
        return 1;
    }
    std::cout << "wrote " << index.size() << " files to " << out.string() << "\n";
    return 0;
}
