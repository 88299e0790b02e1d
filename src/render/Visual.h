#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/Component.h"
#include "render/DrawList.h"

namespace ll {

// The base of the picture components: a look, and the text or picture file it shows.
class Visual : public Component {
public:
    const VisualLook& look() const { return look_; }
    const std::string& text() const { return text_; }
    const std::string& picture() const { return picture_; }
    const std::vector<LinePoint>& line() const { return line_; }

protected:
    Visual() = default;
    VisualLook& editLook() { return look_; }
    std::vector<LinePoint>& editLine() { return line_; }
    void setup(VisualLook look, std::string text, std::string picture) {
        look_ = look;
        text_ = std::move(text);
        picture_ = std::move(picture);
    }

private:
    VisualLook look_;
    std::string text_;
    std::string picture_;
    std::vector<LinePoint> line_;
};

// A filled (and optionally outlined) shape: rectangle, rounded rectangle, circle, ellipse,
// regular polygon, star, heart, ring, or trail (a line through points, as wide as the shape's
// width, with round ends and joins, drawn from its start as far as its sweep says).
class Shape : public ComponentOf<Shape, Visual> {
public:
    static constexpr std::string_view kTypeName = "Shape";
    explicit Shape(VisualLook look, std::vector<LinePoint> line = {}) {
        setup(look, {}, {});
        editLine() = std::move(line);
    }
    // How much of a ring or a trail shows (0-1); a picture property, not traced. The shape is on
    // the stage.
    void setSweep(float sweep);
    // A trail's points, copied into the room the shape keeps (so a line no longer than the last
    // allocates nothing).
    void setLine(std::span<const LinePoint> points);
};

// A line (or lines) of text in the app's font, centred on the object.
class Text : public ComponentOf<Text, Visual> {
public:
    static constexpr std::string_view kTypeName = "Text";
    Text(VisualLook look, std::string text) { setup(look, std::move(text), {}); }
};

// A PNG picture of the content folder, stretched over its size.
class Picture : public ComponentOf<Picture, Visual> {
public:
    static constexpr std::string_view kTypeName = "Picture";
    Picture(VisualLook look, std::string file) { setup(look, {}, std::move(file)); }
};

// The component as a picture, or null.
const Visual* asVisual(const Component* component);
// Whether a component of the type is a Visual (a Shape, a Text or a Picture).
bool isVisualTag(const ComponentTypeTag* tag);

}  // namespace ll
