// The bundled content's files agree with each other and with the tools that made them: every sound
// a scene plays is a real, audible file whose length (as the loader reads it) is the one in the
// audio manifest content/audio/index.tsv, to the millisecond (a build without an audio decoder takes
// lengths from the manifest); and every sound and picture in the folder is used by some scene.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/AudioSource.h"
#include "render/Visual.h"
#include "support/BundledWorld.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = LL_CONTENT;

struct ManifestRow {
    std::string kind;
    double seconds = 0.0;
    int line = 0;
};

// content/audio/index.tsv by file (relative to content/audio/).
std::map<std::string, ManifestRow> readManifest() {
    std::map<std::string, ManifestRow> rows;
    std::ifstream in(kContent / "audio" / "index.tsv");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("file\tkind\tlesson\titem\tseconds\t", 0), 0u) << "index.tsv: the header is " << line;
    for (int n = 2; std::getline(in, line); ++n) {
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, '\t');) cells.push_back(cell);
        if (cells.size() < 5) {
            ADD_FAILURE() << "index.tsv:" << n << ": fewer than five cells";
            continue;
        }
        rows[cells[0]] = {cells[1], std::stod(cells[4]), n};
    }
    return rows;
}

// What the scenes use: sound files with the lengths the loader read, and picture files.
struct Uses {
    std::map<std::string, float> sounds;  // content-relative path -> length
    std::set<std::string> pictures;
};

Uses readUses() {
    Uses uses;
    test::BundledWorld b;
    for (const char* name : test::kBundledScenes) {
        SceneLoad load = b.scenes.loadNow(name);
        if (!load.blueprint) {
            ADD_FAILURE() << name << " does not load";
            continue;
        }
        Diagnostics faults(load.blueprint->file);
        for (const auto& root : b.world.build(*load.blueprint, faults))
            forEachInTree(*root, [&](Object& o) {
                if (const AudioSource* s = o.get<AudioSource>(); s && s->clip() && !s->clip()->file.empty())
                    uses.sounds[s->clip()->file] = s->clipLength();
                if (const Picture* p = o.get<Picture>()) uses.pictures.insert(p->picture());
            });
    }
    return uses;
}

// Read once for all the tests here: loading every scene reads every sound file's length.
const Uses& scenesUses() {
    static const Uses uses = readUses();
    return uses;
}

std::set<std::string> filesUnder(const fs::path& dir, const std::string& extension) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(kContent / dir))
        if (e.is_regular_file() && e.path().extension() == extension)
            files.insert(e.path().lexically_relative(kContent).generic_string());
    return files;
}

// The loudest sample of a file, read until it passes `enough` (a file that is silent reads to its end).
float peakUpTo(const fs::path& file, float enough) {
    SF_INFO info{};
    SNDFILE* snd = sf_open(file.string().c_str(), SFM_READ, &info);
    if (!snd) return -1.0f;
    std::vector<float> block(4096 * static_cast<std::size_t>(std::max(info.channels, 1)));
    float peak = 0.0f;
    for (sf_count_t n; peak < enough && (n = sf_readf_float(snd, block.data(), 4096)) > 0;)
        for (sf_count_t i = 0; i < n * info.channels; ++i)
            peak = std::max(peak, std::fabs(block[static_cast<std::size_t>(i)]));
    sf_close(snd);
    return peak;
}

TEST(BundledAssets, EverySoundOfTheScenesIsInTheManifestWithItsLengthToTheMillisecond) {
    const std::map<std::string, ManifestRow> manifest = readManifest();
    const Uses& uses = scenesUses();
    ASSERT_FALSE(uses.sounds.empty());
    for (const auto& [file, length] : uses.sounds) {
        SCOPED_TRACE(file);
        ASSERT_EQ(file.rfind("audio/", 0), 0u) << "sounds live under audio/";
        auto row = manifest.find(file.substr(6));
        ASSERT_NE(row, manifest.end()) << "not in content/audio/index.tsv";
        EXPECT_NEAR(length, row->second.seconds, 0.001) << "index.tsv:" << row->second.line;
    }
}

TEST(BundledAssets, EverySoundFileIsListedUsedAndAudible) {
    const std::map<std::string, ManifestRow> manifest = readManifest();
    const Uses& uses = scenesUses();
    std::set<std::string> listed;
    for (const auto& [file, row] : manifest) listed.insert("audio/" + file);
    EXPECT_EQ(filesUnder("audio", ".ogg"), listed) << "the files under content/audio are those of its index";
    for (const std::string& file : listed) {
        EXPECT_TRUE(uses.sounds.count(file)) << file << " is in the content but no scene plays it";
        // Voices and songs stand at -18 LUFS and the music at -24: each rises well above -20 dBFS.
        EXPECT_GE(peakUpTo(kContent / file, 0.1f), 0.1f) << file << " is silent or nearly so";
    }
}

TEST(BundledAssets, EveryPictureFileIsUsedByAScene) {
    const Uses& uses = scenesUses();
    for (const std::string& file : filesUnder("pictures", ".png"))
        EXPECT_TRUE(uses.pictures.count(file)) << file << " is in the content but no scene shows it";
    for (const std::string& file : uses.pictures) EXPECT_TRUE(fs::is_regular_file(kContent / file)) << file;
}

}  // namespace
}  // namespace ll
