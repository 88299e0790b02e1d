// The web platform layer, driven natively: the live clock, the scenes fetched by the page, the
// sound state the page plays, and the audio index that stands in for reading audio files.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include <cstring>

#include "AudioMirror.h"
#include "DrawEncoder.h"
#include "WebApp.h"
#include "WebScenes.h"
#include "content/AudioIndex.h"
#include "content/SceneLoader.h"
#include "host/AudioSource.h"
#include "registry/StandardRegistry.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, with 16-bit PCM WAV files written by hand.
class TempContent {
public:
    // The folder is named after the running test, so tests that run side by side do not share
    // files. It is removed first because a run that was cut short may have left one behind. This
    // needs a current test, so an object of this class cannot be made outside one.
    TempContent() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("llweb-") + info->test_suite_name() + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "audio");
    }
    ~TempContent() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

    // Writes a 44-byte header and then silence; lengths are given in frames, one sample for each
    // channel. For 11025 mono frames the data is 11025 * 1 * 2 = 22050 bytes. Numbers go out in
    // the machine's own byte order, which is the order WAV wants on a little-endian machine.
    void wav(const std::string& rel, int frames, int rate, int channels) const {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream f(dir_ / rel, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
        f.write("RIFF", 4);
        // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
        // the data chunk's head make 36, and the samples follow.
        u32(36 + data);
        f.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(static_cast<std::uint16_t>(channels));
        u32(static_cast<std::uint32_t>(rate));
        u32(static_cast<std::uint32_t>(rate * channels * 2));
        // The bytes of one frame over all channels; the rate times this is the byte rate written
        // just before, and the two must agree.
        u16(static_cast<std::uint16_t>(channels * 2));
        u16(16);
        f.write("data", 4);
        u32(data);
        // Zero is the resting level of signed 16-bit samples, so zero bytes are silence.
        const std::string silence(data, '\0');
        f.write(silence.data(), static_cast<std::streamsize>(silence.size()));
    }

private:
    fs::path dir_;
};

// --- Scenes fetched by the page --------------------------------------------------------------

constexpr const char* kMenu = R"({"scene": "Main Menu", "objects": [
  {"name": "Go", "transform": {"x": 300, "y": 200},
   "components": [{"type": "ABClevel"}, {"type": "Shape", "shape": "circle", "size": 100},
     {"type": "Button", "onTap": {"target": "Go", "component": "ABClevel", "operation": "Play"}}]}]})";
// The source is enabled in the scene itself, so it plays as soon as the scene is there. The clip
// names a file but no length, so the length has to come from elsewhere.
constexpr const char* kLesson = R"({"scene": "ABC Level", "clips": {"beep": {"file": "audio/beep.wav"}},
  "objects": [{"name": "Beep", "components": [{"type": "AudioSource", "clip": "beep", "enabled": true}]}]})";

// Plays the page's part: it notes each request's number and file and answers nothing. A test
// answers when it chooses, by passing the noted number back, so the time in between can be checked
// too.
struct Fetches {
    std::vector<std::pair<int, std::string>> asked;
    // The returned function holds a pointer to this object, so the object must stay in place and
    // outlive whatever it is given to.
    WebScenes::Fetch fetch() {
        return [this](int request, const std::string& file) { asked.emplace_back(request, file); };
    }
};

TEST(WebScenes, ABackgroundLoadWaitsForThePageAndALoadAtOnceNeedsAFetchedText) {
    TempContent content;
    const ComponentRegistry registry = makeStandardRegistry();
    Fetches fetches;
    WebScenes scenes(registry, content.dir(), fetches.fetch());
    scenes.setSceneFiles({{"Main Menu", "scenes/menu.json"}});

    // The name is known but its text has not come, so loading at once fails with an error that
    // starts with the file. It does not wait, and it asks the page for nothing: the request
    // counted below is the first.
    SceneLoad early = scenes.loadNow("Main Menu");
    ASSERT_EQ(early.errors.size(), 1u);
    EXPECT_EQ(early.errors[0], "scenes/menu.json: (file): not fetched yet");

    // An empty optional tells "not called back yet" apart from a callback that brought errors.
    std::optional<SceneLoad> done;
    scenes.loadInBackground("Main Menu", [&](SceneLoad l) { done = std::move(l); });
    ASSERT_EQ(fetches.asked.size(), 1u);
    EXPECT_EQ(fetches.asked[0].second, "scenes/menu.json");
    EXPECT_FALSE(done) << "nothing is ready before the page answers";

    // The text is a good one, so if the request number were not checked this call would complete
    // the load.
    scenes.arrived(fetches.asked[0].first + 100, std::string(kMenu));  // no such request: ignored
    EXPECT_FALSE(done);
    scenes.arrived(fetches.asked[0].first, std::string(kMenu));
    ASSERT_TRUE(done);
    // The message is evaluated only when the check fails, so front() is not reached on the empty
    // error list of a good load.
    ASSERT_TRUE(done->blueprint) << done->errors.front();
    EXPECT_EQ(done->blueprint->name, "Main Menu");
    EXPECT_TRUE(scenes.loadNow("Main Menu").blueprint) << "the fetched text serves later loads at once";
    EXPECT_EQ(scenes.fetchesUnderWay(), 0u);
}

TEST(WebScenes, FailedFetchesAndUnknownScenesAreReportedByFileAndName) {
    TempContent content;
    const ComponentRegistry registry = makeStandardRegistry();
    Fetches fetches;
    WebScenes scenes(registry, content.dir(), fetches.fetch());
    scenes.setSceneFiles({{"Main Menu", "scenes/menu.json"}});

    std::vector<std::string> errors;
    // Both loads add to one list, so the final comparison also fixes the order in which they
    // report.
    auto collect = [&](SceneLoad l) { errors.insert(errors.end(), l.errors.begin(), l.errors.end()); };
    scenes.loadInBackground("Main Menu", collect);
    // No text means the fetch failed; the third argument is the page's reason and ends up at the
    // end of the error.
    scenes.arrived(fetches.asked.at(0).first, std::nullopt, "offline");
    // Nothing arrives after this call, yet its error is in the list below: an unknown name is
    // answered during the call itself, without the page.
    scenes.loadInBackground("Shapes level", collect);
    EXPECT_EQ(fetches.asked.size(), 1u) << "an unknown scene is never fetched";
    EXPECT_EQ(errors, (std::vector<std::string>{"scenes/menu.json: (file): cannot be fetched: offline",
                                                "scenes: Shapes level: no scene of that name in this build"}));
}

// --- The web app over the core ---------------------------------------------------------------

class WebAppTest : public ::testing::Test {
protected:
    // The app gets two functions that use fetches and errors, and the folder of content. Members
    // are built in the order they are declared, so app stands last and finds the others ready; it
    // is also the first to be destroyed.
    WebAppTest() : app({fetches.fetch(), [this](const std::string& e) { errors.push_back(e); }}, content.dir()) {
        // The file is shorter than the index says, to show whose length counts.
        content.wav("audio/beep.wav", 11025, 44100, 1);
        // 22050 frames at 44100 a second are 0.5 s, while the file written above holds 11025
        // frames, or 0.25 s.
        AudioIndex index{{"audio/beep.wav", {22050, 44100, 1}}};
        EXPECT_TRUE(app.configure(R"({"Main Menu": "scenes/menu.json", "ABC Level": "scenes/abc.json"})",
                                  audioIndexText(index)));
        // The menu's text is handed over in advance, so starting on it needs no fetch. The
        // lesson's text is left out on purpose, and tests can watch the app ask for it.
        app.addSceneText("scenes/menu.json", kMenu);
        app.recordTrace();
    }
    TempContent content;
    Fetches fetches;
    std::vector<std::string> errors;
    WebApp app;
};

TEST_F(WebAppTest, ATapAtAPointLoadsALessonInTheBackgroundWhenThePageHasFetchedIt) {
    app.start("Main Menu");
    // frame takes the seconds that passed and returns the number of steps it ran. The first call
    // runs one step even though no time has passed.
    EXPECT_EQ(app.frame(0.0), 1) << "the first frame builds the first scene at once";
    EXPECT_EQ(app.sceneName(), "Main Menu");
    EXPECT_GT(app.drawing().size(), 0u);
    EXPECT_EQ(app.describe("ABClevel"), "Go\t300\t200\t1\n") << "drawn at its place, and a tap there reaches it";
    EXPECT_EQ(app.describe("Numbers"), "");

    app.tap(0, 300, 200);
    // The tap waits for a step to be handled, and this frame is long enough for exactly one.
    EXPECT_EQ(app.frame(1.0 / 60.0), 1);
    ASSERT_EQ(fetches.asked.size(), 1u);
    EXPECT_EQ(fetches.asked[0].second, "scenes/abc.json");
    // Half a second of further steps changes nothing, since it is the text that is awaited and not
    // time.
    app.frame(0.5);
    EXPECT_EQ(app.sceneName(), "Main Menu") << "the lesson waits for its text";

    app.sceneArrived(fetches.asked[0].first, std::string(kLesson));
    // A single step after the text's arrival both switches the scene and starts its sound, as the
    // checks below expect.
    app.frame(1.0 / 60.0);
    EXPECT_EQ(app.sceneName(), "ABC Level");
    ASSERT_EQ(app.playingVoices().size(), 1u);
    EXPECT_EQ(app.clips(), std::vector<std::string>{"audio/beep.wav"});
    const AudioVoice& v = app.playingVoices()[0];
    EXPECT_EQ(*v.file, "audio/beep.wav");
    EXPECT_TRUE(v.playing);
    EXPECT_EQ(v.length, 0.5f) << "the length comes from the index";
    EXPECT_EQ(v.starts, 1u);
    // The stream after the check runs only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string trace = app.takeTrace();
    EXPECT_NE(trace.find(R"("ev":"tap","obj":"Go","ok":true)"), std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("ev":"scene","name":"ABC Level")"), std::string::npos) << trace;
    EXPECT_EQ(app.takeTrace(), "") << "taking the trace empties it";
}

// A frame that draws what the last one drew is told apart, so the page hands nothing over; any
// change shows in the frame it happens, and the words then are those of a fresh encoding.
TEST_F(WebAppTest, AFrameAtRestIsToldFromOneThatDrawsSomethingNew) {
    app.start("Main Menu");
    app.frame(0.0);
    EXPECT_TRUE(app.drawingChanged()) << "the first frame";
    // This is a copy and not a reference, because the app's drawing is compared with it after many
    // later frames.
    const std::vector<std::uint32_t> rest = app.drawing().words();
    app.frame(1.0 / 60.0);
    EXPECT_FALSE(app.drawingChanged()) << "nothing moves";
    EXPECT_EQ(app.drawing().words(), rest);
    // A millisecond is less than the sixtieth a step needs, so no step runs and the last drawing
    // still stands.
    EXPECT_EQ(app.frame(0.001), 0);
    EXPECT_FALSE(app.drawingChanged()) << "no step, nothing new";

    app.tap(0, 600, 600);  // on the backdrop: a ripple, and nothing else
    app.frame(1.0 / 60.0);
    EXPECT_TRUE(app.drawingChanged()) << "the ripple appears";
    // A buffer that has seen no earlier frame is the reference: the app's own buffer, used from
    // frame to frame, must hold the same words.
    DrawBuffer fresh;
    std::vector<PathOp> scratch;
    encodeDrawList(app.drawList(), fresh, scratch);
    EXPECT_EQ(app.drawing().words(), fresh.words());
    // One flag gathers the five frames, so a single frame reported as unchanged fails the test,
    // with one message instead of five.
    bool grew = true;
    for (int i = 0; i < 5; ++i) {
        app.frame(1.0 / 60.0);
        grew = grew && app.drawingChanged();
    }
    EXPECT_TRUE(grew) << "the ripple grows in every frame";
    // Sixty frames are a second, longer than the ripple lasts. The frame in which it vanishes is
    // itself a change, so one more frame is needed before the drawing can count as unchanged.
    for (int i = 0; i < 60; ++i) app.frame(1.0 / 60.0);  // the ripple is over
    app.frame(1.0 / 60.0);
    EXPECT_FALSE(app.drawingChanged());
    EXPECT_EQ(app.drawing().words(), rest) << "back to the frame at rest";
}

TEST_F(WebAppTest, TapsOutsideEveryButtonDoNothingAndTheBackKeyReachesTheCore) {
    app.start("Main Menu");
    app.frame(0.0);
    // The menu's single button is at 300, 200, far from this point.
    app.tap(0, 1000, 700);
    app.back();
    app.frame(1.0 / 60.0);
    EXPECT_TRUE(fetches.asked.empty());
    const std::string trace = app.takeTrace();
    // A tap that meets no button leaves no tap line at all, not even one with ok false.
    EXPECT_EQ(trace.find(R"("ev":"tap")"), std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("ev":"back")"), std::string::npos) << trace;
}

// A second menu for the same scene name, with the parents' button in place of the lesson's. A test
// puts it in by giving it under the file name the fixture has already used, before the app starts.
constexpr const char* kGateMenu = R"({"scene": "Main Menu", "objects": [
  {"name": "Parents", "transform": {"x": 1000, "y": 100}, "components": [{"type": "ParentGate"}, {"type": "Button"},
    {"type": "Shape", "shape": "circle", "size": 96}]}]})";

// Runs real time through the app in frames of a sixtieth; whether the parents' page was asked for.
bool runFor(WebApp& app, double seconds) {
    bool asked = false;
    // Adding sixtieths gathers rounding errors, and the sum could end a hair below the target and
    // cause one frame too many. The small margin prevents that: 2.5 s is 150 frames.
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) {
        app.frame(1.0 / 60.0);
        // The request is taken first and the flag tested second. The other way round, || would
        // skip the call once asked is true, and a second request would stay behind for the next
        // run to find.
        asked = app.takeParentsPageRequest() || asked;
    }
    return asked;
}

TEST_F(WebAppTest, AFingerHeldOnTheParentsButtonUntilItLiftsOpensTheirPageAfterThreeSeconds) {
    app.addSceneText("scenes/menu.json", kGateMenu);
    app.start("Main Menu");
    app.frame(0.0);
    app.tap(1, 1000, 100);
    EXPECT_FALSE(runFor(app, 2.5));
    app.release(1);
    // The two runs add up to 4.5 s, so a hold that went on counting after the lift would have
    // opened the page here.
    EXPECT_FALSE(runFor(app, 2.0)) << "lifted early: nothing";
    app.tap(1, 1000, 100);
    // The new press counts from zero. 3.1 s passes the three-second mark by six frames, so the
    // check does not hang on the exact frame.
    EXPECT_TRUE(runFor(app, 3.1));
    // The finger is still down, and another full three seconds of holding must not ask again.
    EXPECT_FALSE(runFor(app, 3.0)) << "once a press";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The menu's lesson button and the parents' button, with room for a finger to rest between them.
constexpr const char* kFingersMenu = R"({"scene": "Main Menu", "objects": [
  {"name": "Go", "transform": {"x": 300, "y": 200},
   "components": [{"type": "ABClevel"}, {"type": "Shape", "shape": "circle", "size": 100},
     {"type": "Button", "onTap": {"target": "Go", "component": "ABClevel", "operation": "Play"}}]},
  {"name": "Parents", "transform": {"x": 1000, "y": 100}, "components": [{"type": "ParentGate"}, {"type": "Button"},
    {"type": "Shape", "shape": "circle", "size": 96}]}]})";

// A fixture that starts on the menu with both buttons. The base constructor runs first and gives
// its own menu text, which this one replaces before the start.
class WebFingers : public WebAppTest {
protected:
    WebFingers() {
        app.addSceneText("scenes/menu.json", kFingersMenu);
        app.start("Main Menu");
        app.frame(0.0);
        // Throws away the lines written by the start, so that what a test reads later comes from
        // its own fingers.
        app.takeTrace();
    }
    // Returns the part of each tap line from the obj key on, which leaves out time and frame and
    // lets tests compare plain texts. It empties the trace, so a second call sees only the taps
    // made since the first.
    std::vector<std::string> taps() {
        std::vector<std::string> found;
        std::istringstream in(app.takeTrace());
        for (std::string line; std::getline(in, line);)
            if (line.find(R"("ev":"tap")") != std::string::npos) found.push_back(line.substr(line.find(R"("obj")")));
        return found;
    }
};

TEST_F(WebFingers, AFingerRestingOnTheStageBlocksNoTapAndItsLiftLetsNoPressGo) {
    app.tap(7, 640, 600);  // a thumb on the backdrop, staying there
    runFor(app, 0.5);
    app.tap(8, 300, 200);
    runFor(app, 0.1);
    app.release(8);
    // The list has one entry: the resting thumb pressed no button and left no line, and it did not
    // keep the second finger from pressing one.
    EXPECT_EQ(taps(), std::vector<std::string>{R"("obj":"Go","ok":true})"}) << "the second finger's tap is answered";
    ASSERT_EQ(fetches.asked.size(), 1u);

    app.tap(9, 1000, 100);  // the parents' button held while the thumb rests, then lifts
    EXPECT_FALSE(runFor(app, 1.0));
    app.release(7);
    // Finger 7 is already up, so a move that arrives late must not be taken for the finger that
    // holds the button.
    app.move(7, 640, 360);
    // 1.0 s before the thumb's lift and 2.1 s after it make 3.1 s. The page opens within this run
    // only if neither the lift nor the move ended the hold or started it anew.
    EXPECT_TRUE(runFor(app, 2.1)) << "the thumb's lift and moves are its own";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(WebFingers, TwoFingersLandingBeforeOneStepPressOnlyTheFirst) {
    // No frame runs between these two touches, so one step finds both of them waiting.
    app.tap(1, 300, 200);
    app.tap(2, 1000, 100);
    EXPECT_FALSE(runFor(app, 3.5)) << "the second finger pressed nothing, however long it stays";
    EXPECT_EQ(taps(), std::vector<std::string>{R"("obj":"Go","ok":true})"});
    // The finger has to lift before it can press again. Finger 1 stays down throughout, and a hold
    // by the second finger works all the same.
    app.release(2);
    app.tap(2, 1000, 100);  // down again, in a step of its own
    EXPECT_TRUE(runFor(app, 3.1));
}

// One place for the holding finger to slide to, and whether the parents' page still opens within
// the 2.5 s that follow the slide.
struct SlideCase {
    const char* name;
    float x, y;  // where the holding finger goes after a second
    bool opens;
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

// WebFingers already derives from the test class, so the parameter comes in through the interface
// alone; TestWithParam would bring a second test base.
class WebGateSlide : public WebFingers, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(WebGateSlide, AHoldEndsWhenItsFingerLeavesTheButton) {
    const SlideCase c = GetParam();
    app.tap(3, 1000, 100);
    EXPECT_FALSE(runFor(app, 1.0));
    app.move(3, c.x, c.y);
    // A hold that survives the slide reaches 3.5 s in this run and opens; one that ended cannot.
    EXPECT_EQ(runFor(app, 2.5), c.opens);
    app.move(3, 1000, 100);  // back on it: a press that lifted does not come back, one that opened opens once
    // 3.5 s would be enough for a fresh hold, so this shows that moving back onto the button does
    // not start one. For the finger that stayed on it, it shows that the page is not asked for
    // twice.
    EXPECT_FALSE(runFor(app, 3.5));
}

// The first point is about 36 units from the button's middle (30 across, 20 up) and counts as
// still on it. The others are empty stage, another button and a point beyond the edge, and each
// ends the hold in the same way.
INSTANTIATE_TEST_SUITE_P(Fingers, WebGateSlide,
                         ::testing::Values(SlideCase{"StaysOnTheButton", 1030, 80, true},
                                           SlideCase{"ToTheMiddleOfTheStage", 640, 360, false},
                                           SlideCase{"OntoAnotherButton", 300, 200, false},
                                           SlideCase{"OffTheWindow", 1400, -200, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebAppTest, SettingsGoInAsStoredAndComeOutWholeWithTheirKind) {
    // A record of version 1 counts as usable even though records are written with version 2.
    EXPECT_EQ(app.setSettings("{\"version\": 1, \"voiceVolume\": 0.5, \"stayInApp\": true}"), RecordKind::Usable);
    EXPECT_EQ(app.settings().voiceVolume, 0.5);
    EXPECT_TRUE(app.settings().stayInApp);
    // The text that the app gives out to be stored must read back to the very settings it holds.
    EXPECT_EQ(parseSettings(app.settingsText()), app.settings());
    EXPECT_EQ(app.settingsProblem(), "");
    const std::string kept = app.settingsText();

    // Another tab's record is read without being taken.
    RecordKind kind;
    // The fields that are understood are kept and the missing ones filled in, and the result is
    // written as version 2. A missing stayInApp becomes false here, unlike in the first record
    // checked at the end of this test.
    EXPECT_EQ(WebApp::normalSettings("{\"version\": 3, \"music\": false}", kind),
              "{\"version\":2,\"music\":false,\"musicVolume\":1,\"voiceVolume\":1,\"stayInApp\":false,"
              "\"breakMinutes\":0,\"reducedMotion\":false,\"current\":0,"
              "\"children\":[{\"name\":\"\",\"animal\":\"cat\",\"played\":{}}]}\n");
    EXPECT_EQ(kind, RecordKind::Newer);
    // The call above normalises a text and reports its kind without touching the app's own
    // settings.
    EXPECT_EQ(app.settingsText(), kept);

    EXPECT_EQ(app.setSettings("not a record"), RecordKind::Unusable);
    EXPECT_NE(app.settingsProblem(), "");
    // The settings taken earlier are gone after a bad record: the app holds its first record and
    // not the last good one.
    EXPECT_EQ(app.settingsText(), writeSettings(WebApp::firstRecord())) << "what cannot be used starts afresh";
    EXPECT_EQ(app.setSettings(""), RecordKind::None);
    EXPECT_TRUE(app.settings().stayInApp) << "the web app's first record stays in the app";
    EXPECT_TRUE(parseSettings(app.settingsText()).stayInApp);
}

// --- The drawing the page reads ---------------------------------------------------------------

// Reads the command stream back the way draw.js does, so a change of layout on one side shows.
TEST(DrawEncoder, WritesTheStageThenEachItemAsThePageReadsIt) {
    DrawList list;
    DrawItem shape;
    // Moved by 100, 50 and scaled by 2 without a turn, this becomes the six matrix numbers 2, 0,
    // 0, 2, 100, 50 checked below.
    shape.world = Affine::local(100, 50, 0, 2, 2);
    shape.opacity = 0.5f;
    shape.look.kind = DrawKind::Ellipse;
    shape.look.width = shape.look.height = 40;
    // Colours are packed with red in the highest byte and alpha in the lowest: this one is read
    // back as 0xff0000ff, and the outline's 0, 0, 255, 128 as 0x0000ff80.
    shape.look.fill = {255, 0, 0, 255};
    shape.look.outline = {0, 0, 255, 128};
    shape.look.outlineWidth = 3;
    DrawItem text;
    text.look.kind = DrawKind::Text;
    text.look.fontSize = 48;
    text.text = "Aa";
    DrawItem picture;
    picture.look.kind = DrawKind::Picture;
    picture.look.width = 120;
    picture.look.height = 80;
    picture.picture = "pictures/things/apple.png";
    list.items = {shape, text, picture};

    DrawBuffer out;
    std::vector<PathOp> scratch;
    encodeDrawList(list, out, scratch);
    const auto& w = out.words();
    // The readers u and f share this position and move it on by one word each time, so the reads
    // below must stay in the order of the stream.
    std::size_t i = 0;
    auto u = [&] { return w.at(i++); };
    auto f = [&] {
        float v;
        const std::uint32_t word = w.at(i++);
        // A float travels as its bits in a 32-bit word; copying the bytes turns it back without
        // breaking the aliasing rules.
        std::memcpy(&v, &word, sizeof v);
        return v;
    };
    // The opcodes are asserted and not merely expected, because after a wrong one every later read
    // would be out of place.
    ASSERT_EQ(u(), DrawBuffer::Stage);
    EXPECT_EQ(u(), 0xfff7e8ffu);
    EXPECT_EQ(u(), 0x3a344affu);

    ASSERT_EQ(u(), DrawBuffer::Path);
    // Elements in braces are evaluated from left to right, so the six reads take the words in
    // order. Arguments of an ordinary call would give no such promise.
    EXPECT_EQ((std::vector<float>{f(), f(), f(), f(), f(), f()}), (std::vector<float>{2, 0, 0, 2, 100, 50}));
    EXPECT_EQ(f(), 0.5f);
    EXPECT_EQ(u(), 0xff0000ffu);
    EXPECT_EQ(u(), 0x0000ff80u);
    EXPECT_EQ(f(), 3.0f);
    std::vector<PathOp> outline;
    shapePath(shape.look, outline);
    // The number of path operations comes before them, so a reader knows where the path ends.
    ASSERT_EQ(u(), outline.size());
    for (const PathOp& op : outline) {
        ASSERT_EQ(u(), op.kind);
        // Steps over the coordinates: a curve has three points, so six numbers; a close has none;
        // the other kinds have one point, so two.
        i += op.kind == PathOp::Curve ? 6 : op.kind == PathOp::Close ? 0 : 2;
    }

    ASSERT_EQ(u(), DrawBuffer::Text);
    i += 7;  // matrix, opacity
    i += 3;  // fill, outline, outline width
    // Texts are not in the stream itself. The word is a number that the buffer's string table
    // turns back into the text, and file names go the same way.
    EXPECT_EQ(*out.strings.text(u()), "Aa");
    EXPECT_EQ(f(), 48.0f);

    ASSERT_EQ(u(), DrawBuffer::Picture);
    // A picture has no fill or outline, so its file follows the seven words of matrix and opacity
    // directly.
    i += 7;
    EXPECT_EQ(*out.strings.text(u()), "pictures/things/apple.png");
    EXPECT_EQ(f(), 120.0f);
    EXPECT_EQ(f(), 80.0f);
    // The position must end exactly at the end, or an item has written words that the page would
    // read as the next command.
    EXPECT_EQ(i, w.size());
}

// A trail goes to the page as the outline of its line (which the page fills as it fills any
// shape), so that both backends draw it from the one geometry.
TEST(DrawEncoder, WritesATrailAsTheOutlineOfItsLine) {
    // Two segments of 100 and 60 make 160 in all, and three quarters of that is 120, a point
    // within the second segment.
    const std::vector<LinePoint> line{{0, 0}, {100, 0}, {100, 60}};
    DrawItem trail;
    trail.look.kind = DrawKind::Trail;
    trail.look.width = trail.look.height = 20;
    trail.look.sweep = 0.75f;
    trail.line = line;
    DrawList list;
    list.items = {trail};
    DrawBuffer out;
    std::vector<PathOp> scratch;
    encodeDrawList(list, out, scratch);
    std::vector<PathOp> outline;
    shapePath(trail.look, outline, line);
    // Two capsules, the second cut short; nothing without the line.
    EXPECT_EQ(std::count_if(outline.begin(), outline.end(), [](const PathOp& op) { return op.kind == PathOp::Move; }),
              2);
    // The line is a separate argument, and a trail's look without it gives an empty path.
    std::vector<PathOp> none;
    shapePath(trail.look, none);
    EXPECT_TRUE(none.empty());
    const auto& w = out.words();
    // The stage takes words 0 to 2, so the first item's opcode is word 3.
    ASSERT_EQ(w.at(3), DrawBuffer::Path);
    // After the opcode come seven words of matrix and opacity and three of fill, outline and
    // outline width, which puts the operation count at word 14 and the first operation at word 15.
    ASSERT_EQ(w.at(3 + 1 + 7 + 3), outline.size());
    std::size_t i = 3 + 1 + 7 + 3 + 1;
    for (const PathOp& op : outline) {
        ASSERT_EQ(w.at(i++), op.kind);
        // The coordinates each kind must carry: three points for a curve, nothing for a close, one
        // point otherwise. They are compared exactly, since the stream holds the same floats bit
        // for bit.
        const std::vector<float> want = op.kind == PathOp::Curve
                                            ? std::vector<float>{op.x1, op.y1, op.x2, op.y2, op.x3, op.y3}
                                        : op.kind == PathOp::Close ? std::vector<float>{}
                                                                   : std::vector<float>{op.x1, op.y1};
        for (float v : want) {
            float got;
            const std::uint32_t word = w.at(i++);
            std::memcpy(&got, &word, sizeof got);
            EXPECT_EQ(got, v);
        }
    }
    EXPECT_EQ(i, w.size());
}

// The tap feedback's items (from kScreenLayer up) follow one Screen command, which lifts the stage's
// clip so that a ripple shows in the letterbox bars; a frame without them has none.
TEST(DrawEncoder, PutsOneScreenCommandBeforeTheItemsOverTheWholeScreen) {
    auto picture = [](int layer) {
        DrawItem d;
        d.look.kind = DrawKind::Picture;
        d.look.layer = layer;
        d.picture = "pictures/things/apple.png";
        return d;
    };
    constexpr std::size_t kPicture = 11;  // opcode, matrix, opacity, file, width, height
    // Each row gives the items' layers and the word at which the Screen command must stand. Zero
    // can mean "none" because word 0 belongs to the stage. In the second row one picture comes
    // first, so the place is 3 + 11 = 14. The first row spells out its types, from which those of
    // the other rows are deduced.
    for (const auto& [layers, screenAt] : {std::pair{std::vector<int>{0, 5}, std::size_t{0}},
                                           {{0, kScreenLayer, kScreenLayer + 1}, 3 + 1 * kPicture},
                                           {{kScreenLayer}, std::size_t{3}}}) {
        DrawList list;
        for (int layer : layers) list.items.push_back(picture(layer));
        DrawBuffer out;
        std::vector<PathOp> scratch;
        encodeDrawList(list, out, scratch);
        const auto& w = out.words();
        const std::size_t screens = screenAt ? 1 : 0;
        // For the three rows this gives 3 + 22 = 25, 3 + 33 + 1 = 37 and 3 + 11 + 1 = 15 words, so
        // a second Screen command would already show here.
        ASSERT_EQ(w.size(), 3 + layers.size() * kPicture + screens);
        for (std::size_t i = 3; i < w.size();) {
            // The place decides and not the word found there, so a Screen command anywhere else is
            // taken for an item and fails the check below.
            if (screenAt && i == screenAt) {
                EXPECT_EQ(w[i++], DrawBuffer::Screen);
                continue;
            }
            EXPECT_EQ(w[i], DrawBuffer::Picture) << "word " << i;
            i += kPicture;
        }
    }
}

// --- The sound state the page plays ----------------------------------------------------------

// Two scenes: S with a looping source, one that waits to be enabled, one on a second object of the
// same clip and a silent one; T with a clip of its own.
class AudioMirrorTest : public ::testing::Test {
protected:
    // The scenes are built from the registry, the folder and the fetch function, so those members
    // are declared before them, and the world, which takes the scenes, comes after.
    AudioMirrorTest() : registry(makeStandardRegistry()), scenes(registry, content.dir(), fetches.fetch()) {
        // 4410 frames at 44100 a second are 0.1 s, short enough for a clip to end within a few
        // frames.
        for (const char* file : {"audio/a.wav", "audio/b.wav", "audio/c.wav"}) content.wav(file, 4410, 44100, 2);
        scenes.setSceneFiles({{"S", "s.json"}, {"T", "t.json"}});
        // Lengths are given to the loader from an index with the same numbers as the files, the
        // way the web app gets them.
        scenes.setAudioCache(audioCacheFromIndex(
            {{"audio/a.wav", {4410, 44100, 2}}, {"audio/b.wav", {4410, 44100, 2}}, {"audio/c.wav", {4410, 44100, 2}}}));
        scenes.addText("s.json", R"({"scene": "S",
          "clips": {"a": {"file": "audio/a.wav"}, "b": {"file": "audio/b.wav"}, "quiet": {"length": 2}},
          "objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "a", "enabled": true, "loop": true}]},
                      {"name": "B", "components": [{"type": "AudioSource", "clip": "b"}]},
                      {"name": "B2", "components": [{"type": "AudioSource", "clip": "b"}]},
                      {"name": "Q", "components": [{"type": "AudioSource", "clip": "quiet", "enabled": true}]}]})");
        // This scene shares no clip file with S, so going from one to the other has to change the
        // list of files.
        scenes.addText("t.json", R"({"scene": "T", "clips": {"c": {"file": "audio/c.wav"}},
          "objects": [{"name": "C", "components": [{"type": "AudioSource", "clip": "c", "enabled": true}]}]})");
    }
    // One presented frame: a step, then the mirror.
    void frame() {
        // The mirror reads the world as the step has left it. Updating first would show each start
        // and stop one frame late.
        world.step();
        mirror.update(world);
    }
    // The name must belong to an object with a source in the present scene, as nothing is checked
    // here. Loading a scene makes new sources, so look one up again after a load.
    AudioSource& source(const char* name) { return *world.findObject(name)->get<AudioSource>(); }
    // The files come in the mirror's own order, so the comparisons check order as well as content.
    std::vector<std::string> playingFiles() const {
        std::vector<std::string> files;
        for (const AudioVoice& v : mirror.playing()) files.push_back(*v.file);
        return files;
    }

    TempContent content;
    ComponentRegistry registry;
    Fetches fetches;
    WebScenes scenes;
    World world{scenes};
    AudioMirror mirror;
};

TEST_F(AudioMirrorTest, GivesEachSourceAStableIdAndCountsRestartsWithinAFrame) {
    world.loadSceneNow("S");
    frame();
    ASSERT_EQ(mirror.playing().size(), 1u) << "a silent clip has nothing to play, a disabled source is not playing";
    const std::uint32_t id = mirror.playing()[0].id;
    EXPECT_TRUE(mirror.playing()[0].loop);

    // Both calls fall between two frames, so the mirror sees a playing source before and after.
    // The start count, going from 1 to 2, is what tells the page to play from the beginning.
    source("A").setEnabled(false);
    source("A").setEnabled(true);
    frame();
    ASSERT_EQ(mirror.playing().size(), 1u);
    EXPECT_EQ(mirror.playing()[0].id, id);
    EXPECT_EQ(mirror.playing()[0].starts, 2u) << "stopped and started again in one frame";

    world.loadSceneNow("S");  // the same scene again: new sources
    frame();
    ASSERT_EQ(mirror.playing().size(), 1u);
    EXPECT_NE(mirror.playing()[0].id, id) << "a new source never takes a destroyed one's id";
}

// The page hears of a source only while it plays: each start, stop, volume and end must show in
// the very frame it happens, also when the set of sources stays the same from frame to frame.
TEST_F(AudioMirrorTest, ASourceIsReportedInEveryFrameItPlaysAndInNoOther) {
    world.loadSceneNow("S");
    frame();
    EXPECT_EQ(playingFiles(), std::vector<std::string>{"audio/a.wav"});

    frame();
    // Positions advance in every frame, so counting them as a change would have the page handed
    // new state all the time.
    EXPECT_FALSE(mirror.changed()) << "only positions moved";

    source("B").setEnabled(true);
    frame();
    EXPECT_EQ(playingFiles(), (std::vector<std::string>{"audio/a.wav", "audio/b.wav"})) << "a start shows at once";
    EXPECT_TRUE(mirror.changed());
    // Index 1 is B, because the voices stand in the order of the scene's objects.
    const double at = mirror.playing()[1].position;
    frame();
    EXPECT_GT(mirror.playing()[1].position, at) << "the position moves on while it plays";
    EXPECT_FALSE(mirror.changed());

    source("A").setVolume(0.25f);
    frame();
    EXPECT_EQ(mirror.playing()[0].volume, 0.25f);
    EXPECT_TRUE(mirror.changed()) << "a volume";

    source("A").setEnabled(false);
    source("A").setEnabled(true);
    // The same two sources play at the same volumes as before, so the restart alone has to set the
    // flag.
    frame();
    EXPECT_TRUE(mirror.changed()) << "a restart within the frame";

    source("A").setEnabled(false);
    frame();
    EXPECT_EQ(playingFiles(), std::vector<std::string>{"audio/b.wav"}) << "a stop shows at once";
    EXPECT_TRUE(mirror.changed());

    bool ended = false;
    for (int i = 0; i < 10; ++i) {  // b's 0.1 s runs out; it does not loop
        frame();
        // The flag is checked in the first frame without a voice only, since later frames have
        // nothing new to report. If the clip never ended, the check after the loop would fail
        // instead.
        if (mirror.playing().empty() && !ended) {
            ended = true;
            EXPECT_TRUE(mirror.changed()) << "the end of a clip";
        }
    }
    EXPECT_TRUE(mirror.playing().empty()) << "a clip that has ended is no longer reported";

    // A is disabled by now but still exists. Destroying it changes the set of sources, and the
    // mirror must still find B2, which plays the same file as the clip that has ended.
    world.destroy(*world.findObject("A"));
    source("B2").setEnabled(true);
    frame();
    EXPECT_EQ(playingFiles(), std::vector<std::string>{"audio/b.wav"}) << "a source destroyed is gone, the rest go on";
}

// The clip files are handed over only when they change: a new version with a scene of other clips,
// the same one for a frame of the same sources or a scene of the same clips.
TEST_F(AudioMirrorTest, TheClipFilesOfTheSceneChangeVersionOnlyWithTheScene) {
    world.loadSceneNow("S");
    frame();
    // B and B2 share a file, which is listed once. Neither is enabled yet, so the list covers the
    // scene's clips and not just those playing.
    EXPECT_EQ(mirror.clips(), (std::vector<std::string>{"audio/a.wav", "audio/b.wav"}))
        << "each file once, silent clips not";
    const std::uint32_t version = mirror.clipsVersion();
    source("B").setEnabled(true);
    // Two frames are run: one in which the new sound appears and one in which nothing happens.
    // Neither may raise the version.
    frame();
    frame();
    EXPECT_EQ(mirror.clipsVersion(), version) << "starting and stopping changes no clip";

    world.loadSceneNow("T");
    frame();
    EXPECT_EQ(mirror.clips(), std::vector<std::string>{"audio/c.wav"});
    EXPECT_NE(mirror.clipsVersion(), version);
    EXPECT_TRUE(mirror.changed());
    EXPECT_EQ(playingFiles(), std::vector<std::string>{"audio/c.wav"});

    const std::uint32_t inT = mirror.clipsVersion();
    // Loading T again replaces the sources, but the file list comes out equal, so the version
    // stays and the page has nothing to take over again.
    world.loadSceneNow("T");
    frame();
    EXPECT_EQ(mirror.clipsVersion(), inT) << "new sources of the same clips";
    EXPECT_EQ(mirror.clips(), std::vector<std::string>{"audio/c.wav"});
}

// --- The audio index -------------------------------------------------------------------------

TEST(AudioIndex, ReadsBackWhatItWritesAndGivesTheLengthsReadFromTheFiles) {
    TempContent content;
    // 12345 / 22050 has no exact float, so a length worked out in a different way could differ in
    // its last bit.
    content.wav("audio/odd.wav", 12345, 22050, 1);
    content.wav("audio/b/two.wav", 44100, 44100, 2);
    AudioIndex index;
    for (const std::string& rel : listAudioFiles(content.dir())) {
        std::string why;
        auto info = readAudioFileInfo(content.dir() / rel, why);
        ASSERT_TRUE(info) << why;
        index.emplace(rel,
                      AudioIndexEntry{std::llround(info->length * info->sampleRate), info->sampleRate, info->channels});
        // The exact float that the loader computes from the file.
    }
    // The files were made in the other order, one of them in a deeper folder: the list is sorted,
    // goes into subfolders and gives paths relative to the content folder.
    EXPECT_EQ(listAudioFiles(content.dir()), (std::vector<std::string>{"audio/b/two.wav", "audio/odd.wav"}));
    std::vector<std::string> errors;
    const AudioIndex back = parseAudioIndex(audioIndexText(index), "index.json", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(back, index);
    std::string why;
    // The lengths must be equal to the last bit, so the index has to do the same arithmetic as the
    // reading of the file.
    EXPECT_EQ(back.at("audio/odd.wav").info().length, readAudioFileInfo(content.dir() / "audio/odd.wav", why)->length);
}

TEST(AudioIndex, NamesThePlaceOfEachFault) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // Places are a line and column for broken JSON and a slash path for a wrong value. In the
    // third text the first slash of the comment is character 61. A key that itself starts with a
    // slash gives a place with two of them. An entry that is no object is reported at frames, the
    // first field looked for.
    const Case cases[] = {
        {"[1, 2]", "index.json: /: the audio index is a JSON object of files"},
        {"{", "index.json: line 1, column 2: malformed JSON: syntax error while parsing object key - unexpected end "
              "of input; expected string literal"},
        {"{\"a.ogg\": {\"frames\": 1, \"sampleRate\": 8000, \"channels\": 1}, // the first\n}",
         "index.json: line 1, column 61: malformed JSON: syntax error while parsing object key - invalid literal; "
         "last read: '1}, /'; expected string literal"},
        {R"({"a.ogg": {"frames": 1, "sampleRate": 8000, "channels": 1, "frames": 2}})",
         "index.json: /a.ogg/frames: the key \"frames\" is given twice"},
        {R"({"/etc/a.ogg": {"frames": 1, "sampleRate": 8000, "channels": 1}})",
         "index.json: //etc/a.ogg: a file of the index is a path inside the content folder"},
        {R"({"audio/../../a.ogg": {"frames": 1, "sampleRate": 8000, "channels": 1}})",
         "index.json: /audio/../../a.ogg: a file of the index is a path inside the content folder"},
        {R"({"a.ogg": {"frames": 0, "sampleRate": 44100, "channels": 1}})",
         "index.json: /a.ogg/frames: must be a whole number of at least 1"},
        {R"({"a.ogg": {"frames": 10, "channels": 1}})",
         "index.json: /a.ogg/sampleRate: must be a whole number of at least 1"},
        {R"({"a.ogg": {"frames": 10, "sampleRate": 8000, "channels": 1.5}})",
         "index.json: /a.ogg/channels: must be a whole number of at least 1"},
        {R"({"a.ogg": 3})", "index.json: /a.ogg/frames: must be a whole number of at least 1"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const AudioIndex index = parseAudioIndex(c.text, "index.json", errors);
        // Must hold before the first error is read below; only that one is compared, so a text may
        // report further errors.
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_EQ(errors[0], c.fault) << c.text;
        EXPECT_TRUE(index.empty()) << c.text;
    }
}

// The index committed with the content must describe the audio files as they are: the web app
// takes its clip lengths from it, and a stale one would make the web play differently.
TEST(AudioIndex, TheBundledIndexMatchesTheBundledAudioFiles) {
    const fs::path content = LL_CONTENT;
    const std::vector<std::string> files = listAudioFiles(content);
    // Skips only when both the audio and the index are absent. An index without audio files goes
    // on to the comparisons, and audio without an index fails at the next check.
    if (files.empty() && !fs::exists(content / kAudioIndexFile)) GTEST_SKIP() << "the content has no audio";
    auto text = readTextFile(content / kAudioIndexFile);
    ASSERT_TRUE(text) << (content / kAudioIndexFile) << " is missing: run audio-index";
    std::vector<std::string> errors;
    const AudioIndex index = parseAudioIndex(*text, std::string(kAudioIndexFile), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    std::vector<std::string> indexed;
    for (const auto& [file, entry] : index) indexed.push_back(file);
    // The order counts too: the index is walked in key order, and the list of files is sorted in
    // the same way.
    EXPECT_EQ(indexed, files) << "the index lists other files than content/audio holds: run audio-index";
    for (const std::string& file : files) {
        auto it = index.find(file);
        // A file without an entry has already failed the comparison of the lists, so it is passed
        // over and the remaining files still get checked.
        if (it == index.end()) continue;
        std::string why;
        auto info = readAudioFileInfo(content / file, why);
        ASSERT_TRUE(info) << file << ": " << why;
        // Compared exactly and not within a margin, because a length that is off by a little could
        // end a clip in a different step.
        EXPECT_EQ(it->second.info().length, info->length) << file << ": run audio-index";
        EXPECT_EQ(it->second.sampleRate, info->sampleRate) << file;
        EXPECT_EQ(it->second.channels, info->channels) << file;
    }
}

}  // namespace
}  // namespace ll
