/*
 * Describes a rectangle by one corner and a size, and derives the far edges and the centre from
 * these on demand. Since xMax and yMax are not stored, each setter decides which edge stays put
 * and which field absorbs the change. Sizes are never forced positive: setters and constructors
 * can leave a negative width or height, and only the overlap test with allowInverse evens that
 * out, on copies.
 */
#pragma once
// Axis-aligned rectangle from its minimum corner (x, y) and its size. A negative width or height
// makes an inverted rect, which Overlaps(other, true) accepts.
#include "engine/math/Vector2.h"

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static const Rect zero;

    // Edges 1, 2, 4, 6 give position (1, 2) and size (3, 4). A maximum below its minimum yields a
    // negative size.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    // The min setters keep the opposite edge where it is.
    void SetXMin(float value) {
        // xMax() depends on x, so it must be read before x changes. With x = 2 and width = 3,
        // setting the edge to 4 keeps the maximum at 5 and leaves a width of 1; setting it to 6
        // makes the width -1.
        const float oldMax = xMax();
        x = value;
        width = oldMax - x;
    }
    void SetYMin(float value) {
        const float oldMax = yMax();
        y = value;
        height = oldMax - y;
    }
    // Only the size changes here, so x must already be final when the maximum edge is set.
    void SetXMax(float value) { width = value - x; }
    void SetYMax(float value) { height = value - y; }
    // Moves the whole rect, unlike the min setters, because the size is kept.
    void SetPosition(const Vector2& p) {
        x = p.x;
        y = p.y;
    }
    void SetSize(const Vector2& s) {
        width = s.x;
        height = s.y;
    }
    void SetCenter(const Vector2& c) {
        // Uses the current size, so call SetSize before SetCenter; the other way round, the rect
        // grows away from its minimum corner and the centre shifts. Width 4 centred on 10 gives x
        // = 8.
        x = c.x - width / 2.0f;
        y = c.y - height / 2.0f;
    }
    void Set(float newX, float newY, float newWidth, float newHeight) {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }

    // Minimum edges inclusive, maximum edges exclusive.
    constexpr bool Contains(const Vector2& p) const {
        // With half-open edges, a point on the border of two adjoining rects belongs to just one
        // of them. A rect with zero or negative width or height contains no point.
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    // Open intervals: rects that only share an edge do not overlap.
    constexpr bool Overlaps(const Rect& other) const {
        // A rect of zero size lying strictly inside another still counts as overlapping.
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
    }
    // With allowInverse, negative widths or heights are flipped first.
    constexpr bool Overlaps(const Rect& other, bool allowInverse) const {
        if (!allowInverse) return Overlaps(other);
        return Normalized(*this).Overlaps(Normalized(other));
    }

    // Exact comparison, without the tolerance Vector2 has. An inverted rect is not equal to its
    // flipped form, although both cover the same area.
    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

private:
    // Takes its argument by value, so the rects being compared stay as they were.
    static constexpr Rect Normalized(Rect r) {
        if (r.width < 0.0f) {
            // The corner has to move while the width is still negative: x = 5 with width -2
            // becomes x = 3 with width 2.
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0.0f) {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    }
};

// Defined outside the struct because a constexpr object of the type needs the complete type;
// inline allows the definition in a header included many times.
inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};
