// A flat-shaded software picture of a glb: side, front, top and three-quarter views, orthographic.
// Faces seen from behind are drawn magenta, so a face wound the wrong way shows at once.
#include "Preview.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace content {

namespace {

// The size of one view in pixels; the finished picture is twice as wide and twice as high.
constexpr int kW = 640, kH = 420;
const float kPaint[3] = {0.55f, 0.64f, 0.80f};
const float kSecond[3] = {0.42f, 0.50f, 0.68f};
const float kGlassTint[3] = {0.08f, 0.12f, 0.18f};

// Unit vectors of an orthographic camera; toward points from the model to the viewer.
struct View {
    V3 right, up, toward;
};

// Larger depth means nearer to the viewer, so the start value of -1e30 lets the first face
// through. The background brightens from 0.80 at the top to almost 0.92 at the bottom.
struct Canvas {
    std::vector<float> rgb;
    std::vector<float> depth;
    Canvas() : rgb(kW * kH * 3), depth(kW * kH, -1e30f) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) rgb[(y * kW + x) * 3 + c] = 0.80f + 0.12f * y / kH;
    }
};

// Expects x and y in pixels and z as depth. The bounding box is clamped to the canvas, so a
// triangle entirely outside it runs no loop.
void Raster(Canvas& cv, const V3 s[3], const float colour[3], float alpha) {
    const float minX = std::max(0.0f, std::floor(std::min({s[0].x, s[1].x, s[2].x})));
    const float maxX = std::min(kW - 1.0f, std::ceil(std::max({s[0].x, s[1].x, s[2].x})));
    const float minY = std::max(0.0f, std::floor(std::min({s[0].y, s[1].y, s[2].y})));
    const float maxY = std::min(kH - 1.0f, std::ceil(std::max({s[0].y, s[1].y, s[2].y})));
    // Twice the signed area. Dividing by it keeps the weights positive inside for either winding,
    // which is what lets faces seen from behind be drawn at all.
    const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::fabs(area) < 1e-9f) return;
    for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y)
        for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
            const float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
            const float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float d = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
            const int i = y * kW + x;
            // Equal depth passes, so of two coplanar faces the later one wins.
            if (d < cv.depth[i]) continue;
            // Translucent faces are tested against depth but do not write it, so one pane never
            // hides another and the layers add up.
            if (alpha >= 1) cv.depth[i] = d;
            for (int c = 0; c < 3; ++c) cv.rgb[i * 3 + c] = cv.rgb[i * 3 + c] * (1 - alpha) + colour[c] * alpha;
        }
}

// Tires at the wheel anchors, so a car can be judged with its wheels.
void AddTires(LoadedGlb& g) {
    // The two new materials take the next free indices: tire for the rubber, tire + 1 for the
    // lighter disc.
    const int tire = static_cast<int>(g.materials.size());
    LoadedGlb::Mat t;
    t.color[0] = t.color[1] = t.color[2] = 0.12f;
    g.materials.push_back(t);
    LoadedGlb::Mat r;
    r.color[0] = r.color[1] = r.color[2] = 0.7f;
    g.materials.push_back(r);
    for (const auto& n : g.nodes) {
        // Nodes that are not wheel anchors keep the default radius of 0 and are skipped.
        if (n.tireRadius <= 0) continue;
        // The sign of x tells which side of the car the wheel is on; only its outer side gets a
        // sidewall and disc.
        const float side = n.world.x > 0 ? 1.0f : -1.0f;
        const int seg = 24;
        for (int k = 0; k < seg; ++k) {
            const float a0 = 2 * kPi * k / seg, a1 = 2 * kPi * (k + 1) / seg;
            // A point at angle a and distance rad around the x axis through the node, shifted by
            // x.
            auto P = [&](float x, float rad, float a) { return n.world + V3(x, rad * std::sin(a), rad * std::cos(a)); };
            const float R = n.tireRadius, hw = 0.12f;
            LoadedGlb::Tri q1{{P(-hw, R, a0), P(-hw, R, a1), P(hw, R, a1)}, tire};
            LoadedGlb::Tri q2{{P(-hw, R, a0), P(hw, R, a1), P(hw, R, a0)}, tire};
            const float xs = side * hw;
            LoadedGlb::Tri s1{{P(xs, 0, 0), P(xs, R, side > 0 ? a0 : a1), P(xs, R, side > 0 ? a1 : a0)}, tire};
            // Lies 2 mm further out than the sidewall so that it is nearer to an outside viewer.
            LoadedGlb::Tri s2{{P(xs + side * 0.002f, 0, 0), P(xs + side * 0.002f, R * 0.62f, side > 0 ? a0 : a1),
                               P(xs + side * 0.002f, R * 0.62f, side > 0 ? a1 : a0)},
                              tire + 1};
            for (auto* tr : {&q1, &q2, &s1, &s2}) g.triangles.push_back(*tr);
        }
    }
}

}  // namespace

// Takes the glb by value because it recolours materials and adds tires. Returns false when there
// are no triangles or the PNG cannot be written.
bool WritePreview(LoadedGlb g, const std::string& pngPath) {
    // Paint in a light colour and dark glass, so that the shapes read (the files carry the record's grey).
    for (auto& m : g.materials) {
        std::string lower = m.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The longer name is tested first because it also contains "paint". Materials matching
        // none keep the file's colour.
        const float* c = lower.find("paint_second") != std::string::npos ? kSecond
                         : lower.find("paint") != std::string::npos      ? kPaint
                         : lower.find("windowmat") != std::string::npos  ? kGlassTint
                                                                         : nullptr;
        if (c)
            for (int i = 0; i < 3; ++i) m.color[i] = c[i];
    }
    // Must be read before AddTires; indices from here on belong to the tires.
    const int ownMaterials = static_cast<int>(g.materials.size());
    AddTires(g);
    const V3 up(0, 1, 0);
    auto make = [&](V3 toward) {
        toward = Normalize(toward);
        const V3 f = -toward;
        // Looking straight down, up is parallel to the view and the cross product would vanish, so
        // -z stands in. In the top view +z therefore points down the picture.
        V3 right = Normalize(Cross(f, std::fabs(toward.y) > 0.99f ? V3(0, 0, -1) : up));
        return View{right, Cross(right, f), toward};
    };
    const View views[4] = {make({1, 0, 0}), make({0, 0, 1}), make({0, 1, 0}), make({1.0f, 0.55f, 1.3f})};
    V3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const auto& t : g.triangles)
        for (const V3& p : t.p) {
            lo = V3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = V3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    // Without triangles the bounds are still inverted at 1e30 and mean nothing.
    if (g.triangles.empty()) return false;
    const V3 centre = (lo + hi) * 0.5f;
    // Using the diagonal makes the model fit from every direction: it spans at most 0.95 * 420 =
    // 399 pixels. The lower limit prevents a division by zero for a model shrunk to a point.
    const float extent = std::max(1e-3f, Length(hi - lo));
    const float scale = 0.95f * std::min(kW, kH) / extent;
    const V3 light = Normalize(V3(0.45f, 0.8f, 0.55f));
    std::vector<unsigned char> image(kW * kH * 4 * 3);
    for (int v = 0; v < 4; ++v) {
        Canvas cv;
        // Opaque faces go first and fill the depth buffer; blended ones are then laid over them in
        // file order.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& t : g.triangles) {
                // An index of -1 or out of range gives no material, and the face is drawn in plain
                // grey.
                const LoadedGlb::Mat* m = t.material >= 0 && t.material < static_cast<int>(g.materials.size())
                                              ? &g.materials[t.material]
                                              : nullptr;
                const bool blend = m && m->blend;
                if ((pass == 1) != blend) continue;
                const V3 n = Normalize(Cross(t.p[1] - t.p[0], t.p[2] - t.p[0]));
                float colour[3] = {0.6f, 0.6f, 0.6f};
                if (m)
                    for (int c = 0; c < 3; ++c) colour[c] = m->color[c];
                const bool back = Dot(n, views[v].toward) < 0;
                const float shade = 0.35f + 0.65f * std::max(0.0f, Dot(n, light));
                for (int c = 0; c < 3; ++c) {
                    const float e = m ? m->emissive[c] : 0;
                    // Glowing materials ignore the light, so lamps look the same from each side.
                    colour[c] = std::min(1.0f, e > 0 ? colour[c] * 0.6f + e * 0.4f : colour[c] * shade);
                }
                // Blended faces and the added tires are exempt from the magenta marking.
                if (back && !blend && t.material < ownMaterials) colour[0] = 1, colour[1] = 0, colour[2] = 1;
                V3 s[3];
                for (int k = 0; k < 3; ++k) {
                    const V3 p = t.p[k] - centre;
                    // Image rows count downwards, so up is subtracted.
                    s[k] = V3(kW * 0.5f + Dot(p, views[v].right) * scale, kH * 0.5f - Dot(p, views[v].up) * scale,
                              Dot(p, views[v].toward));
                }
                Raster(cv, s, colour, blend ? 0.75f : 1.0f);
            }
        // Places the views row by row: v = 3 gives ox = 640, oy = 420, the bottom right.
        const int ox = (v % 2) * kW, oy = (v / 2) * kH;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c)
                    image[((oy + y) * kW * 2 + ox + x) * 3 + c] =
                        static_cast<unsigned char>(std::clamp(cv.rgb[(y * kW + x) * 3 + c], 0.0f, 1.0f) * 255.0f);
    }
    return stbi_write_png(pngPath.c_str(), kW * 2, kH * 2, 3, image.data(), kW * 2 * 3) != 0;
}

}  // namespace content
