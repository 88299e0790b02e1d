#pragma once

#include <cmath>

namespace ll {

// A 2x3 affine matrix in the canvas order: x' = a x + c y + e, y' = b x + d y + f.
// (The same layout as cairo_matrix_t {xx, yx, xy, yy, x0, y0} and CanvasRenderingContext2D's
// setTransform(a, b, c, d, e, f).)
struct Affine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;
    friend bool operator==(const Affine&, const Affine&) = default;

    // Translate, then rotate (degrees, counter-clockwise on screen with y downward), then scale.
    static Affine local(float x, float y, float rotationDegrees, float sx, float sy) {
        Affine m;
        if (rotationDegrees == 0.0f) {
            m.a = sx;
            m.d = sy;
        } else {
            const float r = rotationDegrees * 3.14159265358979f / 180.0f;
            const float cs = std::cos(r), sn = std::sin(r);
            m.a = cs * sx;
            m.b = -sn * sx;
            m.c = sn * sy;
            m.d = cs * sy;
        }
        m.e = x;
        m.f = y;
        return m;
    }

    friend Affine operator*(const Affine& p, const Affine& q) {
        return {p.a * q.a + p.c * q.b, p.b * q.a + p.d * q.b,       p.a * q.c + p.c * q.d,
                p.b * q.c + p.d * q.d, p.a * q.e + p.c * q.f + p.e, p.b * q.e + p.d * q.f + p.f};
    }

    float mapX(float x, float y) const { return a * x + c * y + e; }
    float mapY(float x, float y) const { return b * x + d * y + f; }
    float determinant() const { return a * d - b * c; }

    // Maps a point back through the matrix; false when the matrix collapses the plane.
    bool unmap(float x, float y, float& outX, float& outY) const {
        const float det = determinant();
        if (det == 0.0f || !std::isfinite(det)) return false;
        const float dx = x - e, dy = y - f;
        outX = (d * dx - c * dy) / det;
        outY = (a * dy - b * dx) / det;
        return true;
    }
    // The linear part applied backward to a vector; false when it collapses the plane.
    bool unmapVector(float x, float y, float& outX, float& outY) const {
        const float det = determinant();
        if (det == 0.0f || !std::isfinite(det)) return false;
        outX = (d * x - c * y) / det;
        outY = (a * y - b * x) / det;
        return true;
    }
};

}  // namespace ll
