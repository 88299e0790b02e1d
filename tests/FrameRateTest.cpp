// The bundled lessons at every frame rate the simulator accepts: each item's close-up comes back to
// the overview and the whole sing-along runs to its end, at the lowest rate and at common ones.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "host/Button.h"
#include "lesson/ColorsModels.h"
#include "lesson/CueWindows.h"
#include "lesson/EnglishAlphaModels.h"
#include "lesson/NumberModels.h"
#include "lesson/ShapesModels.h"
#include "support/BundledWorld.h"
#include "support/LessonWorld.h"

namespace ll {
namespace {

using test::BundledWorld;

const std::string kCanvas = "Lesson/Level/Canvas";

// Controller is the lesson's own component on the Models object; its run flags and item list drive
// the whole check. The function returns void because ASSERT_* leaves with a bare return, which
// ends this scene and rate at the first failure.
template <class Controller>
void playEveryFlow(const char* scene, int fps) {
    BundledWorld b(WorldOptions{1.0 / fps});
    b.start(scene);
    ASSERT_TRUE(b.errors.empty()) << b.errors.front();
    Controller& c = *b.object("Lesson/Level/Canvas/Models").get<Controller>();
    Button& zoomOut = *b.object(kCanvas + "/ZoomOut").get<Button>();
    // Each close-up is opened and closed before the next one starts. An enabled zoom-out button is
    // the sign that the close-up can be left, and a lowered example flag that the overview is
    // back, so a tap never lands in the middle of the previous item.
    for (const Ref<Letterscript>& item : c.models()) {
        const std::string path = item->object().path();
        SCOPED_TRACE("the close-up of " + path);
        b.tap(path);
        ASSERT_TRUE(b.runUntil([&] { return zoomOut.enabled(); }, 30.0)) << "no zoom-out button";
        b.tap(kCanvas + "/ZoomOut");
        ASSERT_TRUE(b.runUntil([&] { return !c.runUpdateExampleFlag(); }, 5.0)) << "no way back";
    }
    // The time limit grows with the lesson: 5 s, plus each clip's length and 2 s of slack. Three
    // clips of 4 s would give 5 + 3 * 6 = 23 s.
    double budget = 5.0;
    for (const Ref<Letterscript>& item : c.models()) budget += item->SongAudio->clipLength() + 2.0;
    b.tap(kCanvas + "/Play");
    // The flag must be up right after the tap. Otherwise the wait below, which ends when the flag
    // is down, would be over at once without a song.
    ASSERT_TRUE(c.runUpdateSongFlag());
    ASSERT_TRUE(b.runUntil([&] { return !c.runUpdateSongFlag(); }, budget))
        << "the sing-along stopped at item " << c.songIterator();
    // The iterator stands one past the last index when every item has had its turn.
    EXPECT_EQ(c.songIterator(), static_cast<int>(c.models().size()));
}

class EveryFlowAtRate : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(EveryFlowAtRate, ReachesItsEnd) {
    const auto& [scene, fps] = GetParam();
    // A template argument has to be known at compile time, so the scene name picks the
    // instantiation here. A scene added to the list below needs its own branch, as a name that
    // matches none plays nothing.
    if (scene == "ABC Level") playEveryFlow<EnglishAlphaModels>(scene.c_str(), fps);
    if (scene == "123 level") playEveryFlow<NumberModels>(scene.c_str(), fps);
    if (scene == "Shapes level") playEveryFlow<ShapesModels>(scene.c_str(), fps);
    if (scene == "Colors level") playEveryFlow<ColorsModels>(scene.c_str(), fps);
}

INSTANTIATE_TEST_SUITE_P(Lessons, EveryFlowAtRate,
                         ::testing::Combine(::testing::Values(std::string("ABC Level"), std::string("123 level"),
                                                              std::string("Shapes level"), std::string("Colors level")),
                                            ::testing::Values(kLowestFrameRate, kLowestFrameRate + 1, 13, 15, 17, 24,
                                                              25, 30, 33, 47, 50, 59, 60, 61, 75, 97, 100, 120, 144,
                                                              240, 1000)),
                         [](const ::testing::TestParamInfo<EveryFlowAtRate::ParamType>& info) {
                             std::string scene = std::get<0>(info.param);
                             for (char& ch : scene)
                                 if (ch == ' ') ch = '_';
                             return scene + "_" + std::to_string(std::get<1>(info.param)) + "fps";
                         });

// An example sound's end cue has a window of a tenth of a second, the narrowest a flow waits for.
// At 10 frames a second the step is as wide as that window and the single-precision comparison
// missed it for 13 lengths from 0.15 to 6 s (0.3 and 2.2 s among them), leaving the close-up
// without its zoom-out button. At the rates from the lowest accepted one up, every length in
// hundredths of a second shows it.
TEST(EveryFlowAtRate, EveryExampleSoundLengthEndsTheNumbersCloseUp) {
    for (int fps : {kLowestFrameRate, kLowestFrameRate + 1}) {
        for (int hundredths = 15; hundredths <= 600; ++hundredths) {
            const double length = hundredths / 100.0;
            SCOPED_TRACE(std::to_string(fps) + " fps, a counting sound of " + std::to_string(length) + " s");
            test::LessonWorld t(WorldOptions{1.0 / fps});
            t.addScene("123 level", test::editedFixture("lessons/numbers.json", [&](test::JsonDoc& j) {
                           test::set(j, "/clips/dot1/length", test::JsonNode(length));
                       }));
            t.start("123 level");
            ASSERT_TRUE(t.errors.empty()) << t.errors.front();
            t.tap("SelectOne");
            Button& zoomOut = t.component<Button>("ZoomOut");
            int frames = 0;
            while (!zoomOut.enabled() && frames++ < 30 * fps) t.frames(1);
            ASSERT_TRUE(zoomOut.enabled()) << "no zoom-out button";
        }
    }
}

}  // namespace
}  // namespace ll
