// Feeds arbitrary bytes to the scene loader. Every input must either come back as faults, each one
// line "FILE: PLACE: message" of UTF-8, or as a blueprint that builds, passes or fails its components' checks,
// and runs a few frames with every button tapped and the back key pressed, tracing as it goes.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "content/SceneLoader.h"
#include "host/Button.h"
#include "host/Diagnostics.h"
#include "host/World.h"
#include "json/StrictJson.h"
#include "registry/StandardRegistry.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// No line break or other control character, and valid UTF-8: what oneLine leaves as it is.
bool isOneLine(const std::string& line) {
    return line.find_first_of("\r\n") == std::string::npos && ll::oneLine(line) == line;
}

void writeWav(const fs::path& path, std::uint32_t frames) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames * 2; ++i) out.put(0);
}

// A content folder for this process: audio/a.wav (0.25 s), audio/b.wav (no frames), audio/c.ogg
// (not audio), pictures/p.png, and a link that leads outside. Removed when the process exits normally.
struct Content {
    fs::path dir;
    ll::ComponentRegistry registry = ll::makeStandardRegistry();

    Content() {
        dir = fs::temp_directory_path() / ("ll-fuzz-content-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "audio");
        writeWav(dir / "audio" / "a.wav", 2000);
        writeWav(dir / "audio" / "b.wav", 0);
        std::ofstream(dir / "audio" / "c.ogg") << "OggS no audio here";
        fs::create_directories(dir / "pictures");
        std::ofstream(dir / "pictures" / "p.png") << "\x89PNG not decoded by the loader";
        std::error_code ec;
        fs::create_symlink("/etc/hostname", dir / "audio" / "out.wav", ec);
        static fs::path toRemove = dir;
        std::atexit([] {
            std::error_code e;
            fs::remove_all(toRemove, e);
        });
    }
};

// Gives the fuzzed scene for any name, so launchers and back buttons reload it.
class OneScene : public ll::SceneProvider {
public:
    explicit OneScene(ll::SceneLoad load) : load_(std::move(load)) {}
    ll::SceneLoad loadNow(std::string_view) override { return load_; }

private:
    ll::SceneLoad load_;
};

void checkTraceLine(std::string_view line) {
    ll::JsonDocument j;
    check(!ll::parseStrictJson(line, j) && j.root().is_object(), "a trace line is a JSON object");
    check(line.starts_with("{\"t\":"), "a trace line starts with t");
    check(line.find(",\"frame\":") != std::string_view::npos, "a trace line has a frame");
    check(j.root().contains("ev"), "a trace line has an event");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Content content;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ll::SceneLoad load = ll::parseScene(text, "fuzz.json", content.dir, content.registry);
    if (!load.blueprint) {
        check(!load.errors.empty(), "a refused file has faults");
        for (const std::string& e : load.errors) {
            check(e.starts_with("fuzz.json: ") && e.size() > 13, "a fault names its file");
            check(isOneLine(e), "a fault is one line of UTF-8");
        }
        return 0;
    }
    check(load.errors.empty(), "an accepted file has no faults");

    const std::string sceneName = load.blueprint->name;
    OneScene provider(load);
    ll::World world(provider);
    ll::Diagnostics faults("fuzz.json");
    world.build(*load.blueprint, faults);
    for (const std::string& e : faults.lines())
        check(isOneLine(e), "a fault of the scene's checks is one line of UTF-8");
    if (!faults.empty()) return 0;

    std::size_t lines = 0;
    world.trace().setSink([&](std::string_view line) {
        if (++lines <= 200) checkTraceLine(line);
    });
    world.onError = [](const std::string& e) {
        check(!e.empty(), "an error says something");
        check(isOneLine(e), "an error is one line of UTF-8");
    };
    world.loadSceneNow(sceneName);
    world.step();
    check(world.sceneName() == sceneName, "the scene became current");
    std::vector<std::string> buttons;
    world.forEachObject([&](ll::Object& o) {
        if (o.get<ll::Button>()) buttons.push_back(o.path());
    });
    for (int frame = 0; frame < 40 && !world.quitRequested(); ++frame) {
        if (frame < static_cast<int>(buttons.size()) && frame < 16)
            world.queueInput({ll::InputEvent::Kind::Tap, buttons[static_cast<std::size_t>(frame)], 0, 0, "fuzz"});
        if (frame == 30) world.queueInput({ll::InputEvent::Kind::Back, {}, 0, 0, "fuzz"});
        world.step();
    }
    return 0;
}
