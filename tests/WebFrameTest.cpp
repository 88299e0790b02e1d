// The web app's frame on the bundled content: a frame where a few items moved rewrites only their
// commands' placement, and the page, which copies only the words the frame says it changed, always
// ends up with what a fresh encoding of the list draws.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DrawEncoder.h"
#include "WebApp.h"
#include "content/AudioIndex.h"
#include "content/SceneLoader.h"
#include "json/JsonText.h"
#include "registry/StandardRegistry.h"

namespace ll {
namespace {

// Every bundled scene's text handed over as the page does.
void configureBundled(WebApp& app, const std::filesystem::path& content) {
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(content, registry);
    std::string table = "{";
    for (const std::string& name : scenes.sceneNames()) {
        const std::string file = std::filesystem::relative(scenes.fileOf(name), content).generic_string();
        app.addSceneText(file, readTextFile(content / file).value_or(""));
        if (table.size() > 1) table += ',';
        appendJsonText(table, name);
        table += ':';
        appendJsonText(table, file);
    }
    ASSERT_TRUE(app.configure(table + "}", readTextFile(content / kAudioIndexFile).value_or("{}")));
}

// A tap at the centre of the first object with a component of the type that takes one.
bool tapFirst(WebApp& app, std::string_view type) {
    const std::string lines = app.describe(type);  // "path\tx\ty\ttappable" a line
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const auto x = line.find('\t'), y = line.find('\t', x + 1), t = line.find('\t', y + 1);
        if (line.substr(t + 1) != "1") continue;
        app.tap(0, std::stof(line.substr(x + 1)), std::stof(line.substr(y + 1)));
        return true;
    }
    return false;
}

TEST(WebFrame, ThePageCopyingOnlyTheChangedWordsKeepsWhatAFreshEncodingDraws) {
    std::vector<std::string> errors;
    std::vector<std::pair<int, std::string>> fetches;  // answered after the frame, as the page does
    WebApp app({[&](int request, const std::string& file) { fetches.emplace_back(request, file); },
                [&](const std::string& e) { errors.push_back(e); }},
               LL_CONTENT);
    configureBundled(app, LL_CONTENT);
    app.start("Main Menu");
    std::vector<std::uint32_t> page;  // what the page holds, updated as it does
    int frames = 0, partial = 0;
    // The menu's pulse, the alphabet, a letter's close-up and back out, the sing-along.
    const std::pair<int, const char*> taps[] = {
        {90, "ABClevel"}, {300, "AlphabetButton"}, {500, "ZoomOut5050Script"}, {620, "PlayButtonScript"}};
    std::size_t next = 0;
    bool tapped = false;
    DrawBuffer fresh;
    std::vector<PathOp> scratch;
    for (; frames < 1500; ++frames) {
        if (next < std::size(taps) && frames == taps[next].first) {
            ASSERT_TRUE(tapFirst(app, taps[next].second)) << taps[next].second << " takes no tap";
            ++next;
            tapped = true;
        }
        app.frame(frames == 0 ? 0.0 : 1.0 / 60.0);
        if (tapped) app.release(0);
        tapped = false;
        for (const auto& [request, file] : fetches)
            app.sceneArrived(request, readTextFile(std::filesystem::path(LL_CONTENT) / file));
        fetches.clear();
        if (app.drawingChanged()) {
            const auto [from, to] = app.drawingDirty();
            const std::vector<std::uint32_t>& words = app.drawing().words();
            ASSERT_LE(to, words.size());
            if (page.size() != words.size()) {
                ASSERT_EQ(from, 0u) << "a frame of another length is sent whole, frame " << frames;
                ASSERT_EQ(to, words.size());
                page = words;
            } else {
                std::copy(words.begin() + from, words.begin() + to, page.begin() + from);
                if (to - from < words.size()) ++partial;
            }
        }
        fresh.strings = app.drawing().strings;  // the texts by the app's numbers
        encodeDrawList(app.drawList(), fresh, scratch);
        ASSERT_EQ(page, fresh.words()) << "frame " << frames << " in " << app.sceneName();
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_GT(partial, 60) << "moves of a few items are sent as a few words";
}

}  // namespace
}  // namespace ll
