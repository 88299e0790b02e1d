/*
 * Turns draw lists into pixels with Cairo, as an image in memory or a PNG file. A frame starts as
 * a letterbox-coloured surface; the stage is scaled into it, and the items are painted in list
 * order, each under its own transform and opacity. The font and the pictures are loaded when first
 * needed and kept, failures included, so a missing one is reported once and drawing goes on. Cairo
 * stores premultiplied colour, so pixels handed back to callers are first converted to straight
 * RGBA. The PNG helpers at the end share the header check and that conversion.
 */
#include "CairoRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "content/PictureFile.h"
#include "content/SceneFileReader.h"
#include "render/ShapePath.h"
#include "render/Stage.h"

namespace ll {

namespace fs = std::filesystem;

namespace {

// FreeType's library and face live as long as Cairo keeps the font face (its caches may outlast
// the renderer), so Cairo releases them itself.
struct FontHold {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};
// Cairo tells user data apart by the key's address; its content is not used.
const cairo_user_data_key_t kFontHoldKey{};

// The face goes before its library, because closing the library also frees the faces opened from
// it.
void releaseFont(void* data) {
    auto* hold = static_cast<FontHold*>(data);
    FT_Done_Face(hold->face);
    FT_Done_FreeType(hold->library);
    delete hold;
}

// Opacity multiplies the colour's own alpha: alpha 128 at opacity 0.5 gives about 0.25.
void setColour(cairo_t* cr, Rgba c, float opacity) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * opacity);
}

// Appends to the context's current path without painting. A curve takes its two control points
// first and its end point last.
void addPath(cairo_t* cr, const std::vector<PathOp>& path) {
    for (const PathOp& op : path) {
        switch (op.kind) {
            case PathOp::Move: cairo_move_to(cr, op.x1, op.y1); break;
            case PathOp::Line: cairo_line_to(cr, op.x1, op.y1); break;
            case PathOp::Curve: cairo_curve_to(cr, op.x1, op.y1, op.x2, op.y2, op.x3, op.y3); break;
            case PathOp::Close: cairo_close_path(cr); break;
        }
    }
}

}  // namespace

struct CairoRenderer::Impl {
    fs::path contentDir;
    fs::path fontFile;
    cairo_font_face_t* font = nullptr;
    // Set on the first attempt whatever its result, so a null font afterwards means that loading
    // failed.
    bool fontTried = false;
    double capHeight = 0.7;                                         // of the em, for centring text on its capitals
    std::map<std::string, cairo_surface_t*, std::less<>> pictures;  // null: would not load
    std::vector<std::string> problems;
    // Scratch space for shapes, cleared before each use and kept here to reuse its memory.
    std::vector<PathOp> path;

    ~Impl() {
        for (auto& [name, surface] : pictures)
            if (surface) cairo_surface_destroy(surface);
        // This drops the renderer's own reference. The FreeType objects go when Cairo gives up its
        // last one, through releaseFont.
        if (font) cairo_font_face_destroy(font);
    }

    // Loads the font on the first call and returns the kept result afterwards, null after a
    // failure. Until Cairo has accepted the hold as user data, each failing step must free what
    // was opened before it.
    cairo_font_face_t* appFont() {
        if (fontTried) return font;
        fontTried = true;
        auto* hold = new FontHold;
        if (FT_Init_FreeType(&hold->library) != 0) {
            delete hold;
            problems.emplace_back("font: FreeType would not start");
            return nullptr;
        }
        if (FT_New_Face(hold->library, fontFile.string().c_str(), 0, &hold->face) != 0) {
            FT_Done_FreeType(hold->library);
            delete hold;
            problems.push_back(fontFile.string() + ": the app's font would not load");
            return nullptr;
        }
        // The capital height exists in the font's OS/2 table from version 2 on; without it the
        // default stays. A height of 1456 in an em of 2048 units gives about 0.71.
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(hold->face, FT_SFNT_OS2));
            os2 && os2->version >= 2 && os2->sCapHeight > 0 && hold->face->units_per_EM > 0)
            capHeight = static_cast<double>(os2->sCapHeight) / hold->face->units_per_EM;
        font = cairo_ft_font_face_create_for_ft_face(hold->face, 0);
        // On success the font face owns the hold. On failure nothing was attached, so the hold is
        // released by hand, after the font face that uses it.
        if (cairo_font_face_set_user_data(font, &kFontHoldKey, hold, releaseFont) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(font);
            releaseFont(hold);
            font = nullptr;
            problems.emplace_back("font: Cairo would not take the app's font");
        }
        return font;
    }

    // The surface belongs to the cache, so callers must not destroy it. A failure is stored as
    // null, which keeps a bad file from being read and reported again for every frame that shows
    // it.
    cairo_surface_t* picture(std::string_view file) {
        auto it = pictures.find(file);
        if (it != pictures.end()) return it->second;
        std::string why;
        cairo_surface_t* surface = nullptr;
        if (auto path = resolveAssetPath(contentDir, file, why)) {
            // The header is checked before Cairo is asked to decode the file.
            if (const std::string fault = pngHeaderFault(*path); !fault.empty()) {
                why = "picture '" + std::string(file) + "' " + fault;
            } else {
                surface = cairo_image_surface_create_from_png(path->string().c_str());
                // Cairo returns an error surface instead of null, so the status must be asked, and
                // the error surface is destroyed like any other.
                if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                    why = "picture '" + std::string(file) + "' is not a readable PNG";
                    cairo_surface_destroy(surface);
                    surface = nullptr;
                }
            }
        }
        if (!surface) problems.push_back(why);
        pictures.emplace(std::string(file), surface);
        return surface;
    }

    // Fill, then outline, of the path already set.
    void paintPath(cairo_t* cr, const VisualLook& look, float opacity) {
        if (look.outlineWidth > 0.0f) {
            setColour(cr, look.fill, opacity);
            // Filling normally consumes the path; preserving it leaves it for the stroke. The
            // stroke is centred on the edge, so its inner half covers the rim of the fill.
            cairo_fill_preserve(cr);
            setColour(cr, look.outline, opacity);
            cairo_set_line_width(cr, look.outlineWidth);
            cairo_stroke(cr);
        } else {
            setColour(cr, look.fill, opacity);
            cairo_fill(cr);
        }
    }

    // Gathers the outlines of the whole text in one path, then strokes and fills it in one go.
    // Without a font the text is left out.
    void drawText(cairo_t* cr, const DrawItem& item, float opacity) {
        cairo_font_face_t* face = appFont();
        if (!face) return;
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, item.look.fontSize);
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinting would fit glyphs and advances to the pixel grid; without it the text keeps its
        // proportions at any target size.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        // Lines of 1.2 em, the block centred on the object with its capitals centred on each line.
        int lines = 1;
        for (char ch : item.text) lines += ch == '\n';
        const double lineHeight = 1.2 * item.look.fontSize;
        // Baseline of the first line, relative to the object's origin. For size 40, two lines and
        // a capital height of 0.7, lines are 48 apart and the baselines fall at -24 + 14 = -10 and
        // 38, so the capitals are centred on -24 and 24.
        double baseline = -lineHeight * (lines - 1) / 2.0 + capHeight * item.look.fontSize / 2.0;
        std::string_view rest = item.text;
        std::string line;
        while (true) {
            const size_t cut = rest.find('\n');
            line.assign(rest.substr(0, cut));
            cairo_text_extents_t ext;
            cairo_text_extents(cr, line.c_str(), &ext);
            // Starting half the advance width to the left centres the line, whatever its length.
            cairo_move_to(cr, -ext.x_advance / 2.0, baseline);
            cairo_text_path(cr, line.c_str());
            baseline += lineHeight;
            // The test comes after the line is added, so text without a line break, or the empty
            // line after a final one, still takes its turn, in step with the count above.
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
        if (item.look.outlineWidth > 0.0f) {
            // The outline goes under the letters, so they keep their full shape.
            setColour(cr, item.look.outline, opacity);
            // The fill hides the inner half of the stroke, so the width is doubled to leave the
            // full outline visible: 3 is stroked as 6, with 3 showing outside the letters.
            cairo_set_line_width(cr, 2.0 * item.look.outlineWidth);
            cairo_stroke_preserve(cr);
        }
        setColour(cr, item.look.fill, opacity);
        cairo_fill(cr);
    }

    // Changes the transform and the clip without putting them back; drawItem's save and restore
    // around it do that.
    void drawPicture(cairo_t* cr, const DrawItem& item, float opacity) {
        const float w = item.look.width, h = item.look.height;
        cairo_surface_t* surface = picture(item.picture);
        if (!surface) {
            // A picture that would not load leaves a plain box of the same size, so its place in
            // the scene can still be seen.
            cairo_rectangle(cr, -w / 2.0, -h / 2.0, w, h);
            setColour(cr, {224, 221, 232, 255}, opacity);
            cairo_fill(cr);
            return;
        }
        const int iw = cairo_image_surface_get_width(surface), ih = cairo_image_surface_get_height(surface);
        // Guards the divisions below against a zero size.
        if (iw <= 0 || ih <= 0) return;
        cairo_translate(cr, -w / 2.0, -h / 2.0);
        // From here one unit is one pixel of the picture, stretched separately in each direction:
        // a 200 by 100 picture in a 50 by 50 box is scaled by 0.25 and 0.5.
        cairo_scale(cr, w / static_cast<float>(iw), h / static_cast<float>(ih));
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, 0, iw, ih);
        // Painting fills the whole clip region, so the clip is what confines it to the picture's
        // rectangle.
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, opacity);
    }

    void drawItem(cairo_t* cr, const DrawItem& item) {
        const Affine& m = item.world;
        // A matrix that cannot be inverted, such as one with a scale of 0, would put the Cairo
        // context into an error state, and everything drawn after it would be lost. Such an item
        // has no area to show anyway.
        if (std::abs(static_cast<double>(m.determinant())) < 1e-12) return;
        cairo_save(cr);
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
        cairo_transform(cr, &matrix);
        // Fill and outline fade together, not one through the other.
        const bool group = item.opacity < 1.0f && item.look.outlineWidth > 0.0f && item.look.kind != DrawKind::Picture;
        // Inside a group the parts are drawn at full strength and the item's opacity is applied
        // once, when the group is painted. At 0.5 without a group, the fill would show through the
        // inner half of the outline. Items without a group take the opacity directly.
        const float opacity = group ? 1.0f : item.opacity;
        if (group) cairo_push_group(cr);
        switch (item.look.kind) {
            case DrawKind::Text: drawText(cr, item, opacity); break;
            case DrawKind::Picture: drawPicture(cr, item, opacity); break;
            default:
                path.clear();
                shapePath(item.look, path, item.line);
                addPath(cr, path);
                paintPath(cr, item.look, opacity);
                break;
        }
        if (group) {
            // The finished group becomes the source, and painting it with alpha fades it as one
            // picture.
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, item.opacity);
        }
        // Undoes the item's transform, clip and source, so the next item starts from the stage's
        // coordinates.
        cairo_restore(cr);
    }

    // Returns a new surface that the caller must destroy. Width and height must be above 0, which
    // both callers check first.
    cairo_surface_t* draw(const DrawList& list, int width, int height) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        // The whole target gets the letterbox colour first; the stage's colour is then painted
        // inside the clip, which leaves the bars at the sides.
        setColour(cr, kLetterboxColour, 1.0f);
        cairo_paint(cr);
        const Letterbox box = Letterbox::fit(static_cast<float>(width), static_cast<float>(height));
        cairo_translate(cr, box.offsetX, box.offsetY);
        cairo_scale(cr, box.scale, box.scale);
        cairo_rectangle(cr, 0, 0, Stage::kWidth, Stage::kHeight);
        cairo_clip(cr);
        setColour(cr, kStageColour, 1.0f);
        cairo_paint(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        bool clipped = true;
        for (const DrawItem& item : list.items) {
            if (clipped && item.look.layer >= kScreenLayer) {
                // Lifts the stage clip so that screen layers can reach into the bars; the scale
                // and offset stay. The clip is not set again, so a lower layer further on in the
                // list would be unclipped too: the order of the list matters.
                cairo_reset_clip(cr);
                clipped = false;
            }
            drawItem(cr, item);
        }
        cairo_destroy(cr);
        // Cairo requires a flush before the pixels are read directly, as toImage does.
        cairo_surface_flush(surface);
        return surface;
    }
};

CairoRenderer::CairoRenderer(fs::path contentDir, fs::path fontFile) : impl_(std::make_unique<Impl>()) {
    // The default font path is built from contentDir, so this must come before contentDir is moved
    // away on the next line.
    impl_->fontFile = fontFile.empty() ? contentDir / kAppFontFile : std::move(fontFile);
    impl_->contentDir = std::move(contentDir);
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
CairoRenderer::~CairoRenderer() = default;

const std::vector<std::string>& CairoRenderer::problems() const { return impl_->problems; }

namespace {

// Expects an ARGB32 surface: 32-bit words with alpha in the top byte, then red, green and blue,
// premultiplied by alpha. The surface stays the caller's.
RenderedImage toImage(cairo_surface_t* surface) {
    RenderedImage image;
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by Cairo's stride in bytes, which need not equal four times the width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            // Divides the alpha back out, rounding to nearest: a stored 64 at alpha 128 gives
            // (16320 + 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero,
            // so it gives 0.
            auto straight = [a](unsigned v) {
                return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (v * 255u + a / 2u) / a));
            };
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                Rgba{straight((p >> 16) & 255u), straight((p >> 8) & 255u), straight(p & 255u),
                     static_cast<std::uint8_t>(a)};
        }
    }
    return image;
}

}  // namespace

// An empty result means the picture is usable. The header check runs first, and a file that fails
// it is not decoded.
std::string pictureFault(const fs::path& file) {
    std::string fault = pngHeaderFault(file);
    if (!fault.empty()) return fault;
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.string().c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) fault = "does not decode as a PNG file";
    cairo_surface_destroy(png);
    return fault;
}

RenderedImage readPng(const fs::path& file, std::string& error) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.string().c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        error = file.string() + ": not a readable PNG";
        cairo_surface_destroy(png);
        return {};
    }
    // Whatever the file's format, read it through one of ours.
    const int width = cairo_image_surface_get_width(png), height = cairo_image_surface_get_height(png);
    // A PNG may load in another pixel layout, which toImage would misread, so it is painted onto
    // an ARGB32 surface of the same size.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, png, 0, 0);
    // Replaces the target's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    RenderedImage image = toImage(surface);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(png);
    return image;
}

// A size of 0 or less gives an empty image, without an entry in problems().
RenderedImage CairoRenderer::render(const DrawList& list, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    cairo_surface_t* surface = impl_->draw(list, width, height);
    RenderedImage image = toImage(surface);
    cairo_surface_destroy(surface);
    return image;
}

bool CairoRenderer::writePng(const DrawList& list, int width, int height, const fs::path& file, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "a frame needs a size above 0";
        return false;
    }
    cairo_surface_t* surface = impl_->draw(list, width, height);
    // The surface is written as it is, without toImage, since Cairo itself converts premultiplied
    // colour for PNG. The status is a plain value and outlives the surface.
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.string().c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = file.string() + ": cannot write the frame: " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace ll
