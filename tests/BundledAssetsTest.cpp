// The bundled content's files agree with each other and with the tools that made them: every sound
// a scene plays is a real, audible file whose length (as the loader reads it) is the one in the
// audio manifest content/audio/index.tsv, to the millisecond (a build without an audio decoder takes
// lengths from the manifest); every sound and picture in the folder is used by some scene; and the
// word written under a letter's example picture is the one its example clip says.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cctype>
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
    std::string text;  // the spoken words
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
        rows[cells[0]] = {cells[1], std::stod(cells[4]), n, cells.size() > 5 ? cells[5] : ""};
    }
    return rows;
}

// What the scenes use: sound files with the lengths the loader read, and picture files.
struct Uses {
    std::map<std::string, float> sounds;  // content-relative path -> length
    std::set<std::string> pictures;
    // The words written under the letters' example pictures, each with the sound file of its example.
    std::vector<std::pair<std::string, std::string>> examplesWords;
};

// The sound file of an item's example, for a word drawn below the item's Example.
std::string exampleSoundOf(const Object& word) {
    const Object* example = word.parent();
    const Object* item = example ? example->parent() : nullptr;
    if (!item) return "";
    for (const auto& child : item->children())
        if (child->name() == "ExampleSound")
            if (const AudioSource* s = child->get<AudioSource>(); s && s->clip()) return s->clip()->file;
    return "";
}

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
                if (const Text* t = o.get<Text>();
                    t && o.name() == "Word" && o.parent() && o.parent()->name() == "Example")
                    uses.examplesWords.emplace_back(t->text(), exampleSoundOf(o));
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

// The spoken words lower case, with one space between words and no punctuation ("ice cream",
// "yo-yo" keep theirs).
std::string plainWords(const std::string& spoken) {
    std::string out;
    for (char c : spoken) {
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '-')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return " " + out + " ";
}

TEST(BundledAssets, EachLettersWrittenWordIsTheOneItsExampleSaysInLowerCase) {
    const std::map<std::string, ManifestRow> manifest = readManifest();
    const Uses& uses = scenesUses();
    EXPECT_EQ(uses.examplesWords.size(), 26u) << "a word under each letter's example picture";
    for (const auto& [word, sound] : uses.examplesWords) {
        SCOPED_TRACE(word + " of " + sound);
        ASSERT_EQ(sound.rfind("audio/", 0), 0u) << "the word's item has an example sound";
        auto row = manifest.find(sound.substr(6));
        ASSERT_NE(row, manifest.end());
        EXPECT_FALSE(word.empty());
        EXPECT_TRUE(std::none_of(word.begin(), word.end(), [](unsigned char c) { return std::isupper(c); }));
        EXPECT_NE(plainWords(row->second.text).find(" " + word + " "), std::string::npos)
            << "the clip says \"" << row->second.text << "\"";
    }
}

}  // namespace
}  // namespace ll
