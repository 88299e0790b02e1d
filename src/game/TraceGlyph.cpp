/*
 * Geometry on polylines, and a check that a glyph's strokes stay within its ink. The outline
 * arrives as text and is parsed once, on the first call that needs it; the point tests go through
 * the same accessor, so they can be called in any order. Validation samples each stroke at even
 * distances along its length, asks whether each sample is inside the outline, and then how far it
 * is from the nearest edge.
 */
#include "game/TraceGlyph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "host/Diagnostics.h"
#include "host/Object.h"
#include "host/Trace.h"

namespace ll {

float polylineLength(const std::vector<TracePoint>& line) {
    float length = 0.0f;
    for (std::size_t i = 1; i < line.size(); ++i)
        length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    return length;
}

// Walks the pieces, taking each one's length off the distance until the rest fits in one. On (0,0)
// (3,0) (3,4), distance 5 leaves 2 of the second piece's 4, so t is 0.5 and the point (3,2). A
// negative distance gives the first point, one past the end the last.
TracePoint pointAlong(const std::vector<TracePoint>& line, float distance) {
    if (line.empty()) return {};
    for (std::size_t i = 1; i < line.size(); ++i) {
        const TracePoint a = line[i - 1], b = line[i];
        const float piece = std::hypot(b.x - a.x, b.y - a.y);
        if (distance <= piece) {
            const float t = piece > 0.0f ? std::max(0.0f, distance) / piece : 0.0f;
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
        distance -= piece;
    }
    return line.back();
}

bool readPolylineText(std::string_view text, std::vector<TracePoint>& out, std::string& error) {
    out.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // The last pair has no space after it: find then gives npos, which min turns into the end
        // of the text.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view pair = text.substr(at, end - at);
        const std::size_t comma = pair.find(',');
        const std::optional<double> x =
            comma == std::string_view::npos ? std::nullopt : Trace::parseNumber(pair.substr(0, comma));
        const std::optional<double> y =
            comma == std::string_view::npos ? std::nullopt : Trace::parseNumber(pair.substr(comma + 1));
        if (!x || !y) {
            error = "point " + std::to_string(out.size() + 1) + " is not x,y (two numbers and a comma)";
            return false;
        }
        // Points read before a bad pair stay in `out`, so its content counts only when the result
        // is true.
        out.push_back({static_cast<float>(*x), static_cast<float>(*y)});
        at = end;
    }
    if (out.size() < 2) {
        error = "a polyline needs two points at least";
        return false;
    }
    return true;
}

void TraceGlyph::readOutline() const {
    if (outlineText_.empty()) return;
    std::vector<TracePoint> line;
    for (std::size_t k = 0; k < outlineText_.size(); ++k) {
        std::string error;
        if (!readPolylineText(outlineText_[k], line, error)) {
            // One bad line drops the whole outline, so that no stroke is measured against part of
            // a glyph.
            outline_.clear();
            outlineFault_ = "outline: line " + std::to_string(k + 1) + ": " + error;
            break;
        }
        outline_.push_back(line);
    }
    // Emptied after a fault too: empty text marks the reading as done, and the fault stays for
    // later calls.
    outlineText_.clear();
}

const std::vector<std::vector<TracePoint>>& TraceGlyph::outline() const {
    readOutline();
    return outline_;
}

const std::string& TraceGlyph::outlineFault() const {
    readOutline();
    return outlineFault_;
}

// Nonzero winding: an inner contour wound against the outer one brings the sum back to 0, which
// makes a hole. Each edge takes in its lower end but not its upper, so a vertex shared by two
// rising edges counts once. No edge joins last point to first; a closed contour repeats its first
// point.
bool TraceGlyph::inside(TracePoint p) const {
    int winding = 0;
    for (const auto& line : outline())
        for (std::size_t i = 1; i < line.size(); ++i) {
            const TracePoint a = line[i - 1], b = line[i];
            const float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            // An edge crossing the point's row winds one way with the point on one side of it.
            if (a.y <= p.y && p.y < b.y && cross > 0.0f) ++winding;
            if (b.y <= p.y && p.y < a.y && cross < 0.0f) --winding;
        }
    return winding != 0;
}

float TraceGlyph::edgeDistance(TracePoint p) const {
    float best = std::numeric_limits<float>::infinity();
    for (const auto& line : outline())
        for (std::size_t i = 1; i < line.size(); ++i) {
            const TracePoint a = line[i - 1], b = line[i];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float length2 = dx * dx + dy * dy;
            // The nearest place on the edge, clamped to its ends; an edge of no length is measured
            // as a point.
            const float t =
                length2 > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
        }
    return best;
}

void TraceGlyph::Validate(Diagnostics& faults) const {
    if (strokes_.empty()) faults.error(object(), "TraceGlyph: no strokes to trace");
    // Looks at both members directly, so that the quick check does not set off the parsing.
    if (outline_.empty() && outlineText_.empty())
        faults.error(object(), "TraceGlyph: no outline to hold its strokes to");
    // The outline, read, and each stroke against the glyph's ink: thousands of points against
    // every edge, for `check` only.
    if (!faults.thorough()) return;
    if (!outlineFault().empty()) faults.error(object(), "TraceGlyph: " + outlineFault());
    // With no edges every sample would count as outside, and each stroke would add a fault to the
    // one already given.
    if (outline().empty()) return;
    for (std::size_t k = 0; k < strokes_.size(); ++k) {
        const auto& stroke = strokes_[k];
        const std::string which = "TraceGlyph: stroke " + std::to_string(k + 1);
        if (stroke.size() < 2) {
            faults.error(object(), which + " needs two points at least");
            continue;
        }
        const float length = polylineLength(stroke);
        // The min lands the last sample exactly on the stroke's end: with length 10 and a step of
        // 4, samples fall at 0, 4, 8 and 10.
        for (float at = 0.0f;; at = std::min(length, at + kCheckStep)) {
            const TracePoint p = pointAlong(stroke, at);
            const bool in = inside(p);
            const float d = in ? edgeDistance(p) : 0.0f;
            if (!in || d < least_) {
                faults.error(object(), which + " leaves the glyph's line at (" + std::to_string(std::lround(p.x)) +
                                           ", " + std::to_string(std::lround(p.y)) + "): " +
                                           (in ? std::to_string(std::lround(d)) + " units from its edge, at least " +
                                                     std::to_string(std::lround(least_))
                                               : std::string("outside its ink")));
                // One fault for a stroke is enough; its later samples are skipped.
                break;
            }
            if (at >= length) break;
        }
    }
}

}  // namespace ll
