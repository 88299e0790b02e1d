#include "host/World.h"

#include <algorithm>

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Diagnostics.h"

namespace ll {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().resumeAt = h.promise().world->time() + seconds;
}

World::World(SceneProvider& scenes, WorldOptions options) : scenes_(scenes), options_(options) { pointer_.reserve(64); }

World::~World() {
    for (RunningRoutine& r : routines_) r.handle.destroy();
    routines_.clear();
    trace_.setSink(nullptr);
    pendingNow_.reset();
    background_.clear();
    sceneRoots_.clear();
    keptRoots_.clear();
}

void World::reportError(const std::string& message) const {
    if (onError) onError(message);
}

namespace {

// `path` is the object's path, a buffer that each child extends with its name and gives back.
void buildObject(World& world, const ObjectBlueprint& bp, Object* parent, std::string& path,
                 std::vector<std::unique_ptr<Object>>& roots, SceneIndex& index,
                 std::vector<std::pair<const ComponentBlueprint*, Component*>>& links) {
    auto object = std::make_unique<Object>(world, bp.name);
    object->reserve(bp.components.size(), bp.children.size());
    object->setActive(bp.active);
    object->setTransform(bp.transform);
    for (const ComponentBlueprint& cb : bp.components) {
        Component& c = object->addComponent(cb.make());
        if (cb.link) links.emplace_back(&cb, &c);
    }
    Object* raw = object.get();
    index.add(path, raw);
    if (parent)
        parent->addChild(std::move(object));
    else
        roots.push_back(std::move(object));
    for (const ObjectBlueprint& child : bp.children) {
        const std::size_t length = path.size();
        path += '/';
        path += child.name;
        buildObject(world, child, raw, path, roots, index, links);
        path.resize(length);
    }
}

}  // namespace

std::vector<std::unique_ptr<Object>> World::build(const SceneBlueprint& blueprint, Diagnostics& faults) {
    std::vector<std::unique_ptr<Object>> roots;
    SceneIndex index;
    std::vector<std::pair<const ComponentBlueprint*, Component*>> links;
    std::string path;
    for (const ObjectBlueprint& root : blueprint.roots) {
        path = root.name;
        buildObject(*this, root, nullptr, path, roots, index, links);
    }
    for (auto& [cb, c] : links) cb->link(*c, index);
    checking_ = &roots;
    for (const auto& root : roots)
        forEachInTree(*root, [&](Object& o) {
            for (const auto& c : o.components()) c->Validate(faults);
        });
    checking_ = nullptr;
    return roots;
}

std::unique_ptr<World::StagedScene> World::stage(const SceneLoad& load) {
    for (const std::string& e : load.errors) reportError(e);
    if (!load.blueprint) return nullptr;
    Diagnostics faults(load.blueprint->file);
    auto staged = std::make_unique<StagedScene>();
    staged->name = load.blueprint->name;
    staged->roots = build(*load.blueprint, faults);
    // Warnings are for `check`; only errors refuse the scene.
    if (faults.hasErrors()) {
        for (const std::string& e : faults.lines()) reportError(e);
        return nullptr;
    }
    return staged;
}

void World::loadSceneNow(std::string_view name) {
    trace_.load(name, false);
    if (auto staged = stage(scenes_.loadNow(name))) pendingNow_ = std::move(staged);
}

void World::loadSceneInBackground(std::string_view name) {
    if (background_.size() >= kMaxBackgroundLoads) {
        // Each pending load holds a whole built scene: a flood of requests in one frame must not
        // hold thousands of them.
        reportError(oneLine("scenes: " + std::string(name) + ": " + std::to_string(kMaxBackgroundLoads) +
                            " scenes are loading already; this load is dropped"));
        return;
    }
    trace_.load(name, true);
    auto load = std::make_shared<BackgroundLoad>();
    load->name = std::string(name);
    load->readyAt = time_ + options_.backgroundLoadDelay;
    background_.push_back(load);
    std::weak_ptr<BackgroundLoad> weak = load;
    scenes_.loadInBackground(name, [this, weak](const SceneLoad& result) {
        auto pending = weak.lock();
        if (!pending) return;
        pending->arrived = true;
        pending->scene = stage(result);
    });
}

bool World::loadPending() const { return pendingNow_ || !background_.empty(); }

void World::replaceScene(std::unique_ptr<StagedScene> scene) {
    // A destroy asked for between frames would otherwise point into the scene freed here.
    if (!destroyQueue_.empty()) applyDestroys();
    // The old scene ends: its objects are destroyed; routines they own never resume.
    sceneRoots_.clear();
    sceneName_ = scene->name;
    sceneRoots_ = std::move(scene->roots);
    treeChanged();
    trace_.scene(sceneName_);

    std::vector<Component*> fresh;
    for (const auto& root : sceneRoots_)
        forEachInTree(*root, [&](Object& o) {
            for (const auto& c : o.components()) fresh.push_back(c.get());
        });
    auto alive = [](Component* c) {
        for (const Object* o = &c->object(); o; o = o->parent())
            if (o->destroyRequested()) return false;
        return static_cast<bool>(c->liveness());
    };
    for (Component* c : fresh)
        if (alive(c) && c->object().activeInHierarchy()) c->Awake();
    for (Component* c : fresh)
        if (alive(c) && c->object().activeInHierarchy())
            if (auto* source = componentCast<AudioSource>(c)) source->startIfEnabled();
    for (Component* c : fresh)
        if (alive(c) && c->object().activeInHierarchy()) {
            c->started_ = true;
            c->Start();
        }
}

void World::pointerAt(PointerSample::Kind kind, float x, float y) {
    if (kind == PointerSample::Kind::Move && !pointerDown_) return;
    if (kind == PointerSample::Kind::Up && !pointerDown_) return;
    if (kind == PointerSample::Kind::Down && pointerDown_)
        pointer_.push_back({PointerSample::Kind::Up, pointerX_, pointerY_});
    pointerDown_ = kind != PointerSample::Kind::Up;
    pointerX_ = x;
    pointerY_ = y;
    pointer_.push_back({kind, x, y});
}

void World::deliverInput() {
    pointer_.clear();
    // The queue's buffers are kept from frame to frame: a frame that only moves a finger allocates nothing.
    std::vector<InputEvent>& events = delivering_;
    events.clear();
    events.swap(input_);
    const bool dragging = drag_.on;
    for (size_t i = 0; i < events.size(); ++i) {
        InputEvent& e = events[i];
        if (e.kind == InputEvent::Kind::Release) {
            pressed_ = nullptr;
            drag_.on = false;
            pointerAt(PointerSample::Kind::Up, pointerX_, pointerY_);
            continue;
        }
        if (e.kind == InputEvent::Kind::Move) {
            // A finger that slides off the button it pressed lets go of it.
            if (pressed_ && (!hitTest || hitTest(*this, e.x, e.y) != pressed_.get())) pressed_ = nullptr;
            pointerAt(PointerSample::Kind::Move, e.x, e.y);
            continue;
        }
        if (e.kind == InputEvent::Kind::Back) {
            if (backDown_) {
                // The key is down in one frame per press: a second press waits for the next frame.
                input_.insert(input_.begin(), std::make_move_iterator(events.begin() + static_cast<long>(i)),
                              std::make_move_iterator(events.end()));
                break;
            }
            backDown_ = true;
            trace_.back();
            continue;
        }
        // Every press is the one finger's: a drag under way ends, its finger lifted.
        if (drag_.on) {
            drag_.on = false;
            pointerAt(PointerSample::Kind::Up, pointerX_, pointerY_);
        }
        if (e.kind == InputEvent::Kind::TapAt || e.kind == InputEvent::Kind::Drag) {
            pointerAt(PointerSample::Kind::Down, e.x, e.y);
            if (e.kind == InputEvent::Kind::TapAt && e.seconds <= 0.0) pointerAt(PointerSample::Kind::Up, e.x, e.y);
        }
        if (e.kind == InputEvent::Kind::Drag) {
            drag_.on = true;
            drag_.points.assign({e.x, e.y});
            drag_.points.insert(drag_.points.end(), e.path.begin(), e.path.end());
            drag_.length = 0.0f;
            for (std::size_t k = 2; k + 1 < drag_.points.size(); k += 2)
                drag_.length +=
                    std::hypot(drag_.points[k] - drag_.points[k - 2], drag_.points[k + 1] - drag_.points[k - 1]);
            drag_.since = time_;
            drag_.seconds = e.seconds;
        }
        press(e);
    }
    // A drag begun in an earlier frame moves on (the frame it began holds its first point only).
    if (dragging && drag_.on) moveDrag();
}

void World::moveDrag() {
    const double fraction = drag_.seconds > 0.0 ? std::min(1.0, (time_ - drag_.since) / drag_.seconds) : 1.0;
    const bool last = fraction >= 1.0 || reached(drag_.since + drag_.seconds);
    float left = last ? drag_.length : static_cast<float>(fraction) * drag_.length;
    float x = drag_.points[drag_.points.size() - 2];
    float y = drag_.points.back();
    for (std::size_t k = 2; !last && k + 1 < drag_.points.size(); k += 2) {
        const float x0 = drag_.points[k - 2], y0 = drag_.points[k - 1];
        const float piece = std::hypot(drag_.points[k] - x0, drag_.points[k + 1] - y0);
        if (left <= piece || k + 3 >= drag_.points.size()) {
            const float t = piece > 0.0f ? std::min(1.0f, left / piece) : 1.0f;
            x = x0 + (drag_.points[k] - x0) * t;
            y = y0 + (drag_.points[k + 1] - y0) * t;
            break;
        }
        left -= piece;
    }
    if (pressed_ && (!hitTest || hitTest(*this, x, y) != pressed_.get())) pressed_ = nullptr;
    pointerAt(PointerSample::Kind::Move, x, y);
    if (last) {
        pointerAt(PointerSample::Kind::Up, x, y);
        pressed_ = nullptr;
        drag_.on = false;
    }
}

Object* World::press(const InputEvent& e) {
    lastTouch_ = time_;
    Object* target = nullptr;
    std::string error;
    if (e.kind == InputEvent::Kind::Tap || e.kind == InputEvent::Kind::Hold) {
        target = findObject(e.target, &error);
        if (target && !target->get<Button>()) {
            error = "'" + target->path() + "' has no button";
            target = nullptr;
        }
    } else {
        target = hitTest ? hitTest(*this, e.x, e.y) : nullptr;
        if (!target) {
            pressed_ = nullptr;  // a tap that hits no button presses nothing, and lifts the press down
            return nullptr;
        }
    }
    if (!target) {
        const std::string message = (e.origin.empty() ? std::string("input") : e.origin) + ": " + error;
        if (onInputError)
            onInputError(e, message);
        else
            reportError(message);
        return nullptr;
    }
    target->get<Button>()->tap();
    // A new press replaces one still down: there is one finger. A drag holds its press until it lifts.
    const double seconds = e.kind == InputEvent::Kind::Drag ? std::numeric_limits<double>::infinity() : e.seconds;
    pressed_ = seconds > 0.0 ? target : nullptr;
    pressedSince_ = time_;
    pressedLength_ = seconds;
    return target;
}

void World::requestParentsPage() {
    trace_.parents();
    parentsPageRequested_ = true;
}

void World::startRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    h.promise().world = this;
    h.resume();  // runs up to its first wait
    if (h.done()) {
        h.destroy();
        return;
    }
    routines_.push_back({owner.liveness(), h});
}

void World::runRoutines() {
    for (size_t i = 0; i < routines_.size();) {
        RunningRoutine r = routines_[i];
        if (r.owner.expired()) {
            r.handle.destroy();
            routines_.erase(routines_.begin() + static_cast<long>(i));
            continue;
        }
        if (reached(r.handle.promise().resumeAt)) {
            r.handle.resume();
            if (quit_) return;
            if (r.handle.done()) {
                r.handle.destroy();
                routines_.erase(routines_.begin() + static_cast<long>(i));
                continue;
            }
        }
        ++i;
    }
}

void World::destroy(Object& object) {
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    picturesChanged();
    destroyQueue_.push_back(&object);
}

void World::applyDestroys() {
    std::vector<Object*> queue;
    queue.swap(destroyQueue_);
    // Every request is traced and marked dead before anything is freed: an object whose ancestor is
    // also queued dies with that ancestor, so only the topmost ones are taken out of the tree.
    for (Object* o : queue) {
        trace_.destroy(*o);
        o->markDead();
    }
    auto ancestorQueued = [](const Object* o) {
        for (const Object* a = o->parent(); a; a = a->parent())
            if (a->destroyRequested_) return true;
        return false;
    };
    queue.erase(std::remove_if(queue.begin(), queue.end(), ancestorQueued), queue.end());
    for (Object* o : queue) {
        if (Object* parent = o->parent()) {
            parent->detachChild(*o);
        } else {
            for (auto* roots : {&sceneRoots_, &keptRoots_})
                roots->erase(std::remove_if(roots->begin(), roots->end(), [&](const auto& r) { return r.get() == o; }),
                             roots->end());
        }
        treeChanged();
    }
}

void World::keepAcrossLoads(Object& object) {
    std::unique_ptr<Object> owned;
    if (Object* parent = object.parent()) {
        owned = parent->detachChild(object);
    } else {
        auto it =
            std::find_if(sceneRoots_.begin(), sceneRoots_.end(), [&](const auto& r) { return r.get() == &object; });
        if (it == sceneRoots_.end()) return;  // already kept
        owned = std::move(*it);
        sceneRoots_.erase(it);
    }
    keptRoots_.push_back(std::move(owned));
    treeChanged();
}

void World::quit() {
    if (quit_) return;
    quit_ = true;
    trace_.quit();
}

void World::rebuildOrder() {
    updateOrder_.clear();
    animators_.clear();
    audioSources_.clear();
    forEachObject([&](Object& o) {
        for (const auto& c : o.components()) {
            if (c->hasFrameHook()) updateOrder_.push_back(c.get());
            if (auto* a = componentCast<Animator>(c.get())) animators_.push_back(a);
            if (auto* s = componentCast<AudioSource>(c.get())) audioSources_.push_back(s);
        }
    });
    // The queue may name components that are gone: every one still here queues its moments again.
    due_.clear();
    due_.reserve(dueRoom() + 1);
    dueNow_.reserve(dueRoom() + 1);
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        a->order_ = static_cast<int>(i);
        if (a->joined_)
            a->schedule();
        else
            a->join();
    }
    for (size_t i = 0; i < audioSources_.size(); ++i) {
        audioSources_[i]->order_ = static_cast<int>(i);
        audioSources_[i]->schedule();
    }
    orderDirty_ = false;
}

bool World::superseded(const DueQueue::Entry& e) {
    if (const Animator* a = componentCast<Animator>(e.component)) return e.stamp != a->stamp_;
    return e.stamp != static_cast<const AudioSource*>(e.component)->stamp_;
}

void World::queueDue(std::int64_t advance, Component& component, std::uint32_t stamp) {
    // Each component has at most one entry in force; the queue sheds the others before it grows
    // past a few per component (every one it names is alive: the queue is made anew whenever
    // objects go).
    if (due_.size() >= dueRoom()) due_.drop(superseded);
    due_.push(advance, &component, stamp);
}

void World::queueDue(std::int64_t advance, Animator& animator, std::uint32_t stamp) {
    queueDue(advance, static_cast<Component&>(animator), stamp);
}

void World::queueDue(std::int64_t advance, AudioSource& source, std::uint32_t stamp) {
    queueDue(advance, static_cast<Component&>(source), stamp);
}

void World::advance() {
    // Animators and sources keep their time as the advance they began at; only those with a moment
    // due now do anything, animators first, each kind in tree order.
    ++advances_;
    dueNow_.clear();
    while (due_.dueBy(advances_)) dueNow_.push_back(due_.pop());
    if (dueNow_.empty()) return;
    auto rank = [](const DueQueue::Entry& e) {
        if (const Animator* a = componentCast<Animator>(e.component)) return std::pair(0, a->order_);
        return std::pair(1, static_cast<const AudioSource*>(e.component)->order_);
    };
    std::sort(dueNow_.begin(), dueNow_.end(),
              [&](const DueQueue::Entry& a, const DueQueue::Entry& b) { return rank(a) < rank(b); });
    for (const DueQueue::Entry& e : dueNow_) {
        if (superseded(e)) continue;
        if (auto* a = componentCast<Animator>(e.component))
            a->fireDue();
        else
            static_cast<AudioSource*>(e.component)->fireDue();
    }
}

double World::quietUntil() const {
    if (!started() || quit_ || loadPending() || !input_.empty() || !destroyQueue_.empty() || pointerDown_ || drag_.on ||
        pressed_)
        return time_;
    for (const AudioSource* source : audioSources_)
        if (source->isPlaying() && !source->loop()) return time_;
    // Lessons follow an animator's time too: one under way (a transition, a state before its end)
    // may be looked at any step. A looping state's time only comes round again, and a paused
    // animator's (its object inactive) not at all.
    for (const Animator* a : animators_) {
        if (!a->running()) continue;
        if (a->currentTransition() || (!a->currentState().loop && a->normalizedTime() < 1.0f)) return time_;
    }
    double until = std::numeric_limits<double>::infinity();
    for (const RunningRoutine& r : routines_)
        if (!r.owner.expired()) until = std::min(until, r.handle.promise().resumeAt);
    // A moment due at advance A falls in the step that makes that advance.
    if (due_.size() > 0)
        until = std::min(until, time_ + static_cast<double>(due_.earliest() - advances_) * options_.step);
    return until;
}

void World::step() {
    // Quitting ends the run: nothing of the app runs (or is traced) after it, in its frame or later.
    if (quit_) return;
    ++frame_;
    time_ = static_cast<double>(frame_) * options_.step;
    trace_.setClock(time_, frame_);
    backDown_ = false;

    // 1. Scene replacement: a load at once first, else the first background load that is ready.
    if (pendingNow_) {
        replaceScene(std::move(pendingNow_));
    } else {
        auto ready = std::find_if(background_.begin(), background_.end(),
                                  [&](const auto& b) { return b->arrived && reached(b->readyAt); });
        if (ready != background_.end()) {
            std::shared_ptr<BackgroundLoad> load = *ready;
            background_.erase(ready);
            if (load->scene) replaceScene(std::move(load->scene));
        }
    }
    if (orderDirty_) rebuildOrder();

    // 2. Input.
    deliverInput();
    if (quit_) return;

    // 3. Frame hooks of started components on active objects, depth first.
    for (Component* c : updateOrder_) {
        if (c->started_ && c->liveness() && c->object().activeInHierarchy()) c->Update();
        if (quit_) return;
    }

    // 4. Timed routines whose wait has run out.
    runRoutines();
    if (quit_) return;

    // 5. Destroys requested during the frame.
    if (!destroyQueue_.empty()) applyDestroys();
    if (orderDirty_) rebuildOrder();

    // 6. Animators and audio sources move on by the step.
    advance();

    // A held press whose time is up lifts after the frame that reached it.
    if (pressed_ && reached(pressedSince_ + pressedLength_)) pressed_ = nullptr;
}

Object* World::findObject(std::string_view pathOrName, std::string* error) const {
    Object* byPath = nullptr;
    Object* byName = nullptr;
    int named = 0;
    forEachObject([&](Object& o) {
        if (!byPath && o.hasPath(pathOrName)) byPath = &o;
        if (o.name() == pathOrName) {
            ++named;
            if (!byName) byName = &o;
        }
    });
    if (byPath) return byPath;
    if (named == 1) return byName;
    if (error) {
        if (named > 1)
            *error = "'" + std::string(pathOrName) + "' names " + std::to_string(named) + " objects in scene '" +
                     sceneName_ + "'; give its path";
        else
            *error = "no object '" + std::string(pathOrName) + "' in scene '" + sceneName_ + "'";
    }
    return nullptr;
}

}  // namespace ll
