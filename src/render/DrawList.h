#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "render/Affine.h"
#include "render/AnimationClip.h"

namespace ll {

class Animator;
class Object;
class World;

enum class DrawKind : std::uint8_t {
    Rectangle,
    RoundedRectangle,
    Ellipse,
    Polygon,
    Star,
    Heart,
    Text,
    Picture,
    Ring,
    Trail
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The stage's own colour, under every picture, and the colour of the letterbox bars around it.
inline constexpr Rgba kStageColour{255, 247, 232, 255};
inline constexpr Rgba kLetterboxColour{58, 52, 74, 255};
// A scene's pictures are clipped to the stage; those on this layer or above are drawn over the whole
// screen, the letterbox bars too: the answer to a finger (its ripple) shows wherever it lands.
inline constexpr int kScreenLayer = 1 << 20;
// How opaque a control that is off draws: an object with an Image whose Button is disabled, with
// its subtree (so a child sees at a glance that tapping it does nothing now).
inline constexpr float kDisabledControlOpacity = 0.4f;
// The app's font, relative to the content folder.
inline constexpr std::string_view kAppFontFile = "fonts/Andika-Bold.ttf";

// A point of a trail's line, in its object's local design units.
struct LinePoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const LinePoint&, const LinePoint&) = default;
};

// What a picture component looks like, in its object's local design units, centred on the object.
struct VisualLook {
    DrawKind kind = DrawKind::Rectangle;
    float width = 0.0f;
    float height = 0.0f;
    Rgba fill{255, 255, 255, 255};
    Rgba outline{0, 0, 0, 0};
    float outlineWidth = 0.0f;  // 0: no outline
    float radius = 0.0f;        // corner rounding: rectangles, polygons, stars
    int points = 0;             // sides of a polygon, points of a star
    float inner = 0.5f;         // a star's or a ring's inner radius as a fraction of its outer one
    float sweep = 1.0f;         // how much of a ring shows, clockwise from the top: 0 none, 1 all;
                                // how much of a trail's line, from its start
    float fontSize = 0.0f;      // text
    int layer = 0;              // draw order: lower layers first
    friend bool operator==(const VisualLook&, const VisualLook&) = default;
};

// One picture to draw: where (the world matrix maps local units to design units), how opaque
// (the product down the tree, and of the animation pose), what, and for whom (hit testing).
// `text` and `picture` (a content-relative PNG path) view the component's strings, `line` a
// trail's points: a draw list is valid until the object tree or a picture changes.
struct DrawItem {
    Affine world;
    float opacity = 1.0f;
    VisualLook look;
    std::string_view text;
    std::string_view picture;
    std::span<const LinePoint> line;
    Object* object = nullptr;
    std::uint32_t order = 0;  // depth-first position, which breaks ties within a layer
};

// Everything to draw in one frame, back to front, in design units. Plain data: the Cairo backend
// and the web canvas draw the same list.
struct DrawList {
    std::vector<DrawItem> items;

    // Kept by buildDrawList between frames of one tree: the objects whose subtree holds a
    // picture component, depth first, each with the index past its subtree (the rest can draw
    // nothing, whatever their state).
    struct Node {
        Object* object = nullptr;
        std::uint32_t end = 0;
    };
    std::vector<Node> plan;
    const World* planWorld = nullptr;
    std::uint64_t planVersion = 0;

    // What the items were built from, besides the plan: the world's picture version and every
    // pose applied that may still move (a loop, a state not yet at its end, a transition), with
    // its value and whether the animator posed the children, so that drawsAsBuilt can tell a list
    // that a rebuild would leave as it is.
    // Each also keeps how its object was reached (its plan node, its parent's matrix, opacity,
    // lift and posing animator) and the `order` range of the items its subtree drew, so that
    // refreshDrawList can draw that subtree again alone.
    struct PoseUse {
        const Animator* animator = nullptr;
        const Object* child = nullptr;  // the child posed by the animator's state, or null: its own object
        Pose pose;
        bool posesChildren = false;
        std::uint32_t node = 0;
        Affine parent;
        float parentOpacity = 1.0f;
        int parentLift = 0;
        const Animator* posing = nullptr;
        std::uint32_t firstOrder = 0, endOrder = 0;
    };
    std::vector<PoseUse> poses;
    std::uint64_t pictureVersion = 0;
    std::uint64_t lookVersion = 0;
    bool built = false;
    // A list kept for hit tests only: the world's look changes (World::lookVersion) do not make it
    // out of date, so its items may keep an earlier sweep.
    bool forHits = false;

    // The index in `items` of the item of each `order` (items are sorted by layer, then order).
    std::vector<std::uint32_t> atOrder;
    // The items the last refreshDrawList that patched the list drew again, by index in `items`.
    std::vector<std::uint32_t> patched;
    // Scratch storage of refreshDrawList, kept so that a steady frame allocates nothing.
    std::vector<DrawItem> freshItems;
    std::vector<PoseUse> freshPoses;
    // Set by the platform: poses drawn calm (calmAnimatorPose), for reduced motion.
    bool reducedMotion = false;
};

// What refreshDrawList did to a list.
enum class DrawRefresh : std::uint8_t {
    Kept,     // the list draws what a rebuild would: untouched
    Patched,  // only some subtrees' poses moved: their items were drawn again in place (`patched`)
    Rebuilt,  // built again whole
};

// Rebuilds `out` from the world's object tree (scene roots, then the roots kept across loads):
// active objects only, each with its animator's pose applied on top of its resting transform.
// An object whose Image is disabled hides its own pictures (not its children's); a subtree whose
// opacity or world scale is 0 shows nothing; a control that is off is faded (kDisabledControlOpacity). Reuses the list's storage: a steady frame allocates
// nothing.
void buildDrawList(const World& world, DrawList& out);
// Whether `list`, built last from this world, is what buildDrawList would build now: nothing the
// pictures are made of changed and every pose it applied that may move is as it was. Costs a look
// at each of those poses, not a walk of the tree, so a stage at rest is not built again. A pose
// found held at its state's end is dropped from those looked at.
bool drawsAsBuilt(const World& world, DrawList& list);
// Brings `list`, built last from this world, up to what buildDrawList would build now, at the
// cost of what moved: when only poses changed, the subtrees under them are drawn again alone and
// their items replaced where they stand; anything else (the tree or a picture changed, an item
// appeared, vanished or changed layer) builds the list again whole.
DrawRefresh refreshDrawList(const World& world, DrawList& list);
// Whether no pose the list drew can move before its animator's state changes or the stage is
// touched: each is at its state's end, or a looping state at rest (or drawn calm).
bool posesRest(const DrawList& list);

}  // namespace ll
