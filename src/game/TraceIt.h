#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/TraceGlyph.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Component.h"
#include "host/Ref.h"
#include "lesson/LessonView.h"
#include "render/Visual.h"
#include "settings/Settings.h"

namespace ll {

// Marks the objects of the tracing board: the pencil button that opens it, the board itself
// (whose button keeps taps off the lesson below), the group of each item's glyphs (named after
// the item's object), the faint path's trails and the paint's (one trail a stroke), the start
// dot, its arrow, the sparkle and the star. (The macro's argument names a class: it cannot be parenthesized.)
// NOLINTBEGIN(bugprone-macro-parentheses)
#define LL_TRACE_ROLE(Name)                                  \
    class Name : public ComponentOf<Name> {                  \
    public:                                                  \
        static constexpr std::string_view kTypeName = #Name; \
    }
// NOLINTEND(bugprone-macro-parentheses)
LL_TRACE_ROLE(TraceItPencil);
LL_TRACE_ROLE(TraceItBoard);
LL_TRACE_ROLE(TraceItItem);
LL_TRACE_ROLE(TraceItPath);
LL_TRACE_ROLE(TraceItPaint);
LL_TRACE_ROLE(TraceItStart);
LL_TRACE_ROLE(TraceItArrow);
LL_TRACE_ROLE(TraceItSparkle);
LL_TRACE_ROLE(TraceItStar);
#undef LL_TRACE_ROLE

// "Trace it": a letter or a numeral written with a finger. When a close-up has ended (its item
// zoomed, the zoom-out button shown) the pencil shows; it opens the board on that item: its
// glyphs in turn (a capital, then its small letter; a numeral), each stroke a wide faint path (a
// trail shape) with a green start dot and an arrow. A finger that goes down near the start of the stroke due and
// follows it forwards within the tolerance paints it; a finger off the path paints nothing more
// (no sound: a child is not told off), and lifting keeps what is painted, to go on from there.
// Only the stroke due takes paint, from its start in its direction, so strokes in another order
// or direction fill nothing. A stroke painted to its end is filled; every stroke of a glyph filled
// makes it sparkle and brings the next glyph, and the last one the item's voice ("A is for
// apple.") and a star, and counts it in what the child has played. The zoom-out button, Home and
// the back key leave at once: the board closes as soon as the close-up it opened on is no more.
class TraceIt : public ComponentOf<TraceIt> {
public:
    static constexpr std::string_view kTypeName = "TraceIt";
    static constexpr float kTolerance = 45.0f;          // how far from the stroke a finger may go, design units
    static constexpr float kFirstLevelWidening = 1.5f;  // at level 1 the tolerance is this much wider
    static constexpr float kDotStep = 12.0f;            // between the points forEachPaintedDot reports
    static constexpr float kArrowAhead = 46.0f;         // the arrow's place along the stroke from its start
    static constexpr double kSparkleSeconds = 1.2;      // a glyph filled sparkles this long before the next

    enum class Phase { Closed, Tracing, Sparkle, Done };

    // The pencil's operation, and the board's (a finger on the board presses nothing else).
    void Open();
    void Touch() {}

    void Start() override;
    void Update() override;
    void Validate(Diagnostics& faults) const override;

    // Read-only view, for tests, tools and the soak.
    Phase phase() const { return phase_; }
    bool open() const { return phase_ != Phase::Closed; }
    const Object* item() const { return item_.get(); }
    std::size_t glyph() const { return glyph_; }
    std::size_t stroke() const { return stroke_; }
    // How far along the stroke due the paint has come, design units, and the stroke's length.
    float painted() const { return painted_; }
    float strokeLength() const;
    // Strokes filled of the item so far, of how many.
    int filled() const { return filled_; }
    int strokes() const { return totalStrokes_; }
    float tolerance() const { return tolerance_; }
    bool following() const { return following_; }
    bool pencilShown() const;
    const TraceGlyph* currentGlyph() const;
    // Points of the paint, every kDotStep along it: where, on which stroke of the glyph shown and
    // how far along it, for checks that hold the paint to the strokes.
    template <class F>
    void forEachPaintedDot(F&& f) const {
        for (const Dot& d : dots_)
            if (paintedAt(d.stroke, d.along)) f(d.at, d.stroke, d.along);
    }
    // Whether the paint covers the stroke of the glyph shown that far along it.
    bool paintedAt(std::size_t stroke, float along) const;

private:
    struct Dot {
        TracePoint at;
        std::size_t stroke = 0;
        float along = 0.0f;
    };

    bool closeUpEnded(const Object*& item) const;
    bool stillZoomed() const;
    void close();
    void showGlyph();
    void placeStart();
    void follow(TracePoint to);
    void advanceTo(TracePoint p);
    void fillStroke();
    void glyphDone();
    void paintUpTo();
    void finger(TracePoint p);
    TracePoint toBoard(float x, float y) const;
    static void show(Object* o, bool on);

    Ref<LessonView> lesson_;
    Ref<Button> zoomOut_;
    Ref<Object> pencil_;
    Ref<Button> home_;
    bool homeTurnedOn_ = false;  // Home was off for the close-up, and the board turned it on
    Ref<Object> board_;
    Ref<Object> start_;
    Ref<Object> arrow_;
    Ref<Object> sparkle_;
    Ref<Object> star_;
    std::vector<Ref<Shape>> path_;   // a trail for each stroke of the glyph shown
    std::vector<Ref<Shape>> paint_;  // and the paint's over it
    std::vector<Dot> dots_;          // points of the glyph shown, stroke after stroke
    std::vector<LinePoint> line_;    // room to hand a stroke to a trail
    std::vector<Ref<TraceGlyph>> glyphs_;
    Ref<Object> item_;
    Ref<AudioSource> voice_;

    Phase phase_ = Phase::Closed;
    std::size_t glyph_ = 0;
    std::size_t stroke_ = 0;
    float painted_ = 0.0f;
    bool following_ = false;
    bool down_ = false;
    TracePoint last_;
    int filled_ = 0;
    int totalStrokes_ = 0;
    float tolerance_ = kTolerance;
    double phaseSince_ = 0.0;
    std::int64_t openedFrame_ = -1;
};

}  // namespace ll
