#include "game/TraceIt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/LessonRecord.h"
#include "host/Animator.h"
#include "host/Diagnostics.h"
#include "host/World.h"
#include "scene/Letterscript.h"
#include "scene/Roles.h"

namespace ll {

namespace {

float distance(TracePoint a, TracePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

const Object* levelOf(const Component& c) {
    const Level* level = c.object().findInAncestors<Level>();
    return level ? &level->object() : nullptr;
}

// The trails below a group, in order; false when a child is not one.
bool trailsOf(const Object& group, std::vector<Ref<Shape>>* out) {
    for (const auto& c : group.children()) {
        Shape* shape = c->get<Shape>();
        if (!shape || shape->look().kind != DrawKind::Trail) return false;
        if (out) out->emplace_back(shape);
    }
    return true;
}

// How many points forEachPaintedDot looks at on a glyph.
std::size_t dotsOf(const TraceGlyph& glyph) {
    std::size_t n = 0;
    for (const auto& stroke : glyph.strokes())
        n += static_cast<std::size_t>(std::floor(polylineLength(stroke) / TraceIt::kDotStep)) + 1;
    return n;
}

// The board is hidden at rest, out of the lookups' reach: its children are looked at directly.
const Object* groupOf(const Object& board, const Object& item) {
    for (const auto& c : board.children())
        if (c->get<TraceItItem>() && c->name() == item.name()) return c.get();
    return nullptr;
}

}  // namespace

void TraceIt::Start() {
    const Object* level = levelOf(*this);
    if (!level) return;
    lesson_ = LessonView::findBelow(*level);
    if (const ZoomOut5050Script* z = level->findInSubtree<ZoomOut5050Script>()) zoomOut_ = z->object().get<Button>();
    // The board and the pencil start hidden (inactive): lookups then miss them, so search all.
    for (const auto& c : object().children()) {
        if (c->get<TraceItBoard>()) board_ = c.get();
    }
    for (const auto& c : object().parent() ? object().parent()->children() : object().children()) {
        if (c->get<TraceItPencil>()) pencil_ = c.get();
        if (c->name() == "Back") home_ = c->get<Button>();
    }
    if (Object* board = board_.get()) {
        for (const auto& c : board->children()) {
            if (c->get<TraceItStart>()) start_ = c.get();
            if (c->get<TraceItArrow>()) arrow_ = c.get();
            if (c->get<TraceItSparkle>()) sparkle_ = c.get();
            if (c->get<TraceItStar>()) star_ = c.get();
            if (c->get<TraceItPath>()) trailsOf(*c, &path_);
            if (c->get<TraceItPaint>()) trailsOf(*c, &paint_);
        }
        // Room for the longest glyph's points, and its longest stroke's, kept from glyph to glyph.
        std::size_t dots = 0, points = 0;
        for (const auto& c : board->children())
            if (c->get<TraceItItem>())
                for (const auto& g : c->children())
                    if (const TraceGlyph* glyph = g->get<TraceGlyph>()) {
                        dots = std::max(dots, dotsOf(*glyph));
                        for (const auto& stroke : glyph->strokes()) points = std::max(points, stroke.size());
                    }
        dots_.reserve(dots);
        line_.reserve(points);
    }
}

bool TraceIt::closeUpEnded(const Object*& item) const {
    // The close-up of an item that has its strokes on the board, come to its end.
    item = nullptr;
    const LessonView* lesson = lesson_.get();
    const Button* zoomOut = zoomOut_.get();
    if (!lesson || !zoomOut || !zoomOut->enabled()) return false;
    // The close-up's poll group runs on while its item stays zoomed, until the zoom-out: it has
    // ended when the item is zoomed all the way and its voice and counting pictures are done.
    const LessonRunState run = lesson->runState();
    if (run.singAlong || run.examples || !run.current) return false;
    const Object& o = run.current->object();
    const Animator* a = o.get<Animator>();
    if (!a || !a->IsCurrentState(lesson->zoomInState()) || a->normalizedTime() < 1.0f) return false;
    const AudioSource* example = run.current->ExampleAudio.get();
    if (example && example->isPlaying()) return false;
    if (const NumberAudio* n = o.findInSubtree<NumberAudio>())
        if (const AudioSource* voice = n->object().get<AudioSource>(); voice && voice->isPlaying()) return false;
    const Object* board = board_.get();
    if (!board || !groupOf(*board, o)) return false;
    item = &o;
    return true;
}

// The close-up the board opened on goes on: its item is zoomed, the zoom-out button shown.
bool TraceIt::stillZoomed() const {
    const LessonView* lesson = lesson_.get();
    const Button* zoomOut = zoomOut_.get();
    const Object* item = item_.get();
    if (!lesson || !zoomOut || !zoomOut->enabled() || !item) return false;
    const LessonRunState run = lesson->runState();
    if (run.singAlong || !run.current || &run.current->object() != item) return false;
    const Animator* a = item->get<Animator>();
    return a && a->IsCurrentState(lesson->zoomInState());
}

bool TraceIt::pencilShown() const {
    const Object* p = pencil_.get();
    return p && p->activeSelf();
}

const TraceGlyph* TraceIt::currentGlyph() const {
    return open() && glyph_ < glyphs_.size() ? glyphs_[glyph_].get() : nullptr;
}

float TraceIt::strokeLength() const {
    const TraceGlyph* g = currentGlyph();
    return g && stroke_ < g->strokes().size() ? polylineLength(g->strokes()[stroke_]) : 0.0f;
}

void TraceIt::show(Object* o, bool on) {
    if (o) o->setActive(on);
}

void TraceIt::Open() {
    const Object* item = nullptr;
    Object* board = board_.get();
    if (!closeUpEnded(item) || !board || (open() && phase_ != Phase::Done)) return;
    const Object* group = groupOf(*board, *item);
    if (!group) return;
    glyphs_.clear();
    totalStrokes_ = 0;
    for (const auto& c : group->children())
        if (TraceGlyph* g = c->get<TraceGlyph>()) {
            glyphs_.emplace_back(g);
            totalStrokes_ += static_cast<int>(g->strokes().size());
        }
    if (glyphs_.empty()) return;
    item_ = const_cast<Object*>(item);
    // The item's own clip for a tracing ("A! A is for apple."), beside its glyphs; else its voice.
    voice_ = nullptr;
    for (const auto& c : group->children())
        if (!voice_) voice_ = c->get<AudioSource>();
    if (const NumberAudio* n = item->findInSubtree<NumberAudio>(); n && !voice_)
        voice_ = n->object().get<AudioSource>();
    if (const Letterscript* l = item->get<Letterscript>(); l && !voice_) voice_ = l->ExampleAudio.get();
    const LessonProgress* record = recordedLesson(world());
    const int level = record ? record->level : LessonProgress::kMinLevel;
    tolerance_ = kTolerance * (level <= LessonProgress::kMinLevel ? kFirstLevelWidening : 1.0f);
    show(board, true);
    show(star_.get(), false);
    // The close-up keeps Home off while it runs; it has ended, and Home leaves the board at once.
    if (Button* home = home_.get(); home && !home->enabled()) {
        home->setEnabled(true);
        homeTurnedOn_ = true;
    }
    glyph_ = 0;
    filled_ = 0;
    openedFrame_ = world().frame();
    showGlyph();
}

void TraceIt::showGlyph() {
    phase_ = Phase::Tracing;
    stroke_ = 0;
    painted_ = 0.0f;
    following_ = false;
    down_ = false;
    show(sparkle_.get(), false);
    dots_.clear();
    const TraceGlyph& glyph = *glyphs_[glyph_];
    for (std::size_t k = 0; k < glyph.strokes().size(); ++k) {
        const auto& stroke = glyph.strokes()[k];
        const float length = polylineLength(stroke);
        for (float along = 0.0f; along <= length; along += kDotStep)
            dots_.push_back({pointAlong(stroke, along), k, along});
    }
    // Each stroke's path shows whole; its paint shows as far as it is painted (nothing yet).
    for (std::size_t k = 0; k < std::max(path_.size(), paint_.size()); ++k) {
        const bool used = k < glyph.strokes().size();
        line_.clear();
        if (used)
            for (const TracePoint& p : glyph.strokes()[k]) line_.push_back({p.x, p.y});
        if (Shape* path = k < path_.size() ? path_[k].get() : nullptr) {
            if (used) path->setLine(line_);
            show(&path->object(), used);
        }
        if (Shape* paint = k < paint_.size() ? paint_[k].get() : nullptr) {
            if (used) paint->setLine(line_);
            paint->setSweep(0.0f);
            show(&paint->object(), false);
        }
    }
    placeStart();
}

void TraceIt::placeStart() {
    const TraceGlyph& glyph = *glyphs_[glyph_];
    const bool due = phase_ == Phase::Tracing && stroke_ < glyph.strokes().size();
    show(start_.get(), due);
    show(arrow_.get(), due);
    if (!due) return;
    const auto& stroke = glyph.strokes()[stroke_];
    const float length = polylineLength(stroke);
    const TracePoint from = stroke.front();
    if (Object* s = start_.get()) {
        Transform t = s->transform();
        t.x = from.x;
        t.y = from.y;
        s->setTransform(t);
    }
    if (Object* a = arrow_.get()) {
        const float ahead = std::min(kArrowAhead, length);
        const TracePoint at = pointAlong(stroke, ahead);
        const TracePoint next = pointAlong(stroke, std::min(length, ahead + 8.0f));
        const TracePoint back = pointAlong(stroke, std::max(0.0f, ahead - 8.0f));
        Transform t = a->transform();
        t.x = at.x;
        t.y = at.y;
        // The arrow's picture points up; rotations turn counter-clockwise on the stage, whose y runs
        // down: turned to the stroke's way here.
        if (distance(next, back) > 0.0f) t.rotation = std::atan2(-(next.x - back.x), -(next.y - back.y)) * 57.29578f;
        a->setTransform(t);
        show(a, length > kArrowAhead);
    }
}

void TraceIt::close() {
    if (Button* home = home_.get(); home && homeTurnedOn_) home->setEnabled(false);
    homeTurnedOn_ = false;
    phase_ = Phase::Closed;
    following_ = down_ = false;
    show(board_.get(), false);
    item_ = nullptr;
    if (AudioSource* v = voice_.get(); v && v->enabled()) v->setEnabled(false);
    voice_ = nullptr;
}

void TraceIt::Update() {
    const Object* item = nullptr;
    if (open() && !stillZoomed()) close();
    // The pencil shows once the close-up has ended, and again once an item is traced (to trace it
    // again); not while the board waits for a finger, where a second tap would start it over.
    const bool pencil = closeUpEnded(item) && (!open() || phase_ == Phase::Done);
    if (Object* p = pencil_.get(); p && p->activeSelf() != pencil) p->setActive(pencil);
    if (!open()) return;
    if (phase_ == Phase::Sparkle && world().reached(phaseSince_ + kSparkleSeconds)) {
        ++glyph_;
        showGlyph();
    }
    // The finger's samples of the frame the board opened in belong to the pencil's tap.
    if (phase_ != Phase::Tracing || world().frame() == openedFrame_) return;
    for (const PointerSample& s : world().pointerSamples()) {
        if (phase_ != Phase::Tracing) break;
        const TracePoint p{s.x, s.y};
        switch (s.kind) {
            case PointerSample::Kind::Down:
                down_ = true;
                last_ = p;
                finger(p);
                break;
            case PointerSample::Kind::Move:
                if (down_) follow(p);
                break;
            case PointerSample::Kind::Up: down_ = following_ = false; break;
        }
    }
}

// A finger put down where the paint can go on (the stroke's start, or where its paint stopped)
// takes it up; one that has left the path paints no more until it is lifted and put down again.
void TraceIt::finger(TracePoint p) {
    const TraceGlyph* glyph = currentGlyph();
    if (!glyph) return;
    const auto& stroke = glyph->strokes()[stroke_];
    if (distance(p, pointAlong(stroke, painted_)) <= tolerance_) {
        following_ = true;
        advanceTo(p);
    }
}

void TraceIt::follow(TracePoint to) {
    // In steps short beside the tolerance, so a quick finger cannot jump along the path.
    const float step = tolerance_ / 4.0f;
    const float length = distance(last_, to);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / step)));
    const TracePoint from = last_;
    for (int k = 1; k <= steps && phase_ == Phase::Tracing; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        const TracePoint p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        if (following_) advanceTo(p);
    }
    last_ = to;
}

// The paint moves on to the point of the stroke nearest the finger, looking only a little ahead of
// where it is: the stroke is taken forwards, and a finger that cuts across a curve or goes back
// gains nothing. Farther than the tolerance from it, the paint stops.
void TraceIt::advanceTo(TracePoint p) {
    const TraceGlyph* glyph = currentGlyph();
    if (!glyph) return;
    const auto& stroke = glyph->strokes()[stroke_];
    const float length = polylineLength(stroke);
    // No farther ahead than the finger can have come since the last look (a quarter of the
    // tolerance), and a little: across the narrow V of a W it cannot jump to the other arm.
    const float window = std::min(length, painted_ + tolerance_ / 2.0f);
    float best = painted_;
    float bestDistance = distance(p, pointAlong(stroke, painted_));
    for (float u = painted_; u <= window; u += 2.0f) {
        const float d = distance(p, pointAlong(stroke, u));
        if (d < bestDistance) {
            bestDistance = d;
            best = u;
        }
    }
    if (bestDistance > tolerance_) {
        following_ = false;
        return;
    }
    painted_ = std::max(painted_, best);
    paintUpTo();
    if (painted_ >= length - std::min(tolerance_ / 2.0f, length)) fillStroke();
}

bool TraceIt::paintedAt(std::size_t stroke, float along) const {
    return open() && (stroke < stroke_ || (stroke == stroke_ && painted_ > 0.0f && along <= painted_));
}

// The paint of the strokes before the one due whole, and of that one as far as it has come.
void TraceIt::paintUpTo() {
    const TraceGlyph* glyph = currentGlyph();
    if (!glyph) return;
    for (std::size_t k = 0; k < paint_.size() && k < glyph->strokes().size() && k <= stroke_; ++k) {
        Shape* paint = paint_[k].get();
        if (!paint) continue;
        const float length = polylineLength(glyph->strokes()[k]);
        const float sweep = k < stroke_ || !(length > 0.0f) ? 1.0f : std::clamp(painted_ / length, 0.0f, 1.0f);
        paint->setSweep(sweep);
        if (Object& o = paint->object(); o.activeSelf() != (sweep > 0.0f)) o.setActive(sweep > 0.0f);
    }
}

void TraceIt::fillStroke() {
    painted_ = strokeLength();
    paintUpTo();
    ++filled_;
    if (const Object* item = item_.get()) world().trace().stroke(*item, static_cast<int>(stroke_) + 1, filled_);
    ++stroke_;
    painted_ = 0.0f;
    const TraceGlyph& glyph = *glyphs_[glyph_];
    if (stroke_ >= glyph.strokes().size()) {
        glyphDone();
        return;
    }
    // A finger still on the path goes on into the next stroke when it starts there.
    following_ = following_ && distance(last_, glyph.strokes()[stroke_].front()) <= tolerance_;
    placeStart();
}

void TraceIt::glyphDone() {
    following_ = false;
    show(sparkle_.get(), true);
    // Its burst from the start, each time (the animator rests at its end while hidden).
    if (Animator* a = sparkle_ ? sparkle_->get<Animator>() : nullptr) {
        if (a->IsCurrentState("Burst")) a->Play("Rest");
        a->Play("Burst");
    }
    show(start_.get(), false);
    show(arrow_.get(), false);
    phaseSince_ = world().time();
    if (glyph_ + 1 < glyphs_.size()) {
        phase_ = Phase::Sparkle;
        return;
    }
    phase_ = Phase::Done;
    show(star_.get(), true);
    if (const Object* item = item_.get()) {
        world().trace().traced(*item);
        if (LessonProgress* record = recordedLesson(world())) ++record->traced[item->name()];
    }
    if (AudioSource* v = voice_.get()) {
        v->setEnabled(false);
        v->setEnabled(true);
    }
}

void TraceIt::Validate(Diagnostics& faults) const {
    const Object* level = levelOf(*this);
    if (!level) {
        faults.error(object(), "TraceIt is not below a Level: it finds the lesson through it");
        return;
    }
    if (!level->findInSubtree<ZoomOut5050Script>())
        faults.error(*level, "no zoom-out button (ZoomOut5050Script) below this Level: the pencil shows beside it");
    const Object* board = nullptr;
    for (const auto& c : object().children())
        if (c->get<TraceItBoard>()) board = c.get();
    bool pencil = false;
    if (const Object* parent = object().parent())
        for (const auto& c : parent->children()) pencil = pencil || c->get<TraceItPencil>();
    if (!pencil) faults.error(object(), "no pencil (TraceItPencil) beside TraceIt: nothing opens the board");
    if (!board) {
        faults.error(object(), "no board (TraceItBoard) below TraceIt");
        return;
    }
    std::size_t path = 0, paint = 0;
    bool start = false, arrow = false, star = false;
    for (const auto& c : board->children()) {
        if (c->get<TraceItPath>() || c->get<TraceItPaint>()) {
            (c->get<TraceItPath>() ? path : paint) = c->children().size();
            if (!trailsOf(*c, nullptr)) faults.error(*c, "every child here must be a trail (a Shape of shape trail)");
        }
        start = start || c->get<TraceItStart>();
        arrow = arrow || c->get<TraceItArrow>();
        star = star || c->get<TraceItStar>();
    }
    if (!start || !arrow || !star)
        faults.error(*board,
                     "the board needs a start dot (TraceItStart), an arrow (TraceItArrow) and a star (TraceItStar)");
    if (paint != path) faults.error(*board, "the board's paint and path differ in number of trails");
    for (const auto& c : board->children()) {
        if (!c->get<TraceItItem>()) continue;
        bool any = false;
        for (const auto& g : c->children())
            if (const TraceGlyph* glyph = g->get<TraceGlyph>()) {
                any = true;
                if (glyph->strokes().size() > path)
                    faults.error(*g, "it has " + std::to_string(glyph->strokes().size()) +
                                         " strokes; the board has trails for " + std::to_string(path));
            }
        if (!any) faults.error(*c, "an item to trace with no TraceGlyph below it");
    }
}

}  // namespace ll
