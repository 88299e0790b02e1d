#include "WebApp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "DrawEncoder.h"
#include "content/AudioIndex.h"
#include "host/Button.h"
#include "json/StrictJson.h"
#include "registry/StandardRegistry.h"
#include "render/HitTest.h"
#include "render/ShapePath.h"

namespace ll {

namespace {

// A place on the stage for describe(), to a hundredth of a unit ("300", "231.5", "-12.25"): one
// formatting of the number, where the trace's shortest exact form tries up to nine.
std::string stageNumber(float value) {
    char text[32];
    const double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
    int n = std::snprintf(text, sizeof text, "%.2f", rounded == 0.0 ? 0.0 : rounded);
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return "0";
    if (std::strchr(text, '.')) {
        while (text[n - 1] == '0') --n;
        if (text[n - 1] == '.') --n;
    }
    return std::string(text, static_cast<std::size_t>(n));
}

WorldOptions gameSeeded(std::uint64_t seed) {
    WorldOptions options;
    options.seed = seed;
    return options;
}

}  // namespace

WebApp::WebApp(WebHost host, std::filesystem::path contentDir, std::uint64_t seed)
    : host_(std::move(host)),
      registry_(makeStandardRegistry()),
      scenes_(registry_, std::move(contentDir),
              [this](int request, const std::string& file) {
                  if (host_.fetchScene) host_.fetchScene(request, file);
              }),
      world_(scenes_, gameSeeded(seed)),
      clock_(world_.options().step),
      question_(seed) {
    world_.onError = [this](const std::string& e) {
        if (host_.error) host_.error(e);
    };
    world_.attach(settings_);
    world_.attach(settingsChanges_);
    installHitTest(world_);
}

WebApp::~WebApp() = default;

// Both inputs are handled even if the first is unreadable, so one call reports the faults of both.
// An unreadable table leaves no scene files at all, and entries whose value is not a string are
// passed over.
bool WebApp::configure(std::string_view sceneTable, std::string_view audioIndex) {
    bool ok = true;
    JsonDocument document;
    const JsonValue& table = document.root();
    std::map<std::string, std::string, std::less<>> files;
    if (parseStrictJson(sceneTable, document) || !table.is_object()) {
        if (host_.error) host_.error("bundle.json: /scenes: the scene table is an object {name: file}");
        ok = false;
    } else {
        for (const auto& [name, file] : table.items())
            if (file.is_string()) files.emplace(name, file.get<std::string>());
    }
    scenes_.setSceneFiles(std::move(files));
    std::vector<std::string> errors;
    AudioFileCache cache = audioCacheFromIndexText(audioIndex, std::string(kAudioIndexFile), errors);
    for (const std::string& e : errors)
        if (host_.error) host_.error(e);
    scenes_.setAudioCache(std::move(cache));
    return ok && errors.empty();
}

void WebApp::sceneArrived(int request, std::optional<std::string> text, const std::string& why) {
    changedFromOutside_ = true;
    scenes_.arrived(request, std::move(text), why);
}

void WebApp::start(std::string_view sceneName) {
    world_.loadSceneNow(sceneName);
    // Time gathered before the start is not run as steps of the first scene.
    clock_.reset();
}

int WebApp::frame(double seconds) { return run(clock_.advance(seconds)); }

int WebApp::frameAfterQuiet(double seconds) { return run(clock_.advance(seconds, kMaxStepsAfterQuiet)); }

double WebApp::quietUntil() const {
    const double now = world_.time();
    if (tapQueued_ || changedFromOutside_ || decorated_ || drawing_.size() == 0 || !feedback_.idle(now) ||
        !posesRest(list_))
        return now;
    return world_.quietUntil();
}

int WebApp::run(int steps) {
    // The first frame builds the first scene at once, so something is drawn without waiting a step.
    if (!world_.started() && steps == 0) steps = 1;
    int ran = 0;
    for (; ran < steps && !world_.quitRequested(); ++ran) world_.step();
    if (ran > 0) tapQueued_ = changedFromOutside_ = false;
    drawingChanged_ = false;
    if (ran > 0 || drawing_.size() == 0) redraw();
    return ran;
}

void WebApp::redraw() {
    // A stage at rest (nothing changed since the list was built, no tap answered on the screen now
    // or in the list shown) is neither built nor looked at again: the page keeps what it has. One
    // where only some poses moved has only those items drawn again and their placement rewritten.
    const double now = world_.time();
    const bool feedback = !feedback_.idle(now);
    // A change of reduced motion draws every pose again, calm or not.
    const bool calmChanged = list_.reducedMotion != reducedMotion();
    list_.reducedMotion = reducedMotion();
    DrawRefresh refresh = DrawRefresh::Rebuilt;
    if (feedback || decorated_ || calmChanged || drawing_.size() == 0)
        buildDrawList(world_, list_);
    else
        refresh = refreshDrawList(world_, list_);
    if (refresh == DrawRefresh::Patched && !placeAgain()) refresh = DrawRefresh::Rebuilt;
    if (refresh == DrawRefresh::Rebuilt) {
        feedback_.decorate(list_, now);
        decorated_ = feedback;
        // A list like the last (a pose that came back where it was) is not encoded again.
        if (!drawsAsBefore()) {
            encodeDrawList(list_, drawing_, scratch_, &starts_);
            drawingChanged_ = drawing_.changed();
            if (drawingChanged_) dirty_ = {0, static_cast<std::uint32_t>(drawing_.size())};
        }
    }
    audio_.update(world_);
}

bool WebApp::drawsAsBefore() {
    bool same = drawing_.size() > 0 && list_.items.size() == drawn_.size();
    drawn_.resize(list_.items.size());
    for (std::size_t i = 0; i < list_.items.size(); ++i) {
        const DrawItem& item = list_.items[i];
        Drawn now{item.world, item.opacity, item.look, drawing_.strings.id(item.text),
                  drawing_.strings.id(item.picture)};
        Drawn& before = drawn_[i];
        if (same && before.world == now.world && before.opacity == now.opacity && before.look == now.look &&
            before.text == now.text && before.picture == now.picture)
            continue;
        same = false;
        before = now;
    }
    return same;
}

bool WebApp::placeAgain() {
    if (list_.items.size() != drawn_.size() || starts_.size() != drawn_.size()) return false;
    // Only the placement of an item can move with a pose: anything else is encoded again whole.
    for (const std::uint32_t i : list_.patched) {
        const DrawItem& item = list_.items[i];
        const Drawn& before = drawn_[i];
        if (!(before.look == item.look) || before.text != drawing_.strings.id(item.text) ||
            before.picture != drawing_.strings.id(item.picture))
            return false;
    }
    std::uint32_t from = UINT32_MAX, to = 0;
    for (const std::uint32_t i : list_.patched) {
        const DrawItem& item = list_.items[i];
        Drawn& before = drawn_[i];
        if (before.world == item.world && before.opacity == item.opacity) continue;
        before.world = item.world;
        before.opacity = item.opacity;
        if (!encodePlacement(item, starts_[i], drawing_)) continue;
        from = std::min(from, starts_[i]);
        to = std::max(to, starts_[i] + 8);
    }
    if (from < to) {
        drawingChanged_ = true;
        dirty_ = {from, to};
    }
    return true;
}

void WebApp::tap(int finger, float x, float y) {
    feedback_.tapped(x, y, world_.nextFrameTime(), list_);
    if (tapQueued_) return;
    tapQueued_ = true;
    pressFinger_ = finger;
    // The finger stays down until it lifts: a press held on the parents' button opens the gate.
    world_.queueInput({InputEvent::Kind::TapAt, {}, x, y, "tap", std::numeric_limits<double>::infinity()});
}

void WebApp::move(int finger, float x, float y) {
    if (pressFinger_ == finger) world_.queueInput({InputEvent::Kind::Move, {}, x, y, "move", 0.0});
}

void WebApp::release(int finger) {
    if (pressFinger_ == finger) releaseAll();
}

void WebApp::releaseAll() {
    pressFinger_.reset();
    world_.queueInput({InputEvent::Kind::Release, {}, 0, 0, "release", 0.0});
}

bool WebApp::takesTapAt(float x, float y) const { return hitTest(list_, x, y) != nullptr; }

bool WebApp::changeChild(ChildChange change, int child, std::string_view text) {
    changedFromOutside_ = true;
    if (child < 0) return false;
    const auto i = static_cast<std::size_t>(child);
    switch (change) {
        case ChildChange::Add: return addChild(settings_, text);
        case ChildChange::Remove: return removeChild(settings_, i);
        case ChildChange::Reset: return resetChild(settings_, i);
        case ChildChange::Rename: return renameChild(settings_, i, text);
        case ChildChange::Picture: return setAnimal(settings_, i, text);
        case ChildChange::Choose: return chooseChild(settings_, i);
    }
    return false;
}

void WebApp::back() { world_.queueInput({InputEvent::Kind::Back, {}, 0, 0, "back key"}); }

std::string WebApp::describe(std::string_view typeName) const {
    // Looked up a few times a second while the stage moves (the page's controls follow it): each
    // object's first picture and the items a tap could reach (as hitTest takes them, topmost
    // first) are found in one pass over the list, not one for each object.
    std::unordered_map<const Object*, const DrawItem*> firstPicture;
    std::vector<const DrawItem*> tappable;
    for (const DrawItem& item : list_.items) {
        if (!item.object) continue;
        firstPicture.emplace(item.object, &item);
        const Button* button = item.object->get<Button>();
        if (button && button->acceptsTaps()) tappable.push_back(&item);
    }
    const auto hit = [&](float x, float y) -> const Object* {
        for (auto it = tappable.rbegin(); it != tappable.rend(); ++it) {
            float lx = 0.0f, ly = 0.0f;
            if ((*it)->world.unmap(x, y, lx, ly) && localContains((*it)->look, lx, ly)) return (*it)->object;
        }
        return nullptr;
    };
    std::string out;
    world_.forEachObject([&](const Object& o) {
        if (!o.getByTypeName(typeName)) return;
        const auto found = firstPicture.find(&o);
        const DrawItem* picture = found == firstPicture.end() ? nullptr : found->second;
        float x = 0.0f, y = 0.0f;
        if (picture) {
            x = picture->world.e;
            y = picture->world.f;
        }
        const bool takes = picture && hit(x, y) == &o;
        out += o.path() + '\t' + stageNumber(x) + '\t' + stageNumber(y) + '\t' + (takes ? "1" : "0") + '\n';
    });
    return out;
}

void WebApp::recordTrace() {
    if (world_.trace().on()) return;
    world_.trace().setSink([this](std::string_view line) {
        trace_ += line;
        trace_ += '\n';
    });
}

std::string WebApp::takeTrace() {
    std::string out;
    // Swapping leaves trace_ empty for the sink to go on filling.
    out.swap(trace_);
    return out;
}

}  // namespace ll
