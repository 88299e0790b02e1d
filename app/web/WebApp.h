#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AudioMirror.h"
#include "DrawBuffer.h"
#include "WebScenes.h"
#include "content/ComponentRegistry.h"
#include "host/FrameClock.h"
#include "host/World.h"
#include "render/DrawList.h"
#include "render/ShapePath.h"
#include "render/TapFeedback.h"
#include "settings/AdultQuestion.h"
#include "settings/Family.h"
#include "settings/Settings.h"

namespace ll {

// What the web app asks of the page.
struct WebHost {
    std::function<void(int request, const std::string& file)> fetchScene;  // answer with sceneArrived
    std::function<void(const std::string& message)> error;
};

// The web platform over the core: the world, the scenes the page fetched, the live clock, taps
// and the back key in, and out the drawing and the sound state of each presented frame. Portable
// C++: the wasm entry is a thin layer of exports over it, and native tests drive it directly.
class WebApp {
public:
    // `seed` seeds the game's draw: the page takes the clock, so each visit asks in its own order.
    WebApp(WebHost host, std::filesystem::path contentDir, std::uint64_t seed = 1);
    ~WebApp();

    // The bundle's scene table (JSON {name: file}) and the audio index text. False, with the
    // faults reported, when either is unreadable.
    bool configure(std::string_view sceneTable, std::string_view audioIndex);
    void addSceneText(const std::string& file, std::string text) { scenes_.addText(file, std::move(text)); }
    void sceneArrived(int request, std::optional<std::string> text, const std::string& why = {});

    // Asks for the first scene; it is built by the first frame.
    void start(std::string_view sceneName);

    // One presented frame: `seconds` of real time since the last one run as whole steps (at most
    // 15; the rest dropped), then the drawing and the sound state are brought up to date.
    // Returns the number of steps run.
    int frame(double seconds);
    // A frame after the page presented none while the stage was quiet (quietUntil): every step owed
    // runs, up to kMaxStepsAfterQuiet (more than that is a stall, dropped as frame() drops it).
    int frameAfterQuiet(double seconds);
    static constexpr int kMaxStepsAfterQuiet = 600;
    // The core's time up to which nothing on the stage or in the sound changes without input (see
    // World::quietUntil): the page may present no frame before it, and then run the steps owed in
    // one frameAfterQuiet. The time now when it cannot tell; +infinity when nothing is due at all.
    double quietUntil() const;
    // The core's time (that of the last step run).
    double time() const { return world_.time(); }
    // After a pause (the page hidden) the time that passed is not made up.
    void resume() { clock_.reset(); }

    // Fingers, by the page's number for each (a pointer id), at design-space points. A finger that
    // comes down taps there at once and stays pressed until it lifts or slides off the button it
    // pressed (a press held on the parents' button opens the gate). Each finger is its own press:
    // one resting on the glass blocks no other, and the latest press is the one held. The core
    // takes one tap a step, the first: another finger landing before that step is answered on the
    // screen alone (its ripple), so a palm never presses two things at once. All reach the core in
    // its next step.
    void tap(int finger, float x, float y);
    void move(int finger, float x, float y);
    void release(int finger);
    // Every finger is let go (the page took them: its parents' page opened, the window lost focus).
    void releaseAll();
    // Whether a tap at the point would reach a button now (the page shows a hand pointer there).
    bool takesTapAt(float x, float y) const;
    // The back key, in the core's next step.
    void back();

    // The web app's first record (nothing stored yet, or nothing usable): the defaults, but with
    // "stay in the app" on, so that no back gesture of a child leaves the page.
    static Settings firstRecord() {
        Settings s;
        s.stayInApp = true;
        return s;
    }
    // The parents' settings record (JSON, as stored by the page), taken whatever its kind (an
    // unusable one is the first record); its kind tells the page whether it may store over it.
    // settingsText() is the record as it now stands, to be stored when it differs.
    RecordKind setSettings(std::string_view text) {
        changedFromOutside_ = true;
        SettingsRecord r = readSettingsRecord(text);
        settings_ =
            r.kind == RecordKind::None || r.kind == RecordKind::Unusable ? firstRecord() : std::move(r.settings);
        settingsProblem_ = std::move(r.problem);
        return r.kind;
    }
    std::string settingsText() const { return writeSettings(settings_); }
    const Settings& settings() const { return settings_; }
    // Why something of the last record given was not used (empty when everything was).
    const std::string& settingsProblem() const { return settingsProblem_; }
    // A record read as setSettings would, without taking it: its kind and the text it reads as.
    static std::string normalSettings(std::string_view text, RecordKind& kind) {
        const SettingsRecord r = readSettingsRecord(text);
        kind = r.kind;
        return writeSettings(kind == RecordKind::None || kind == RecordKind::Unusable ? firstRecord() : r.settings);
    }
    // Counts the changes the lesson logic made to the record (the page stores it when this moves).
    std::uint32_t settingsChanges() const { return settingsChanges_.count; }
    // True once after the parent gate opened: the page shows its parents' page.
    bool takeParentsPageRequest() { return world_.takeParentsPageRequest(); }

    // The question behind the parents' gate (seeded with the app), on the page's clock.
    AdultQuestion& question() { return question_; }

    // Time for a break: `seconds` of play just now for the child playing, on the local `day`
    // ("YYYY-MM-DD"); what the time now calls for.
    PlayTime play(std::string_view day, double seconds) {
        addPlayTime(settings_, day, seconds);
        return playTime(settings_, day);
    }

    // A parent's change to the children of the record (settings/Family.h); true when done.
    enum class ChildChange { Add, Remove, Reset, Rename, Picture, Choose };
    bool changeChild(ChildChange change, int child, std::string_view text);

    // Zooms and wiggles drawn as short fades, pulses still: the parents' switch in the record,
    // or the system's setting that the page passes on.
    void setSystemReducedMotion(bool on) {
        changedFromOutside_ = changedFromOutside_ || on != systemReducedMotion_;
        systemReducedMotion_ = on;
    }
    bool reducedMotion() const { return systemReducedMotion_ || settings_.reducedMotion; }

    bool quitRequested() const { return world_.quitRequested(); }
    const std::string& sceneName() const { return world_.sceneName(); }
    const World& world() const { return world_; }

    const DrawBuffer& drawing() const { return drawing_; }
    const DrawList& drawList() const { return list_; }
    // Whether the last frame() drew anything other than the frame before it: the page hands a
    // frame like the last to no one.
    bool drawingChanged() const { return drawingChanged_; }
    // The words [first, second) of drawing() that the last frame() changed, when it changed any:
    // a frame where a few items moved rewrites only their commands' placement.
    std::pair<std::uint32_t, std::uint32_t> drawingDirty() const { return dirty_; }
    // The sound state: the sources playing now, and the clip files the scene can play (a new
    // version whenever they change), as of the last presented frame.
    const std::vector<AudioVoice>& playingVoices() const { return audio_.playing(); }
    const std::vector<std::string>& clips() const { return audio_.clips(); }
    std::uint32_t clipsVersion() const { return audio_.clipsVersion(); }
    // Whether the last presented frame changed the sound in more than the positions playing.
    bool soundChanged() const { return audio_.changed(); }
    const std::string* text(std::uint32_t id) const { return drawing_.strings.text(id); }
    std::size_t textCount() const { return drawing_.strings.size(); }
    // The number of a text in the string table, e.g. a clip file.
    std::uint32_t textId(std::string_view s) { return drawing_.strings.id(s); }

    // For tests and the console: every object carrying a component of the type, one a line:
    // "path<TAB>x<TAB>y<TAB>tappable": the centre of its first picture on the stage (or of its
    // origin when it shows none), tappable when a tap there would reach its button.
    std::string describe(std::string_view typeName) const;

    // Trace lines recorded since the last call (the recording is off until first asked for).
    void recordTrace();
    std::string takeTrace();

private:
    // What an item of the last encoded frame drew, its texts by string-table number (the item's
    // own views may be gone with their objects).
    struct Drawn {
        Affine world;
        float opacity = 0.0f;
        VisualLook look;
        std::uint32_t text = 0;
        std::uint32_t picture = 0;
    };
    void redraw();
    int run(int steps);
    // Whether list_ draws what the last encoded frame drew; keeps list_ as drawn when not.
    bool drawsAsBefore();
    // Rewrites the placement of the items refreshDrawList drew again; false (nothing written) when
    // one of them changed more than its placement.
    bool placeAgain();

    WebHost host_;
    ComponentRegistry registry_;
    WebScenes scenes_;
    Settings settings_ = firstRecord();  // the world keeps a reference to it, and to the count of its changes
    SettingsChanges settingsChanges_;
    World world_;
    std::string settingsProblem_;
    FrameClock clock_;
    AudioMirror audio_;
    DrawList list_;
    TapFeedback feedback_;
    std::vector<PathOp> scratch_;
    DrawBuffer drawing_;
    bool drawingChanged_ = false;
    bool decorated_ = false;          // the list shown carries tap feedback
    std::optional<int> pressFinger_;  // the finger of the core's press, while it is down
    AdultQuestion question_;
    bool systemReducedMotion_ = false;
    bool tapQueued_ = false;  // a tap waits for the next step
    // The page changed what the next step sees (the settings, the children, reduced motion, a scene
    // fetched): until a step has run, the core cannot say it stays quiet.
    bool changedFromOutside_ = false;
    std::vector<Drawn> drawn_;
    std::vector<std::uint32_t> starts_;  // the word where each item's command starts
    std::pair<std::uint32_t, std::uint32_t> dirty_{0, 0};
    std::string trace_;
};

}  // namespace ll
