#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Component.h"

namespace ll {

// A point of the tracing board, in its design units.
struct TracePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// One letter or numeral to trace: its strokes in the order and direction they are written, each a
// polyline on the tracing board, and the edge of the font glyph's ink that they follow (directed
// polylines that together enclose the ink, as the font winds its outline), with how near that
// edge a stroke may come. The checker holds every stroke to the outline: each
// point along it inside the glyph's ink and at least `least` units from its edge, so near the
// middle of the line a child sees.
class TraceGlyph : public ComponentOf<TraceGlyph> {
public:
    static constexpr std::string_view kTypeName = "TraceGlyph";
    // How often the checker looks along a stroke, in design units.
    static constexpr float kCheckStep = 2.0f;

    TraceGlyph(std::vector<std::vector<TracePoint>> strokes, std::vector<std::vector<TracePoint>> outline, float least)
        : strokes_(std::move(strokes)), outline_(std::move(outline)), least_(least) {}
    // The outline as the scene writes it, each polyline a text "x,y x,y ...": read when first
    // asked for, since only the checker needs it and a load should not pay for thousands of points.
    TraceGlyph(std::vector<std::vector<TracePoint>> strokes, std::vector<std::string> outlineText, float least)
        : strokes_(std::move(strokes)), outlineText_(std::move(outlineText)), least_(least) {}

    const std::vector<std::vector<TracePoint>>& strokes() const { return strokes_; }
    // The outline; empty when its text does not read (outlineFault() says why).
    const std::vector<std::vector<TracePoint>>& outline() const;
    const std::string& outlineFault() const;
    float least() const { return least_; }

    void Validate(Diagnostics& faults) const override;

    // Whether p lies inside the outline (non-zero winding, as the font fills it), and its distance
    // to the outline's nearest edge.
    bool inside(TracePoint p) const;
    float edgeDistance(TracePoint p) const;

private:
    void readOutline() const;

    std::vector<std::vector<TracePoint>> strokes_;
    mutable std::vector<std::string> outlineText_;  // read into outline_ when first asked for
    mutable std::vector<std::vector<TracePoint>> outline_;
    mutable std::string outlineFault_;
    float least_;
};

// A polyline written as text, "x,y x,y ..." (x then y of each point, points apart by spaces), into
// `out`; false, with what is wrong in `error`, when it does not read or has fewer than two points.
bool readPolylineText(std::string_view text, std::vector<TracePoint>& out, std::string& error);

// The length of a polyline, and the point at a distance along it (clamped to its ends).
float polylineLength(const std::vector<TracePoint>& line);
TracePoint pointAlong(const std::vector<TracePoint>& line, float distance);

}  // namespace ll
