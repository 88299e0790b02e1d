#pragma once

namespace ll {

// The stage: a fixed landscape design space of 1280 x 720 units, origin at the top left, x to the
// right and y downward. Every position, size and font size in a scene file is in these units; a
// platform letterboxes the stage into its screen.
struct Stage {
    static constexpr float kWidth = 1280.0f;
    static constexpr float kHeight = 720.0f;
    static constexpr float kCentreX = kWidth / 2.0f;
    static constexpr float kCentreY = kHeight / 2.0f;
};

// Where the stage lands in a target of some pixel size: scaled uniformly to fit, centred, with bars
// on the two sides that are left over.
struct Letterbox {
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    static Letterbox fit(float targetWidth, float targetHeight) {
        Letterbox box;
        const float sx = targetWidth / Stage::kWidth;
        const float sy = targetHeight / Stage::kHeight;
        box.scale = sx < sy ? sx : sy;
        box.offsetX = (targetWidth - Stage::kWidth * box.scale) / 2.0f;
        box.offsetY = (targetHeight - Stage::kHeight * box.scale) / 2.0f;
        return box;
    }
    // A target pixel to design units (for pointer input).
    float toStageX(float px) const { return (px - offsetX) / scale; }
    float toStageY(float py) const { return (py - offsetY) / scale; }
};

}  // namespace ll
