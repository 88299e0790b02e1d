// The WebAssembly entry: C exports over WebApp for the page (app.js). Every call takes the app
// handle that ll_create returned; texts go in as UTF-8 pointers owned by the caller, and texts
// that come out stay valid until the next call of the same export.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "WebApp.h"

namespace {

// Set by the page on the module before ll_create: Module.llFetchScene(request, file) and
// Module.llError(message).
EM_JS(void, jsFetchScene, (int request, const char* file), { Module["llFetchScene"](request, UTF8ToString(file)); });
EM_JS(void, jsError, (const char* message), { Module["llError"](UTF8ToString(message)); });

// One audio source as the page reads it: 32 bytes.
struct VoiceRecord {
    std::uint32_t id;
    std::uint32_t file;   // text number
    std::uint32_t flags;  // 1 playing, 2 looping, 4 the music
    std::uint32_t starts;
    float volume;
    float length;
    double position;
};
static_assert(sizeof(VoiceRecord) == 32);

// What the page reads after each frame, in one place, so that a frame costs one call into the
// core rather than one for each thing it looks at: 14 words and a double.
struct FrameState {
    std::uint32_t steps;
    std::uint32_t drawChanged;  // 1 when the frame draws anything other than the frame before
    std::uint32_t drawData;     // the draw commands: address and count of words
    std::uint32_t drawSize;
    std::uint32_t textCount;
    std::uint32_t voices;  // the audio sources playing: address and count of VoiceRecords
    std::uint32_t voiceCount;
    std::uint32_t clipsVersion;
    std::uint32_t parentsRequested;  // taken: the page opens its parents' page
    std::uint32_t quitRequested;
    std::uint32_t soundChanged;     // 1 when more than the positions playing changed
    std::uint32_t settingsChanges;  // moves when the lesson logic changed the settings record
    std::uint32_t drawDirtyFrom;    // the words [from, to) of the draw commands this frame changed
    std::uint32_t drawDirtyTo;
    // Seconds of the core's time from this frame in which nothing changes without input (see
    // WebApp::quietUntil): 0 when something may, infinity when nothing is due.
    double quietFor;
};
static_assert(sizeof(FrameState) == 64);

struct WasmApp {
    WasmApp(const char* contentDir, std::uint64_t seed)
        : app({[](int request, const std::string& file) { jsFetchScene(request, file.c_str()); },
               [](const std::string& message) { jsError(message.c_str()); }},
              contentDir, seed) {}
    ll::WebApp app;
    FrameState state{};
    int settingsKind = 0;  // of the last ll_normal_settings
    std::vector<VoiceRecord> voices;
    // The text number of each voice's file by voice id (a source keeps its clip): looked up once.
    std::vector<std::uint32_t> fileIds;
    // The text numbers of the scene's clip files, as of clipsVersion.
    std::vector<std::uint32_t> clips;
    std::uint32_t clipsVersion = 0;
    std::string text;
};

}  // namespace

extern "C" {

// The asset files of the bundle, as empty stand-ins in the in-memory file system, so that the
// loader's checks of asset paths hold here as they do on disk. `list` is one path a line.
EMSCRIPTEN_KEEPALIVE void ll_make_placeholders(const char* dir, const char* list) {
    // C stdio rather than iostreams: iostreams would bring the locale machinery into the core.
    std::string_view rest(list);
    std::error_code ec;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.empty()) continue;
        const std::filesystem::path file = std::filesystem::path(dir) / line;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) std::fclose(f);
    }
}

// `seed`: a whole number below 2^53 (a JavaScript number), for the game's draw.
EMSCRIPTEN_KEEPALIVE WasmApp* ll_create(const char* contentDir, double seed) {
    return new WasmApp(contentDir, static_cast<std::uint64_t>(seed));
}

EMSCRIPTEN_KEEPALIVE int ll_configure(WasmApp* w, const char* sceneTable, const char* audioIndex) {
    return w->app.configure(sceneTable, audioIndex) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void ll_add_scene(WasmApp* w, const char* file, const char* text) {
    w->app.addSceneText(file, text);
}

// A background fetch done: `text` null when it failed, with `why`.
EMSCRIPTEN_KEEPALIVE void ll_scene_arrived(WasmApp* w, int request, const char* text, const char* why) {
    w->app.sceneArrived(request, text ? std::optional<std::string>(text) : std::nullopt, why ? why : "");
}

EMSCRIPTEN_KEEPALIVE void ll_start(WasmApp* w, const char* scene) { w->app.start(scene); }

// One presented frame (`afterQuiet`: the first after the page presented none while the core was
// quiet, which runs every step owed); returns where its FrameState is.
EMSCRIPTEN_KEEPALIVE const FrameState* ll_frame(WasmApp* w, double seconds, int afterQuiet) {
    const int steps = afterQuiet ? w->app.frameAfterQuiet(seconds) : w->app.frame(seconds);
    w->voices.clear();
    for (const ll::AudioVoice& v : w->app.playingVoices()) {
        if (v.id >= w->fileIds.size()) w->fileIds.resize(v.id + 64, UINT32_MAX);
        std::uint32_t& file = w->fileIds[v.id];
        if (file == UINT32_MAX) file = w->app.textId(*v.file);
        w->voices.push_back({v.id, file, (v.playing ? 1u : 0u) | (v.loop ? 2u : 0u) | (v.music ? 4u : 0u), v.starts,
                             v.volume, v.length, v.position});
    }
    const auto address = [](const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); };
    FrameState& s = w->state;
    s.steps = static_cast<std::uint32_t>(steps);
    s.drawChanged = w->app.drawingChanged() ? 1 : 0;
    s.drawData = address(w->app.drawing().data());
    s.drawSize = static_cast<std::uint32_t>(w->app.drawing().size());
    s.textCount = static_cast<std::uint32_t>(w->app.textCount());
    s.voices = address(w->voices.data());
    s.voiceCount = static_cast<std::uint32_t>(w->voices.size());
    s.clipsVersion = w->app.clipsVersion();
    s.parentsRequested = w->app.takeParentsPageRequest() ? 1 : 0;
    s.quitRequested = w->app.quitRequested() ? 1 : 0;
    s.soundChanged = w->app.soundChanged() ? 1 : 0;
    s.settingsChanges = w->app.settingsChanges();
    s.drawDirtyFrom = w->app.drawingDirty().first;
    s.drawDirtyTo = w->app.drawingDirty().second;
    s.quietFor = std::max(0.0, w->app.quietUntil() - w->app.time());
    return &s;
}

EMSCRIPTEN_KEEPALIVE void ll_resume(WasmApp* w) { w->app.resume(); }
// The core's time: that of the last step run, in seconds.
EMSCRIPTEN_KEEPALIVE double ll_time(WasmApp* w) { return w->app.time(); }
EMSCRIPTEN_KEEPALIVE void ll_tap(WasmApp* w, int finger, float x, float y) { w->app.tap(finger, x, y); }
EMSCRIPTEN_KEEPALIVE void ll_move(WasmApp* w, int finger, float x, float y) { w->app.move(finger, x, y); }
EMSCRIPTEN_KEEPALIVE void ll_release(WasmApp* w, int finger) { w->app.release(finger); }
EMSCRIPTEN_KEEPALIVE void ll_release_all(WasmApp* w) { w->app.releaseAll(); }
EMSCRIPTEN_KEEPALIVE int ll_takes_tap_at(WasmApp* w, float x, float y) { return w->app.takesTapAt(x, y) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void ll_back(WasmApp* w) { w->app.back(); }
// The record's kind, as ll::RecordKind numbers it: 0 none, 1 usable, 2 a newer app's, 3 unusable.
EMSCRIPTEN_KEEPALIVE int ll_set_settings(WasmApp* w, const char* text) {
    return static_cast<int>(w->app.setSettings(text));
}
EMSCRIPTEN_KEEPALIVE const char* ll_settings_problem(WasmApp* w) { return w->app.settingsProblem().c_str(); }
// A record as the core would read it, not taken: its text as the core writes it, its kind after.
EMSCRIPTEN_KEEPALIVE const char* ll_normal_settings(WasmApp* w, const char* text) {
    ll::RecordKind kind;
    w->text = ll::WebApp::normalSettings(text, kind);
    w->settingsKind = static_cast<int>(kind);
    return w->text.c_str();
}
EMSCRIPTEN_KEEPALIVE int ll_normal_settings_kind(WasmApp* w) { return w->settingsKind; }
EMSCRIPTEN_KEEPALIVE const char* ll_settings(WasmApp* w) {
    w->text = w->app.settingsText();
    return w->text.c_str();
}
// The parents' gate's question: asked anew, its prompt; the numerals in their order (9 ints);
// an answer at the page's clock in seconds: 0 right, 1 wrong, 2 locked.
EMSCRIPTEN_KEEPALIVE const char* ll_question_ask(WasmApp* w) {
    w->app.question().ask();
    w->text = w->app.question().prompt();
    return w->text.c_str();
}
EMSCRIPTEN_KEEPALIVE const int* ll_question_order(WasmApp* w) { return w->app.question().order().data(); }
EMSCRIPTEN_KEEPALIVE int ll_question_answer(WasmApp* w, int numeral, double now) {
    return static_cast<int>(w->app.question().answer(numeral, now));
}
EMSCRIPTEN_KEEPALIVE double ll_question_locked_until(WasmApp* w) { return w->app.question().lockedUntil(); }
EMSCRIPTEN_KEEPALIVE void ll_question_lock_until(WasmApp* w, double until) { w->app.question().lockUntil(until); }

// Play time of the child playing on a local date: 0 free, 1 the music softens, 2 rest.
EMSCRIPTEN_KEEPALIVE int ll_play(WasmApp* w, const char* day, double seconds) {
    return static_cast<int>(w->app.play(day, seconds));
}
// A parent's change to the children (ll::addChild and the rest): op 0 add (text: the name),
// 1 remove, 2 reset, 3 rename (text), 4 picture (text: the animal), 5 choose. 1 when done.
EMSCRIPTEN_KEEPALIVE int ll_child(WasmApp* w, int op, int child, const char* text) {
    return w->app.changeChild(static_cast<ll::WebApp::ChildChange>(op), child, text ? text : "") ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void ll_set_system_reduced_motion(WasmApp* w, int on) { w->app.setSystemReducedMotion(on != 0); }
EMSCRIPTEN_KEEPALIVE int ll_reduced_motion(WasmApp* w) { return w->app.reducedMotion() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const char* ll_scene_name(WasmApp* w) { return w->app.sceneName().c_str(); }

EMSCRIPTEN_KEEPALIVE const char* ll_text(WasmApp* w, std::uint32_t id) {
    const std::string* t = w->app.text(id);
    return t ? t->c_str() : "";
}

// The clip files the scene can play, as text numbers: read again when FrameState's version changed.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* ll_clips(WasmApp* w) {
    if (w->clipsVersion != w->app.clipsVersion() || w->clips.size() != w->app.clips().size()) {
        w->clips.clear();
        for (const std::string& file : w->app.clips()) w->clips.push_back(w->app.textId(file));
        w->clipsVersion = w->app.clipsVersion();
    }
    return w->clips.data();
}
EMSCRIPTEN_KEEPALIVE int ll_clip_count(WasmApp* w) { return static_cast<int>(w->app.clips().size()); }

EMSCRIPTEN_KEEPALIVE const char* ll_describe(WasmApp* w, const char* typeName) {
    w->text = w->app.describe(typeName);
    return w->text.c_str();
}

EMSCRIPTEN_KEEPALIVE void ll_trace_record(WasmApp* w) { w->app.recordTrace(); }
EMSCRIPTEN_KEEPALIVE const char* ll_trace_take(WasmApp* w) {
    w->text = w->app.takeTrace();
    return w->text.c_str();
}

}  // extern "C"
