// Scene files: every fault gets one line "FILE: PLACE: message"; audio clips take their length from
// the real file; asset paths stay inside the content folder; a content folder's scene names are unique.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "content/AudioIndex.h"
#include "content/SceneLoader.h"
#include "host/AudioSource.h"
#include "registry/StandardRegistry.h"
#include "support/Probe.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// A 16-bit PCM WAV file of `frames` silent frames.
void writeWav(const fs::path& path, int sampleRate, int channels, std::uint32_t frames) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        // Lowest byte first, as WAV requires, whatever the byte order of the machine: 8000 is
        // 0x1f40 and goes out as 40 1f 00 00.
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    // Two bytes per sample and one sample per channel in each frame: 4000 mono frames make 8000
    // bytes, 66150 stereo frames make 264600. The product is 32 bits wide, so the frame count has
    // to stay small enough not to wrap.
    const std::uint32_t bytes = frames * static_cast<std::uint32_t>(channels) * 2;
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the format chunk
    // with its header, and 8 for the data chunk's header make 36, then the samples. For half.wav
    // that is 8036.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // Length of the format chunk's body, the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    // A field added or widened here changes this number and the 36 above.
    u32(16);
    u16(1);  // PCM
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: 16000 for 8 kHz mono, 176400 for 44.1 kHz stereo.
    u32(static_cast<std::uint32_t>(sampleRate * channels * 2));
    // Bytes per frame over all channels, 2 for mono and 4 for stereo; it has to agree with the
    // byte rate above, which is this value times the sample rate.
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    // With no frames this is 0 and the loop below writes nothing, which leaves a well-formed
    // header without sound, as empty.wav needs.
    u32(bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) out.put(0);
}

// Replaces the file if it exists, which lets a test edit a scene between two loads. Binary mode
// keeps line ends exactly as given. The folder must already exist, since opening a stream does not
// create one.
void writeText(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A content folder of its own for each test, removed afterwards:
//   content/audio/half.wav     0.5 s, 8 kHz mono      content/audio/empty.wav   no frames
//   content/audio/garbage.ogg  not audio              content/audio/escape.wav  a link to ../outside.wav
//   content/audio/alias.wav    a link to half.wav     outside.wav               beside the folder
class ContentFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the names of suite and test give each test a folder of its own, so
        // tests run in parallel processes do not delete each other's files.
        root = fs::temp_directory_path() /
               ("ll-scenefile-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(root);
        // The content folder lies one level below the root, which leaves room beside it for a file
        // that asset paths must not reach.
        content = root / "content";
        fs::create_directories(content / "audio");
        fs::create_directories(content / "scenes");
        writeWav(content / "audio" / "half.wav", 8000, 1, 4000);
        // 66150 frames at 44100 per second last 1.5 s. The multiplication has to come first: 3 / 2
        // alone would be 1 in whole numbers.
        writeWav(content / "audio" / "stereo.wav", 44100, 2, 44100 * 3 / 2);
        writeWav(content / "audio" / "empty.wav", 8000, 1, 0);
        // The text starts with the four letters that open a real Ogg page, so a look at the
        // extension or the first bytes is not enough to turn it down; the file has to be decoded.
        writeText(content / "audio" / "garbage.ogg", "OggS but not really, just some bytes that are no audio at all");
        writeWav(root / "outside.wav", 8000, 1, 8000);
        // The link itself is inside the content folder and its path has no "..", so only following
        // it shows that it leads out.
        fs::create_symlink(root / "outside.wav", content / "audio" / "escape.wav");
        // A relative link target is resolved from the link's own folder, so this one points to
        // audio/half.wav and stays inside.
        fs::create_symlink("half.wav", content / "audio" / "alias.wav");
        registry = makeStandardRegistry();
        // Has to follow the assignment above, which replaces the whole registry and would drop
        // what the hub had put in. The Probe components in the scenes below depend on it.
        hub.install(registry);
    }
    // Removing the tree deletes the links themselves and does not follow them. Google Test calls
    // this even when a fatal assertion has ended the test body early.
    void TearDown() override { fs::remove_all(root); }

    // Parses under the fixed name bad.json, which is why the expected lines start with it. An
    // empty result means that the text was accepted.
    std::vector<std::string> errors(std::string_view text) {
        return parseScene(text, "bad.json", content, registry).errors;
    }

    // Holds the content folder and outside.wav; all that a test writes through this fixture lies
    // below it, so removing it clears everything.
    fs::path root;
    fs::path content;
    ComponentRegistry registry;
    test::ProbeHub hub;
};

// One row of the table of faults: a scene text and the single line it must produce. The name only
// labels failures, so it appears in the output but decides nothing.
struct BadFile {
    const char* name;
    std::string text;
    std::string error;  // the whole line, or a part of it after "..."
};

// A scene with one object A whose components are `components`.
std::string withComponents(std::string_view components, std::string_view extra = "") {
    // The extra text lands between two top-level fields, so it has to be empty or end in a comma.
    // Object L gives bindings a target that has ABClevel and Probe, and the two Twins give a name
    // that is ambiguous. Twins alone are no fault: only a binding that names them is, or the other
    // rows built here would report a second line.
    return R"({"scene": "S", )" + std::string(extra) + R"("objects": [
      {"name": "A", "components": [)" +
           std::string(components) + R"(]},
      {"name": "L", "components": [{"type": "ABClevel"}, {"type": "Probe"}]},
      {"name": "Twin"}, {"name": "Twin"}]})";
}

// Puts the given JSON under the name c and lets object A use it, so faults inside it are placed
// under /controllers/c. The text goes in as it stands, so it has to be a complete JSON value.
std::string withController(std::string_view controller) {
    return withComponents(R"({"type": "Animator", "controller": "c"})",
                          R"("controllers": {"c": )" + std::string(controller) + "}, ");
}

// Object A refers to the clip even when the clip itself is faulty. As each row allows one line,
// the loader must report the clip and not also A's reference to it.
std::string withClip(std::string_view clip) {
    return withComponents(R"({"type": "AudioSource", "clip": "c"})", R"("clips": {"c": )" + std::string(clip) + "}, ");
}

// Builds a chain in which each object is the only child of the one before, and the innermost has
// an empty list of children. A depth of 2 opens two objects and closes both with "]}" twice before
// the scene's own end; a depth of 0 gives an empty scene.
std::string nested(int depth) {
    std::string text = R"({"scene": "S", "objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

// The table of texts the loader must refuse. Positions in malformed JSON count lines and columns
// from 1 and point at the character where reading stopped: in NumberTooLarge, 1e400 takes columns
// 36 to 40 and the message says 40. In UnterminatedText the third line has 27 characters, so its
// end is column 28.
std::vector<BadFile> badFiles() {
    // Left open on purpose: each row appends the binding object and then one more brace that
    // closes the button, hence the "}}" at the end of the rows.
    const std::string binding = R"({"type": "Button", "onTap": )";
    // Several numbers sit just past what a float holds, about 3.4e38: 1e39 would become infinite,
    // and 1e-50 would become 0 although it is above 0 as a double. In LongNameCutOnACharacter, 63
    // one-byte letters put byte 64 in the middle of a two-byte é, so a cut at that byte would
    // split it; the expected quote right after the letters shows that the whole character was
    // dropped.
    return {
        {"MalformedJson", "{\"scene\": \"S\",\n  \"objects\": [,]}",
         "bad.json: line 2, column 15: malformed JSON: syntax error while parsing value - unexpected ','; expected "
         "'[', '{', or a literal"},
        {"UnterminatedText", "{\"scene\": \"S\",\n\n \"objects\": [{\"name\": \"A}]}",
         "bad.json: line 3, column 28: malformed JSON: syntax error while parsing value - invalid string: missing "
         "closing quote; last read: '\"A}]}'"},
        {"Empty", "", "bad.json: line 1, column 1: malformed JSON: ...unexpected end of input..."},
        {"NumberTooLarge", R"({"scene": "S", "objects": [], "x": 1e400})",
         "bad.json: line 1, column 40: malformed JSON: number overflow parsing '1e400'"},
        {"NotAnObject", "[1, 2]", "bad.json: /: a scene file is a JSON object"},
        {"MissingSceneName", R"({"objects": []})", "bad.json: /scene: the scene's name is missing (a non-empty text)"},
        {"EmptySceneName", R"({"scene": "", "objects": []})",
         "bad.json: /scene: the scene's name is missing (a non-empty text)"},
        {"MissingObjects", R"({"scene": "S"})", "bad.json: /objects: the scene's objects are missing (an array)"},
        {"UnknownTopLevelField", R"({"scene": "S", "objects": [], "lights": []})", "bad.json: /lights: unknown field"},
        {"UnknownComponentType", withComponents(R"({"type": "Sparkle"})"),
         "bad.json: A: unknown component type 'Sparkle'"},
        {"ComponentWithoutType", withComponents(R"({"kind": "Button"})"),
         "bad.json: /objects/0/components/0: a component is an object with a \"type\""},
        {"UnknownComponentField", withComponents(R"({"type": "Button", "colour": "red"})"),
         "bad.json: A [Button]: colour: unknown field"},
        {"FieldOnARole", withComponents(R"({"type": "Level", "name": "x"})"),
         "bad.json: A [Level]: name: unknown field"},
        {"WrongFieldType", withComponents(R"({"type": "Button", "enabled": "yes"})"),
         "bad.json: A [Button]: enabled: must be true or false"},
        {"UnknownOperation",
         withComponents(binding + R"({"target": "L", "component": "ABClevel", "operation": "Fly"}})"),
         "bad.json: A [Button]: onTap.operation: 'Fly' is not an operation of ABClevel"},
        {"UnknownTarget",
         withComponents(binding + R"({"target": "Nowhere", "component": "ABClevel", "operation": "Play"}})"),
         "bad.json: A [Button]: onTap.target: no object 'Nowhere' in this scene"},
        {"AmbiguousTarget",
         withComponents(binding + R"({"target": "Twin", "component": "ABClevel", "operation": "Play"}})"),
         "bad.json: A [Button]: onTap.target: 'Twin' names 2 objects; rename one"},
        {"TargetLacksComponent",
         withComponents(binding + R"({"target": "L", "component": "Numbers", "operation": "Play"}})"),
         "bad.json: A [Button]: onTap.component: 'L' has no Numbers"},
        {"MissingArgument",
         withComponents(binding + R"({"target": "L", "component": "Probe", "operation": "HitWith"}})"),
         "bad.json: A [Button]: onTap.argument: Probe.HitWith needs an object argument"},
        {"UnexpectedArgument",
         withComponents(binding + R"({"target": "L", "component": "ABClevel", "operation": "Play", "argument": "A"}})"),
         "bad.json: A [Button]: onTap.argument: ABClevel.Play takes no argument"},
        {"UnknownArgument",
         withComponents(binding + R"({"target": "L", "component": "Probe", "operation": "HitWith", "argument": "Q"}})"),
         "bad.json: A [Button]: onTap.argument: no object 'Q' in this scene"},
        {"BindingUnknownField",
         withComponents(binding + R"({"target": "L", "component": "ABClevel", "operation": "Play", "when": 1}})"),
         "bad.json: A [Button]: onTap.when: unknown field"},
        {"BindingIncomplete", withComponents(binding + R"({"target": "L"}})"),
         "bad.json: A [Button]: onTap: needs \"target\", \"component\" and \"operation\""},
        {"UnknownController", withComponents(R"({"type": "Animator", "controller": "zoom"})"),
         "bad.json: A [Animator]: controller: no controller 'zoom' in \"controllers\""},
        {"MissingController", withComponents(R"({"type": "Animator"})"),
         "bad.json: A [Animator]: controller: is missing"},
        {"DefaultStateMissing", withController(R"({"states": [{"name": "A", "length": 1}], "default": "Zed"})"),
         "bad.json: /controllers/c/default: the controller has no state \"Zed\""},
        {"TransitionToMissingState",
         withController(R"({"states": [{"name": "A", "length": 1}], "transitions": [{"from": "A", "to": "Zed"}]})"),
         "bad.json: /controllers/c/transitions/0/to: the controller has no state \"Zed\""},
        {"TransitionFromMissing",
         withController(R"({"states": [{"name": "A", "length": 1}], "transitions": [{"to": "A"}]})"),
         "bad.json: /controllers/c/transitions/0/from: the controller has no state (missing)"},
        {"DuplicateStates", withController(R"({"states": [{"name": "A", "length": 1}, {"name": "A", "length": 2}]})"),
         "bad.json: /controllers/c/states/1/name: two states are named 'A'"},
        {"NoStates", withController(R"({"states": []})"),
         "bad.json: /controllers/c/states: a controller needs at least one state"},
        {"ZeroLength", withController(R"({"states": [{"name": "A", "length": 0}]})"),
         "bad.json: /controllers/c/states/0/length: a state's length is a number of seconds above 0"},
        {"NegativeLength", withController(R"({"states": [{"name": "A", "length": -1}]})"),
         "bad.json: /controllers/c/states/0/length: a state's length is a number of seconds above 0"},
        {"LengthAsText", withController(R"({"states": [{"name": "A", "length": "1"}]})"),
         "bad.json: /controllers/c/states/0/length: a state's length is a number of seconds above 0"},
        {"MissingLength", withController(R"({"states": [{"name": "A"}]})"),
         "bad.json: /controllers/c/states/0/length: a state's length is a number of seconds above 0"},
        {"HugeLength", withController(R"({"states": [{"name": "A", "length": 1e300}]})"),
         "bad.json: /controllers/c/states/0/length: a state's length is a number of seconds above 0"},
        {"NegativeExitTime",
         withController(
             R"({"states": [{"name": "A", "length": 1}], "transitions": [{"from": "A", "to": "A", "exitTime": -1}]})"),
         "bad.json: /controllers/c/transitions/0/exitTime: must be a normalized time of 0 or more"},
        {"ClipLengthZero", withClip(R"({"length": 0})"),
         "bad.json: /clips/c/length: a clip's length is a number of seconds above 0"},
        {"ClipLengthHuge", withClip(R"({"length": 1e39})"),
         "bad.json: /clips/c/length: a clip's length is a number of seconds above 0"},
        {"ClipBothFileAndLength", withClip(R"({"length": 1, "file": "audio/half.wav"})"),
         "bad.json: /clips/c: a clip has either a \"file\" or a \"length\" (a silent clip), not both"},
        {"MissingAudioFile", withClip(R"({"file": "audio/none.wav"})"),
         "bad.json: /clips/c/file: asset 'audio/none.wav' does not exist"},
        {"AudioFileIsAFolder", withClip(R"({"file": "audio"})"),
         "bad.json: /clips/c/file: asset 'audio' does not exist"},
        {"UndecodableAudio", withClip(R"({"file": "audio/garbage.ogg"})"),
         "bad.json: /clips/c/file: cannot read audio 'audio/garbage.ogg': ..."},
        {"SilentAudioFile", withClip(R"({"file": "audio/empty.wav"})"),
         "bad.json: /clips/c/file: cannot read audio 'audio/empty.wav': it holds no sound"},
        {"AssetLeavesContent", withClip(R"({"file": "../outside.wav"})"),
         "bad.json: /clips/c/file: asset path '../outside.wav' leaves the content folder"},
        {"AssetLeavesThroughItself", withClip(R"({"file": "audio/../../outside.wav"})"),
         "bad.json: /clips/c/file: asset path 'audio/../../outside.wav' leaves the content folder"},
        {"AssetAbsolute", withClip(R"({"file": "/etc/hostname"})"),
         "bad.json: /clips/c/file: asset path '/etc/hostname' must be relative to the content folder"},
        {"AssetEndsInSeparator", withClip(R"({"file": "audio/half.wav/"})"),
         "bad.json: /clips/c/file: asset 'audio/half.wav/' does not exist"},
        {"AssetIsTheContentFolder", withClip(R"({"file": "audio/.."})"),
         "bad.json: /clips/c/file: asset 'audio/..' does not exist"},
        {"AssetThroughLinkOutside", withClip(R"({"file": "audio/escape.wav"})"),
         "bad.json: /clips/c/file: asset path 'audio/escape.wav' leads outside the content folder"},
        {"AssetWithNul", withClip(R"({"file": "audio/half.wav\u0000.txt"})"),
         "bad.json: /clips/c/file: asset path \"audio/half.wav\\u0000.txt\" has a control character in it"},
        {"DefaultStateNotAText", withController(R"({"states": [{"name": "A", "length": 1}], "default": [[[[1]]]]})"),
         "bad.json: /controllers/c/default: the controller has no state (a JSON array)"},
        {"DeeplyNestedValue",
         withController(R"({"states": [{"name": "A", "length": 1}], "default": )" + std::string(100000, '[') +
                        std::string(100000, ']') + "}"),
         "bad.json: /controllers/c/default: the controller has no state (a JSON array)"},
        {"UnknownClip", withComponents(R"({"type": "AudioSource", "clip": "song"})"),
         "bad.json: A [AudioSource]: clip: no clip 'song' in \"clips\""},
        {"VolumeOutOfRange",
         withComponents(R"({"type": "AudioSource", "clip": "c", "volume": 1.5})", R"("clips": {"c": {"length": 1}}, )"),
         "bad.json: A [AudioSource]: volume: must be between 0 and 1"},
        {"TooDeep", nested(70),
         "bad.json: /objects/0/children/0/children/0/children/0/...: objects are nested more than 64 deep"},
        {"NameWithSlash", R"({"scene": "S", "objects": [{"name": "a/b"}]})",
         "bad.json: /objects/0/name: an object needs a name: a non-empty text without '/'"},
        {"NameMissing", R"({"scene": "S", "objects": [{"active": true}]})",
         "bad.json: /objects/0/name: an object needs a name: a non-empty text without '/'"},
        {"UnknownObjectField", R"({"scene": "S", "objects": [{"name": "a", "tag": 1}]})",
         "bad.json: /objects/0/tag: unknown field"},
        {"OpacityOutOfRange", R"({"scene": "S", "objects": [{"name": "a", "transform": {"opacity": 2}}]})",
         "bad.json: /objects/0/transform/opacity: must be between 0 and 1"},
        {"BadScale", R"({"scene": "S", "objects": [{"name": "a", "transform": {"scale": [1, 2]}}]})",
         "bad.json: /objects/0/transform/scale: must be a number or [x, y, z]"},
        {"PositionTooLarge", R"({"scene": "S", "objects": [{"name": "a", "transform": {"x": 1e300}}]})",
         "bad.json: /objects/0/transform/x: must be a number"},
        {"ChildrenNotAnArray", R"({"scene": "S", "objects": [{"name": "a", "children": {}}]})",
         "bad.json: /objects/0/children: must be an array of objects"},
        // The scene list and the web bundle read files strictly: what they refuse, the loader refuses.
        {"Comment", "{\"scene\": \"S\", // the menu\n \"objects\": []}",
         "bad.json: line 1, column 16: malformed JSON: ...invalid literal..."},
        {"SceneNamedTwice", R"({"scene": "S", "objects": [], "scene": "T"})",
         "bad.json: /scene: the key \"scene\" is given twice"},
        {"KeyTwiceDeepInside",
         R"({"scene": "S", "objects": [{"name": "a"}, {"name": "b", "active": true, "name": "c"}]})",
         "bad.json: /objects/1/name: the key \"name\" is given twice"},
        // A name cut for the message is cut between characters, never inside one.
        {"LongNameCutOnACharacter",
         withController(R"({"states": [{"name": "A", "length": 1}], "default": ")" + std::string(63, 'a') +
                        "\u00e9\u00e9\"}"),
         "bad.json: /controllers/c/default: the controller has no state \"" + std::string(63, 'a') + "\"..."},
        // Names that would print a second line print an escape instead.
        {"NewlineInAType", withComponents(R"({"type": "X\nbad.json: /: forged"})"),
         "bad.json: A: unknown component type 'X\\nbad.json: /: forged'"},
        {"NewlineInAKey", R"({"scene": "S", "objects": [{"name": "a", "x\r\ny": 1}]})",
         "bad.json: /objects/0/x\\r\\ny: unknown field"},
        {"NewlineInAName", R"({"scene": "S", "objects": [{"name": "a\nb"}]})",
         "bad.json: /objects/0/name: a name with a blank at either end, ... or a control character cannot be named "
         "in a script"},
        // Numbers above 0 as doubles that a float makes 0 or infinite.
        {"ClipTooShortForAFloat", withClip(R"({"length": 1e-50})"),
         "bad.json: /clips/c/length: a clip's length is a number of seconds above 0"},
        {"StateTooShortForAFloat", withController(R"({"states": [{"name": "A", "length": 1e-300}]})"),
         "bad.json: /controllers/c/states/0/length: a state's length is a number of seconds above 0"},
        {"SizeBeyondAFloat", withComponents(R"({"type": "Shape", "shape": "rectangle", "size": [10, 1e308]})"),
         "bad.json: A [Shape]: size: must be a number above 0, or [width, height]"},
        {"NumberBeyondAFloat",
         withComponents(R"({"type": "Shape", "shape": "star", "size": 10, "innerRadius": 1e300})"),
         "bad.json: A [Shape]: innerRadius: must be a number"},
        // Names that a script's "tap TARGET" could not name.
        {"NameEndsInABlank", R"({"scene": "S", "objects": [{"name": "Ball "}]})",
         "bad.json: /objects/0/name: a name with a blank at either end, ..."},
        {"NameWithABlankBeforeHash", R"({"scene": "S", "objects": [{"name": "Ball #2"}]})",
         "bad.json: /objects/0/name: a name with a blank at either end, ..."},
    };
}

// Matches a whole line, or, where the expectation holds "...", its parts in order with anything between.
bool matches(const std::string& line, const std::string& expected) {
    // Splits the expectation at each "...". "malformed JSON: ...unexpected end of input..." gives
    // three parts, the last of them empty. At least one part is stored before the loop can end, so
    // front() and back() below are valid.
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t dots = expected.find("...", from);
        parts.push_back(expected.substr(from, dots == std::string::npos ? std::string::npos : dots - from));
        if (dots == std::string::npos) break;
        from = dots + 3;
    }
    // The first part is tied to the start of the line; from here on, the position marks the end of
    // what has been matched.
    if (!line.starts_with(parts.front())) return false;
    std::size_t at = parts.front().size();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // A last part with text in it is tied to the end of the line instead of to its first
        // occurrence. For "a...b" and the line "a b b", a plain search would stop at the first b,
        // leave " b" over and refuse a line that fits. Parts in the middle, and an empty last
        // part, take the first place found from the current position.
        const std::size_t found = i + 1 == parts.size() && !parts[i].empty()
                                      ? (line.ends_with(parts[i]) ? line.size() - parts[i].size() : std::string::npos)
                                      : line.find(parts[i], at);
        // The second test keeps parts from overlapping: for "ab...bc" and the line "abc", the
        // start uses two characters and the end would begin at position 1, inside them. The search
        // result for nothing found is the largest value of its type, so it needs the first test.
        if (found == std::string::npos || found < at) return false;
        at = found + parts[i].size();
    }
    // Without dots there is one part, and this demands that it covers the whole line. An empty
    // last part comes from dots at the end, which allow more text to follow.
    return at == line.size() || parts.back().empty();
}

TEST_F(ContentFolder, EveryBadFileGetsItsMessage) {
    for (const BadFile& c : badFiles()) {
        const std::vector<std::string> found = errors(c.text);
        // An accepted text has no first or last line to look at, so the row is recorded as a
        // failure and skipped; the remaining rows still run.
        if (found.empty()) {
            ADD_FAILURE() << c.name << ": accepted";
            continue;
        }
        EXPECT_TRUE(matches(found.front(), c.error))
            << c.name << "\n  got:  " << found.front() << "\n  want: " << c.error;
        // One fault must not set off follow-up messages. The last line is printed because it is
        // the surplus one when there are two.
        EXPECT_EQ(found.size(), 1u) << c.name << ": also " << found.back();
        // A line end taken over from a name in the scene would make one fault look like two, or
        // like a fault of another file, so every line is searched for both characters.
        for (const std::string& line : found)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << c.name << ": a fault of two lines: " << line;
    }
}

TEST_F(ContentFolder, ReportsEveryFaultOfAFileAtOnce) {
    const auto found = errors(R"({"scene": "S", "clips": {"a": {"length": -1}, "b": {"file": "../b.wav"}},
      "objects": [{"name": "A", "x": 1, "components": [{"type": "Nope"}]}, {"name": ""}]})");
    // The comparison covers order as well as wording: clips come before objects, an object's own
    // fields before its components, and the first object before the second. A fault in one place
    // does not stop the reading of the rest.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "bad.json: /clips/a/length: a clip's length is a number of seconds above 0",
                         "bad.json: /clips/b/file: asset path '../b.wav' leaves the content folder",
                         "bad.json: /objects/0/x: unknown field", "bad.json: A: unknown component type 'Nope'",
                         "bad.json: /objects/1/name: an object needs a name: a non-empty text without '/'"}));
}

// Past the 64th field of a component too, every field nobody reads is named.
TEST_F(ContentFolder, EveryUnknownFieldOfALargeComponentIsReported) {
    std::string fields;
    // Numbering from 100 keeps all names at three digits, f100 to f169, so sorting them as text or
    // by number gives the same first and last name. Had they started at 99, f99 would sort after
    // f100.
    for (int i = 0; i < 70; ++i) fields += ", \"f" + std::to_string(100 + i) + "\": 1";
    const auto found = errors(withComponents(R"({"type": "Image")" + fields + "}"));
    // Fatal because the two lines below read the first and last entry, which an empty list does
    // not have.
    ASSERT_EQ(found.size(), 70u);
    EXPECT_EQ(found.front(), "bad.json: A [Image]: f100: unknown field");
    EXPECT_EQ(found.back(), "bad.json: A [Image]: f169: unknown field");
}

TEST_F(ContentFolder, AClipTakesItsLengthFromTheAudioFile) {
    const SceneLoad load = parseScene(R"({"scene": "S",
      "clips": {"half": {"file": "audio/half.wav"}, "stereo": {"file": "audio/stereo.wav"},
                "alias": {"file": "audio/alias.wav"}, "silent": {"length": 2.5}},
      "objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "half"}]},
                  {"name": "B", "components": [{"type": "AudioSource", "clip": "stereo"}]},
                  {"name": "C", "components": [{"type": "AudioSource", "clip": "alias"}]},
                  {"name": "D", "components": [{"type": "AudioSource", "clip": "silent"}]}]})",
                                      "ok.json", content, registry);
    // Has to end the test on a fault, since the blueprint is dereferenced below.
    ASSERT_TRUE(load.errors.empty()) << load.errors.front();
    // The world needs a source of scenes to be constructed, but this test loads none through it:
    // the parsed blueprint is handed to build directly.
    test::TextScenes provider(registry, content);
    World world(provider);
    Diagnostics faults;
    auto roots = world.build(*load.blueprint, faults);
    EXPECT_TRUE(faults.empty());
    // The roots are taken in the order of the scene's objects: 0 is A with the half-second file, 1
    // the stereo file, 2 the link and 3 the silent clip.
    auto clipOf = [&](std::size_t i) { return roots[i]->get<AudioSource>()->clip(); };
    // 4000 frames at 8000 per second. Halves are exact in binary, so the lengths in this test can
    // be compared without a tolerance.
    EXPECT_EQ(clipOf(0)->length, 0.5f);
    EXPECT_EQ(clipOf(0)->sampleRate, 8000);
    EXPECT_EQ(clipOf(0)->channels, 1);
    // The clip keeps its path relative to the content folder, not the full path on disk.
    EXPECT_EQ(clipOf(0)->file, "audio/half.wav");
    EXPECT_EQ(clipOf(1)->length, 1.5f);
    EXPECT_EQ(clipOf(1)->channels, 2);
    EXPECT_EQ(clipOf(2)->length, 0.5f);  // a link that stays inside the folder is fine
    EXPECT_EQ(clipOf(3)->length, 2.5f);
    // A clip given by length alone has no file behind it, and an empty path is how that shows.
    EXPECT_TRUE(clipOf(3)->file.empty());
}

// A path is taken in its normal form: empty and "." parts dropped, a part and a ".." after it too.
TEST_F(ContentFolder, AnAssetPathNamesItsFileInAnyPlainForm) {
    // The folders none, a and a/b do not exist, so the ".." after them has to be resolved in the
    // text of the path. Asking the file system for the path as written would fail on those parts.
    for (const char* file : {"./audio/half.wav", "audio//half.wav", "audio/./half.wav", "audio/none/../half.wav",
                             "audio/a/b/../../half.wav"}) {
        const SceneLoad load =
            parseScene(withClip(std::string(R"({"file": ")") + file + "\"}"), "ok.json", content, registry);
        ASSERT_TRUE(load.errors.empty()) << file << ": " << load.errors.front();
        // The list of assets keeps the path as the scene wrote it, not its normal form.
        EXPECT_EQ(load.blueprint->assets, std::vector<std::string>{file});
    }
}

TEST_F(ContentFolder, ScenesAreFoundByTheNameTheyDeclare) {
    // The first two files declare the same name. The one that sorts first by file name keeps it,
    // and the fault is reported against the other.
    writeText(content / "scenes" / "a.json", R"({"scene": "Main Menu", "objects": [{"name": "M"}]})");
    writeText(content / "scenes" / "b.json", R"({"scene": "Main Menu", "objects": []})");
    // This file has a name and an unknown field: it is listed like a good one, and its fault
    // appears only when the scene is loaded.
    writeText(content / "scenes" / "c.json", R"({"scene": "ABC Level", "objects": [{"name": "X", "bad": 1}]})");
    // No name can be read from this text, so the scene is listed by its path and loading it by
    // that path gives the JSON fault.
    writeText(content / "scenes" / "d.json", "not json");
    writeText(content / "scenes" / "notes.txt", "ignored");
    ContentScenes scenes(content, registry);
    EXPECT_EQ(
        scenes.errors(),
        (std::vector<std::string>{"scenes/b.json: /scene: the scene name 'Main Menu' is taken by scenes/a.json"}));
    // Names come sorted by character code, capitals before small letters, and the name declared
    // twice appears once. The text file is not listed.
    EXPECT_EQ(scenes.sceneNames(), (std::vector<std::string>{"ABC Level", "Main Menu", "scenes/d.json"}));
    EXPECT_TRUE(scenes.loadNow("Main Menu").blueprint);
    EXPECT_EQ(scenes.loadNow("ABC Level").errors,
              (std::vector<std::string>{"scenes/c.json: /objects/0/bad: unknown field"}));
    EXPECT_EQ(scenes.loadNow("scenes/d.json").errors.size(), 1u);
    // An unknown name is answered with an error line like a faulty scene, not with an exception,
    // and the line says which folder was searched.
    EXPECT_EQ(scenes.loadNow("Shapes level").errors,
              (std::vector<std::string>{"scenes: Shapes level: no scene of that name in " + content.string()}));

    // An author's edit shows at the next load.
    writeText(content / "scenes" / "c.json", R"({"scene": "ABC Level", "objects": [{"name": "X"}]})");
    // The same ContentScenes object reported a fault for this scene a moment ago, so it has to
    // read the file again and may not keep the earlier result.
    EXPECT_TRUE(scenes.loadNow("ABC Level").errors.empty());
}

// The listing reads a file's start for its name: a name written late, or cut by where that read
// stops, is still found, and a file with no name is listed by its file name.
TEST_F(ContentFolder, ScenesNamedPastTheStartOfTheirFileAreFound) {
    // Long enough to put the scene's name more than 10000 bytes into the file.
    const std::string padding(10000, 'x');
    writeText(content / "scenes" / "late.json",
              R"({"objects": [{"name": ")" + padding + R"("}], "scene": "Late scene"})");
    // Whatever the read's length, one of these names runs across its end.
    for (std::size_t at = 4080; at < 4100; ++at)
        writeText(content / "scenes" / ("cut" + std::to_string(at) + ".json"),
                  R"({"x": ")" + std::string(at - 7, 'y') + R"(", "scene": "Cut )" + std::to_string(at) +
                      R"(", "objects": []})");
    // The only name in this file belongs to an object. It must not be taken for the scene's name,
    // which is why the file has to show up under its path.
    writeText(content / "scenes" / "nameless.json", R"({"objects": [{"name": ")" + padding + R"("}]})");
    ContentScenes scenes(content, registry);
    EXPECT_TRUE(scenes.errors().empty()) << scenes.errors().front();
    const std::vector<std::string> names = scenes.sceneNames();
    // 20 cut files for 4080 to 4099, the late one and the nameless one.
    EXPECT_EQ(names.size(), 22u);
    // In each cut file the filler ends at byte offset `at`, and the scene's name starts 13 bytes
    // after that: "Cut 4080" takes offsets 4093 to 4100. From file to file, key and name move on
    // by one byte, so an end of reading at 4096 falls at a different place in each of them.
    for (std::size_t at = 4080; at < 4100; ++at)
        EXPECT_EQ(std::count(names.begin(), names.end(), "Cut " + std::to_string(at)), 1) << at;
    EXPECT_EQ(std::count(names.begin(), names.end(), "Late scene"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "scenes/nameless.json"), 1);
    // Being listed is not enough: the name found late must also lead back to a file that loads.
    EXPECT_TRUE(scenes.loadNow("Late scene").blueprint);
}

TEST_F(ContentFolder, ObjectsNestedToTheLimitLoad) {
    // The limit itself is allowed: 64 objects inside one another load and 65 do not. A change of
    // the limit also has to change the message expected in the TooDeep row.
    EXPECT_TRUE(errors(nested(64)).empty());
    EXPECT_FALSE(errors(nested(65)).empty());
}

// Loads take clip lengths from the audio index, and `check` finds an index that no longer matches
// its files; a file the index lacks is read directly.
TEST(SceneFiles, ClipLengthsComeFromTheAudioIndexWhichCheckComparesWithTheFiles) {
    const fs::path content = fs::path(::testing::TempDir()) / "index-content";
    // This test has no fixture and uses a fixed folder name, so what an earlier run left behind is
    // deleted first; nothing removes the folder at the end.
    fs::remove_all(content);
    fs::create_directories(content / "audio");
    fs::create_directories(content / "scenes");
    writeWav(content / "audio" / "one.wav", 8000, 1, 8000);   // 1 s
    writeWav(content / "audio" / "two.wav", 8000, 1, 16000);  // 2 s, not in the index
    std::ofstream(content / "scenes" / "s.json")
        << R"({"scene": "S", "clips": {"one": {"file": "audio/one.wav"}, "two": {"file": "audio/two.wav"}},
              "objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "one"}]},
                          {"name": "B", "components": [{"type": "AudioSource", "clip": "two"}]}]})";
    AudioIndex index;
    // 12000 frames at 8000 per second are 1.5 s, while the file written above holds 8000 frames
    // and lasts 1 s. The difference is what lets the checks below tell which of the two was used.
    index["audio/one.wav"] = {12000, 8000, 1};  // says 1.5 s: stale
    // The temporary stream closes with this statement, so the index is on disk before a scene is
    // loaded.
    std::ofstream(content / kAudioIndexFile) << audioIndexText(index);

    ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(content, registry);
    ASSERT_TRUE(scenes.errors().empty()) << scenes.errors().front();
    World world(scenes);
    world.loadSceneNow("S");
    world.step();
    // 1.5 s is the index's figure, so the load trusted it over the file, which would have given 1
    // s.
    EXPECT_EQ(world.findObject("A")->get<AudioSource>()->clipLength(), 1.5f);
    // Two seconds can only come from the file, as the index has no entry for it.
    EXPECT_EQ(world.findObject("B")->get<AudioSource>()->clipLength(), 2.0f);

    const std::vector<std::string> stale = staleAudioIndexEntries(content);
    // Only the entry that disagrees counts as stale. The file without an entry is not reported.
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0], "audio/index.json: audio/one.wav: out of date (the file lasts 1 s, the index says 1.5 s); "
                        "run audio-index to write the index again");
    // The index stays as it is, so its entry now names a file that does not exist, which gets a
    // message of its own.
    fs::remove(content / "audio" / "one.wav");
    // at() throws on an empty list, so a check that finds nothing fails the test instead of
    // reading past the end.
    EXPECT_EQ(staleAudioIndexEntries(content).at(0),
              "audio/index.json: audio/one.wav: the file is gone; run audio-index to write the index again");
}

}  // namespace
}  // namespace ll
