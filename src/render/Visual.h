#pragma once

#include <string>

#include "host/Component.h"
#include "render/DrawList.h"

namespace ll {

// The base of the picture components: a look, and the text or picture file it shows.
class Visual : public Component {
public:
    const VisualLook& look() const { return look_; }
    const std::string& text() const { return text_; }
    const std::string& picture() const { return picture_; }

protected:
    Visual() = default;
    VisualLook& editLook() { return look_; }
    void setup(VisualLook look, std::string text, std::string picture) {
        look_ = look;
        text_ = std::move(text);
        picture_ = std::move(picture);
    }

private:
    VisualLook look_;
    std::string text_;
    std::string picture_;
};

// A filled (and optionally outlined) shape: rectangle, rounded rectangle, circle, ellipse,
// regular polygon, star, heart or ring.
class Shape : public ComponentOf<Shape, Visual> {
public:
    static constexpr std::string_view kTypeName = "Shape";
    explicit Shape(VisualLook look) { setup(look, {}, {}); }
    // How much of a ring shows (0-1); a picture property, not traced. The shape is on the stage.
    void setSweep(float sweep);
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
