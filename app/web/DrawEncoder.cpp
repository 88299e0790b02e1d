/*
 * Turns a draw list into the flat words of a DrawBuffer, and can later rewrite one item's
 * placement in them. encodeDrawList writes the stage colours, then the items in list order, each
 * with a shared head followed by the operands of its kind. The starts it records are what
 * encodePlacement needs to find an item's words again, so they hold only until the buffer is next
 * encoded.
 */
#include "DrawEncoder.h"

namespace ll {

namespace {

// Red ends up in the top byte: 255, 128, 0 with alpha 255 gives 0xFF8000FF.
std::uint32_t packed(Rgba c) {
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
}

// encodePlacement relies on this order: opcode, six matrix words, opacity.
void head(DrawBuffer& out, DrawBuffer::Op op, const DrawItem& item) {
    out.op(op);
    const Affine& m = item.world;
    const float matrix[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    out.matrix(matrix);
    out.f(item.opacity);
}

}  // namespace

void encodeDrawList(const DrawList& list, DrawBuffer& out, std::vector<PathOp>& scratch,
                    std::vector<std::uint32_t>* starts) {
    out.clear();
    out.op(DrawBuffer::Stage);
    out.u(packed(kStageColour));
    out.u(packed(kLetterboxColour));
    bool clipped = true;
    if (starts) starts->clear();
    for (const DrawItem& item : list.items) {
        const VisualLook& look = item.look;
        // Written once, before the first item at or above kScreenLayer; a lower item later in the
        // list would be drawn over the whole screen too.
        if (clipped && look.layer >= kScreenLayer) {
            out.op(DrawBuffer::Screen);
            clipped = false;
        }
        // An item's words start after the clip's command, so that its placement can be patched alone.
        if (starts) starts->push_back(static_cast<std::uint32_t>(out.size()));
        switch (look.kind) {
            case DrawKind::Text:
                head(out, DrawBuffer::Text, item);
                out.u(packed(look.fill));
                out.u(packed(look.outline));
                out.f(look.outlineWidth);
                out.text(item.text);
                out.f(look.fontSize);
                break;
            case DrawKind::Picture:
                head(out, DrawBuffer::Picture, item);
                out.text(item.picture);
                out.f(look.width);
                out.f(look.height);
                break;
            default: {
                scratch.clear();
                shapePath(look, scratch, item.line);
                head(out, DrawBuffer::Path, item);
                out.u(packed(look.fill));
                out.u(packed(look.outline));
                out.f(look.outlineWidth);
                // Counts steps, not words: a move and a curve count as 2 but take 3 + 7 words.
                out.u(static_cast<std::uint32_t>(scratch.size()));
                for (const PathOp& p : scratch) {
                    // The kind goes out as its own number, so PathOp's values must agree with
                    // DrawBuffer::Step.
                    out.u(p.kind);
                    if (p.kind == PathOp::Move || p.kind == PathOp::Line) {
                        out.f(p.x1);
                        out.f(p.y1);
                    } else if (p.kind == PathOp::Curve) {
                        for (float v : {p.x1, p.y1, p.x2, p.y2, p.x3, p.y3}) out.f(v);
                    }
                }
                break;
            }
        }
    }
}

bool encodePlacement(const DrawItem& item, std::uint32_t start, DrawBuffer& out) {
    const Affine& m = item.world;
    const float words[7] = {m.a, m.b, m.c, m.d, m.e, m.f, item.opacity};
    bool changed = false;
    // setF stands before the || so that it runs for all seven words even after one has changed. A
    // start of 3 patches words 4 to 10.
    for (std::uint32_t k = 0; k < 7; ++k) changed = out.setF(start + 1 + k, words[k]) || changed;
    return changed;
}

}  // namespace ll
