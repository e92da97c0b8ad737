// The cars of Game-Cars.json as low-poly models: a lofted lower body with cut wheel arches, a cabin of
// flat panels, glass, lights, bumpers and the anchors the customization and the garage cameras read.
#include <algorithm>
#include <array>
#include <cmath>

#include "Generators.h"

namespace content {

namespace {

// The body type decides more than looks: it selects the profile drops, the least cabin height, the
// side pillars, the rear door handles, the brake light layout and whether a bed or roof rails are
// added.
enum class Style { Sedan, Coupe, Suv, Pickup, Super };

// Lengths are in metres. The table below fills this struct by position, so the field order here
// and the rows of kCars must change together.
struct CarSpec {
    const char* id;
    Style style;
    float length, width, height, wheelbase, frontOverhang, clearance;
    float hood;                       // nose to windscreen base
    float screen;                     // windscreen run along z
    float rear;                       // rear window run along z (the cab's back on a pick-up)
    float boot;                       // rear window base to tail (the bed on a pick-up)
    float belt;                       // height of the waist line at the windscreen base
    float tumble;                     // how much narrower the roof is than the waist, per side
    int rimInch, profile, tireWidth;  // the car's default wheels (Car-Default-Custom-Data.json)
    bool wing;
};

// Proportions after the real cars, rounded. The wheels are the defaults of Car-Default-Custom-Data.json.
const CarSpec kCars[] = {
    {"Hyundai_Sonata", Style::Sedan, 4.86f, 1.86f, 1.47f, 2.84f, 0.96f, 0.15f, 1.10f, 0.80f, 0.62f, 0.90f, 0.98f, 0.20f,
     17, 45, 225, false},
    {"Toyota_Hilux_16", Style::Pickup, 5.33f, 1.86f, 1.82f, 3.09f, 0.92f, 0.28f, 1.25f, 0.55f, 0.10f, 1.55f, 1.30f,
     0.14f, 17, 65, 265, false},
    {"Range_Rover_16", Style::Suv, 5.00f, 1.98f, 1.84f, 2.92f, 0.95f, 0.25f, 1.20f, 0.60f, 0.18f, 0.14f, 1.22f, 0.14f,
     21, 45, 275, false},
    {"Toyota_Corolla_16", Style::Sedan, 4.62f, 1.78f, 1.46f, 2.70f, 0.90f, 0.15f, 1.00f, 0.78f, 0.60f, 0.85f, 0.98f,
     0.20f, 16, 55, 205, false},
    {"Chevrolet_Caprice_13", Style::Sedan, 5.16f, 1.90f, 1.47f, 3.01f, 1.00f, 0.15f, 1.25f, 0.80f, 0.62f, 1.00f, 0.98f,
     0.19f, 18, 45, 245, false},
    {"Nissan_Patrol_16", Style::Suv, 5.17f, 1.99f, 1.94f, 3.08f, 0.98f, 0.27f, 1.25f, 0.62f, 0.20f, 0.14f, 1.28f, 0.14f,
     20, 55, 275, false},
    {"Toyota_LandCruiser_16", Style::Suv, 4.95f, 1.98f, 1.90f, 2.85f, 0.95f, 0.25f, 1.20f, 0.60f, 0.20f, 0.14f, 1.24f,
     0.14f, 20, 50, 285, false},
    {"GMC_Yukon_16", Style::Suv, 5.18f, 2.04f, 1.91f, 2.95f, 1.00f, 0.24f, 1.25f, 0.62f, 0.14f, 0.12f, 1.22f, 0.12f, 22,
     45, 285, false},
    {"Ford_Mustang_16", Style::Coupe, 4.78f, 1.92f, 1.38f, 2.72f, 0.90f, 0.13f, 1.45f, 0.85f, 0.95f, 0.55f, 0.90f,
     0.22f, 19, 40, 275, false},
    {"Nissan_GTR_17", Style::Coupe, 4.71f, 1.90f, 1.37f, 2.78f, 0.93f, 0.12f, 1.30f, 0.85f, 1.00f, 0.50f, 0.88f, 0.22f,
     20, 35, 285, true},
    {"Lamborghini_Aventador_16", Style::Super, 4.78f, 2.03f, 1.14f, 2.70f, 1.05f, 0.11f, 1.05f, 1.10f, 1.45f, 0.30f,
     0.78f, 0.26f, 21, 30, 335, false},
};

// The wheel generator's tire radius for these settings (RimSize inches, Profile percent).
float TireRadius(int rimInch, int profile) {
    // Tire width plays no part in the radius. For 17 inches and profile 45 the rim is 0.4318 m
    // across, the sidewall is 1.35 * 135 / 10 / 100 = 0.18225 m, and the radius is 0.2159 +
    // 0.18225 = 0.398 m.
    const float rimDiameter = static_cast<float>(rimInch) * 2.54f / 100.0f;
    const float p = static_cast<float>(profile);
    return rimDiameter * 0.5f + ((3.0f * p / 100.0f) * (3.0f * p) / 10.0f) / 100.0f;
}

float Smooth(float t) {
    // The clamp lets callers pass any distance ratio: below 0 gives 0 and above 1 gives 1, with a
    // flat slope at both ends. An input of 0.25 gives 0.0625 * 2.5 = 0.156.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Piecewise linear through (z, y) points sorted by z.
float Profile(const std::vector<std::pair<float, float>>& pts, float z) {
    // Outside the points the end heights are held. The list must not be empty.
    if (z <= pts.front().first) return pts.front().second;
    for (size_t i = 1; i < pts.size(); ++i)
        if (z <= pts[i].first) {
            // Here z lies above the previous point, so the span is positive; the floor keeps the
            // division sane when two points almost coincide.
            const float t = (z - pts[i - 1].first) / std::max(1e-6f, pts[i].first - pts[i - 1].first);
            return pts[i - 1].second + (pts[i].second - pts[i - 1].second) * t;
        }
    return pts.back().second;
}

// A convex polygon in the (z, y) plane.
using Poly2 = std::vector<std::pair<float, float>>;

float SignedArea(const Poly2& p) {
    // The shoelace sum: positive when the points run counter-clockwise with z to the right and y
    // up, negative for the other winding.
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += u.first * v.second - v.first * u.second;
    }
    return a * 0.5f;
}

// Moves every edge of a convex polygon inwards by d.
Poly2 Inset(const Poly2& p, float d) {
    // The sign turns the edge normals inwards for either winding, so callers need not order their
    // points in one direction.
    const float s = SignedArea(p) > 0 ? 1.0f : -1.0f;
    const size_t n = p.size();
    std::vector<std::array<float, 3>> lines;  // a z + b y = c, normal pointing inwards
    for (size_t i = 0; i < n; ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % n];
        float nz = -(v.second - u.second) * s, ny = (v.first - u.first) * s;
        // A zero-length edge would divide by zero here, so neighbouring points have to differ.
        const float l = std::sqrt(nz * nz + ny * ny);
        nz /= l;
        ny /= l;
        lines.push_back({nz, ny, nz * u.first + ny * u.second + d});
    }
    Poly2 out;
    for (size_t i = 0; i < n; ++i) {
        // A new corner is where the shifted lines of the edges before and after it cross, solved
        // by Cramer's rule. A unit square inset by 0.1 moves its corner (0, 0) to (0.1, 0.1).
        const auto& l0 = lines[(i + n - 1) % n];
        const auto& l1 = lines[i];
        const float det = l0[0] * l1[1] - l0[1] * l1[0];
        // Neighbouring edges in one line have no single crossing, so that corner stays where it
        // was.
        if (std::fabs(det) < 1e-6f) {
            out.push_back(p[i]);
            continue;
        }
        out.push_back({(l0[2] * l1[1] - l0[1] * l1[2]) / det, (l0[0] * l1[2] - l0[2] * l1[0]) / det});
    }
    return out;
}

// Keeps the part of a polygon where keepAbove ? z >= z0 : z <= z0.
Poly2 ClipZ(const Poly2& p, float z0, bool keepAbove) {
    // Walks the edges once, keeping inside points and adding one where an edge crosses z0. A
    // polygon wholly on the other side comes back empty, so callers test the size before using the
    // result.
    Poly2 out;
    auto inside = [&](const std::pair<float, float>& q) { return keepAbove ? q.first >= z0 : q.first <= z0; };
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        if (inside(a)) out.push_back(a);
        if (inside(a) != inside(b)) {
            // The ends lie on different sides of z0, so their z values differ and the division is
            // defined.
            const float t = (z0 - a.first) / (b.first - a.first);
            out.push_back({z0, a.second + (b.second - a.second) * t});
        }
    }
    return out;
}

Material Mat(const std::string& name, float r, float g, float b, float a, float metallic, float roughness) {
    Material m;
    m.name = name;
    m.color[0] = r;
    m.color[1] = g;
    m.color[2] = b;
    m.color[3] = a;
    m.metallic = metallic;
    m.roughness = roughness;
    return m;
}

void AddCarMaterials(Model& m) {
    // Paint in the record's default colour (PaintData "4D4D4DFF", metallic 0.195, smoothness 1).
    m.AddMaterial(Mat(kPaintMain, 0.302f, 0.302f, 0.302f, 1, 0.195f, 0.0f));
    // The second paint starts out equal to the first but keeps its own material, so roof, mirrors
    // and wing can be recoloured apart from the body.
    m.AddMaterial(Mat(kPaintSecond, 0.302f, 0.302f, 0.302f, 1, 0.195f, 0.0f));
    Material glass = Mat(kGlass, 0.282f, 0.282f, 0.282f, 0.8f, 0.0f, 0.05f);
    // The alpha of 0.8 goes together with this flag, which marks the material for blending.
    glass.blend = true;
    m.AddMaterial(glass);
    m.AddMaterial(Mat(kTrim, 0.03f, 0.03f, 0.03f, 1, 0.0f, 0.6f));
    Material head = Mat(kHeadLight, 0.95f, 0.95f, 0.92f, 1, 0.0f, 0.2f);
    head.emissive[0] = head.emissive[1] = head.emissive[2] = 1.0f;
    m.AddMaterial(head);
    Material brake = Mat(kBrakeLight, 0.75f, 0.02f, 0.02f, 1, 0.0f, 0.3f);
    brake.emissive[0] = 1.0f;
    brake.emissive[1] = 0.02f;
    brake.emissive[2] = 0.02f;
    m.AddMaterial(brake);
}

// Builds a car around its centre: +z is the nose, +y is up, x = 0 is the mirror plane and the
// ground is y = 0. The steps share state through the fields. LowerBody() leaves the stations that
// Bed() follows, Cabin() leaves the glass centres, pillars and mirror base, and Details() leaves
// the bumper tops. Anchors() reads these last, so the order in Build() matters.
class CarBuilder {
public:
    explicit CarBuilder(const CarSpec& s) : s_(s), body_("Body"), glass_("Windows"), lights_("Lights") {
        radius_ = TireRadius(s.rimInch, s.profile);
        halfL_ = s.length * 0.5f;
        halfW_ = s.width * 0.5f;
        // For the Sonata half the length is 2.43, so the axles lie at 2.43 - 0.96 = 1.47 and 1.47
        // - 2.84 = -1.37.
        frontAxle_ = halfL_ - s.frontOverhang;
        rearAxle_ = frontAxle_ - s.wheelbase;
        const bool super = s.style == Style::Super;
        archRadius_ = radius_ * 1.04f + (super ? 0.03f : 0.05f);
        const float archTop = radius_ + archRadius_;
        // A body must cover its wheels: the waist clears the arches, the roof clears the waist.
        belt_ = std::max(s.belt, archTop + (super ? 0.06f : 0.12f));
        const float cabin = super ? 0.34f : s.style == Style::Suv ? 0.6f : s.style == Style::Pickup ? 0.5f : 0.44f;
        // The table's heights are lower limits. The Hilux has a tire radius of 0.596 and an arch
        // radius of 0.670, so its arch tops out at 1.266. That lifts the waist from 1.30 to 1.386
        // and the roof from 1.82 to 1.886.
        roof_ = std::max(s.height, belt_ + cabin);
        // Going back from the nose, z0_ is the windscreen base, z1_ its top, z2_ the top of the
        // rear window and z3_ its base. The Sonata gets 1.33, 0.53, -0.91 and -1.53.
        z0_ = halfL_ - s.hood;
        z1_ = z0_ - s.screen;
        z3_ = -halfL_ + s.boot;
        z2_ = z3_ + s.rear;
        // Has to come last, since the profile is made from the waist, z0_ and z3_ set above.
        BuildProfile();
    }

    Model Build() {
        Model m;
        m.name = s_.id;
        AddCarMaterials(m);
        m.AddNode(s_.id, {});
        LowerBody();
        Cabin();
        Details();
        // The meshes go into the model after all three steps have drawn into them. Their order
        // here gives the indices 0, 1 and 2 that the nodes below refer to.
        m.meshes = {body_, glass_, lights_};
        const int bodyNode = m.AddNode("Body", {});
        m.nodes[bodyNode].mesh = 0;
        const int glassNode = m.AddNode("Windows", {});
        m.nodes[glassNode].mesh = 1;
        const int lightsNode = m.AddNode("Lights", {});
        m.nodes[lightsNode].mesh = 2;
        Anchors(m);
        return m;
    }

private:
    float HalfWidth(float z) const {
        // The factor rises from 0 to 1 over the last 0.5 m to the nose, and the one below over the
        // last 0.4 m to the tail.
        const float front = Smooth((z - (halfL_ - 0.5f)) / 0.5f);
        const float back = Smooth(((-halfL_ + 0.4f) - z) / 0.4f);
        float flare = 0;
        const float flareSize = s_.style == Style::Suv || s_.style == Style::Pickup ? 0.035f : 0.02f;
        for (float axle : {frontAxle_, rearAxle_}) {
            const float d = std::fabs(z - axle);
            // The flare is full across the arch opening and fades out over the next 25 cm. Taking
            // the larger value keeps two arches from adding up.
            flare = std::max(flare, flareSize * (1.0f - Smooth((d - archRadius_) / 0.25f)));
        }
        // At the very end the nose is 9 % and the tail 5 % narrower: the Sonata's half width of
        // 0.93 shrinks to 0.846 at the nose.
        return halfW_ * (1.0f - 0.09f * front * front - 0.05f * back * back) + flare;
    }

    float Bottom(float z) const {
        for (float axle : {frontAxle_, rearAxle_}) {
            const float d = std::fabs(z - axle);
            // Within an arch the underside follows a circle centred on the wheel hub. On the
            // Sonata it is 0.398 + 0.464 = 0.862 high above the axle and 0.398 at the edge, then
            // drops abruptly to the clearance of 0.15.
            if (d <= archRadius_) return radius_ + std::sqrt(archRadius_ * archRadius_ - d * d);
        }
        const float front = Smooth((z - (halfL_ - 0.3f)) / 0.3f);
        const float back = Smooth(((-halfL_ + 0.3f) - z) / 0.3f);
        return s_.clearance + 0.12f * front + 0.10f * back;
    }

    // Over a pick-up's bed the arches stand up as thin wheel tubs.
    float Top(float z) const {
        const bool bed = s_.style == Style::Pickup && z < bedFront_;
        // Keeps some body above the arch where the profile alone would dip into it. The Sonata's
        // top must be at least 0.862 + 0.16 = 1.022 above the front axle, higher than its waist of
        // 0.982.
        return std::max(Profile(top_, z), Bottom(z) + (bed ? 0.05f : 0.16f));
    }

    void BuildProfile() {
        float noseDrop = 0.24f, hoodDrop = 0.08f, deck = 0.05f;
        switch (s_.style) {
            case Style::Sedan: break;
            case Style::Coupe: noseDrop = 0.30f, hoodDrop = 0.10f, deck = 0.03f; break;
            case Style::Suv: noseDrop = 0.14f, hoodDrop = 0.03f, deck = 0.0f; break;
            case Style::Pickup: noseDrop = 0.12f, hoodDrop = 0.03f, deck = 0.0f; break;
            case Style::Super: noseDrop = 0.36f, hoodDrop = 0.26f, deck = -0.03f; break;
        }
        // A steep drop may not bring the nose closer than 30 cm to the clearance height, which
        // leaves room for bumper and lights.
        const float nose = std::max(belt_ - noseDrop, s_.clearance + 0.3f);
        const float deckY = belt_ + deck;
        if (s_.style == Style::Pickup) {
            bedFloor_ = belt_ - 0.45f;
            // Set before any call of Top(), which uses it to tell the bed from the cab. The other
            // styles never read it.
            bedFront_ = z3_ - 0.02f;
            // The 4 mm between the second and third point make the cab's back wall almost
            // vertical. That is more than the 2 mm at which LowerBody() merges stations, so both
            // ends of the step survive.
            top_ = {{-halfL_, bedFloor_},
                    {bedFront_, bedFloor_},
                    {bedFront_ + 0.004f, belt_},
                    {halfL_ - 0.2f, belt_ - hoodDrop},
                    {halfL_, nose}};
        } else {
            const float tail = s_.style == Style::Suv ? deckY - 0.02f : deckY - 0.08f;
            top_ = {{-halfL_, tail}, {-halfL_ + 0.14f, deckY},          {z3_, deckY},
                    {z0_, belt_},    {halfL_ - 0.2f, belt_ - hoodDrop}, {halfL_, nose}};
        }
        noseY_ = nose;
        tailY_ = top_.front().second;
    }

    // Section of the lower body at z: the floor, a rocker, the flank, a bevelled shoulder, a crowned top.
    std::vector<V3> Section(float z) const {
        const float hw = HalfWidth(z), yb = Bottom(z), ys = Top(z);
        // The rocker is 12 cm high where there is room and shrinks where the body is thin. Over an
        // arch with 16 cm of body it sits 4 cm above the underside and the flank ends 9 cm above
        // it.
        const float rocker = std::min(yb + 0.12f, ys - 0.12f);
        const float flank = std::max(ys - 0.07f, rocker + 0.01f);
        const V3 r1(hw - 0.05f, yb, z), r2(hw, std::max(rocker, yb + 0.005f), z), r3(hw, flank, z),
            r4(hw - 0.07f, ys, z);
        // Ten points in the same order at any z, running from the floor's middle up the right
        // side, over the crown and down the left. Loft() joins neighbouring rings, so the count
        // must not vary between stations.
        return {V3(0, yb, z),          r1,          r2,          r3,          r4,
                V3(0, ys + 0.025f, z), MirrorX(r4), MirrorX(r3), MirrorX(r2), MirrorX(r1)};
    }

    void LowerBody() {
        std::vector<float> zs;
        for (const auto& p : top_) zs.push_back(p.first);
        for (float axle : {frontAxle_, rearAxle_}) {
            // The underside jumps at the arch edge, so a station stands 3 mm outside it as well as
            // on it. Without the pair the jump would be smeared into a long slope.
            zs.push_back(axle - archRadius_ - 0.003f);
            zs.push_back(axle + archRadius_ + 0.003f);
            // Cosine spacing puts the eleven samples closer together near the arch ends, where the
            // circle is steepest.
            for (int k = 0; k <= 10; ++k) zs.push_back(axle + archRadius_ * std::cos(kPi * k / 10.0f));
        }
        zs.push_back(halfL_ - 0.3f);
        zs.push_back(-halfL_ + 0.3f);
        std::sort(zs.begin(), zs.end());
        std::vector<float> stations;
        // Merges stations closer than 2 mm and fills gaps above 0.4 m at 0.35 m intervals. A gap
        // of 1.0 m gets additions at 0.35 and 0.70, since the 0.30 left over is short enough. The
        // clamp pulls arch points that reach past an end back to that end.
        for (float z : zs) {
            z = std::clamp(z, -halfL_, halfL_);
            if (!stations.empty() && z - stations.back() < 0.002f) continue;
            while (!stations.empty() && z - stations.back() > 0.4f) stations.push_back(stations.back() + 0.35f);
            stations.push_back(z);
        }
        std::vector<std::vector<V3>> rings;
        for (float z : stations) rings.push_back(Section(z));
        // Kept for Bed(), whose walls must use the same z values as the body to meet it without
        // gaps.
        stations_ = stations;
        body_.Use(kPaintMain);
        body_.Loft(rings, true, true);
    }

    // Interpolates the cabin side's x at a point (z, y) inside its outline, right side.
    float SideX(float z, float y) const {
        // Runs from 0 at the waist to 1 at the roof. At the Sonata's windscreen top this leaves
        // 0.93 - 0.06 - 0.20 = 0.67.
        const float t = std::clamp((y - belt_) / std::max(0.01f, roof_ - belt_), 0.0f, 1.0f);
        return HalfWidth(z) - 0.06f - s_.tumble * t;
    }

    // x of the cabin side (fanned as A B C, A C D) over the point (z, y), right side.
    static float FaceX(const V3& A, const V3& B, const V3& C, const V3& D, float z, float y) {
        auto inTri = [&](const V3& p, const V3& q, const V3& r, float& out) {
            // Twice the signed area of the triangle seen from the side. Near zero it has no
            // interior, so no weights can be formed.
            const float den = (q.z - p.z) * (r.y - p.y) - (r.z - p.z) * (q.y - p.y);
            if (std::fabs(den) < 1e-9f) return false;
            const float u = ((z - p.z) * (r.y - p.y) - (r.z - p.z) * (y - p.y)) / den;
            const float v = ((q.z - p.z) * (y - p.y) - (z - p.z) * (q.y - p.y)) / den;
            // Written before the inside test, so x is extended over the triangle's plane even for
            // a point beyond its edges.
            out = p.x + (q.x - p.x) * u + (r.x - p.x) * v;
            // The small tolerance lets points on a shared edge count as inside despite rounding.
            return u >= -1e-4f && v >= -1e-4f && u + v <= 1.0001f;
        };
        float x = 0;
        if (inTri(A, B, C, x)) return x;
        // The result is not tested: a point a little outside both triangles still gets the x of
        // the plane A C D.
        inTri(A, C, D, x);
        return x;
    }

    void Cabin() {
        // Height of the body at the rear window's base, so the cabin meets a raised deck instead
        // of the waist line.
        const float beltR = Top(z3_);
        const float hwA = HalfWidth(z0_) - 0.06f, hwD = HalfWidth(z3_) - 0.06f;
        const float hwB = SideX(z1_, roof_), hwC = SideX(z2_, roof_);
        const V3 A(hwA, belt_, z0_), B(hwB, roof_, z1_), C(hwC, roof_, z2_);
        // D on the plane of A, B, C, so that the side is one flat panel and its windows lie on it.
        const V3 n = Cross(B - A, C - A);
        // Solves the plane equation for x at D's known y and z. If the plane is almost parallel to
        // the x axis that division is useless, and the body's own width is taken instead.
        const float xD = std::fabs(n.x) > 1e-6f ? A.x - (n.y * (beltR - A.y) + n.z * (z3_ - A.z)) / n.x : hwD;
        const V3 D(xD, beltR, z3_);
        // The points on the centre line stand 3 cm higher, which gives roof and glass a slight
        // crown. The panels are therefore built as two halves that meet there.
        const V3 Am(0, belt_ + 0.03f, z0_), Bm(0, roof_ + 0.03f, z1_), Cm(0, roof_ + 0.03f, z2_),
            Dm(0, beltR + 0.03f, z3_);
        const V3 up(0, 1, 0);
        // Pillars and sides in the main paint, the roof in the second.
        body_.Use(kPaintMain);
        for (float side : {1.0f, -1.0f}) {
            // Mirroring reverses the winding of a panel, so an outward direction is passed along
            // with its corners.
            auto X = [side](const V3& p) { return side > 0 ? p : MirrorX(p); };
            body_.Quad(X(Am), X(A), X(B), X(Bm), V3(0, 0.5f, 1));
            body_.Quad(X(Cm), X(C), X(D), X(Dm), V3(0, 0.5f, -1));
            body_.Poly({X(A), X(B), X(C), X(D)}, V3(side, 0, 0));
        }
        body_.Use(kPaintSecond);
        for (float side : {1.0f, -1.0f}) {
            auto X = [side](const V3& p) { return side > 0 ? p : MirrorX(p); };
            body_.Quad(X(Bm), X(B), X(C), X(Cm), up);
        }
        // Windscreen and rear window: the panel inset from its frame, a little proud of it.
        glass_.Use(kGlass);
        auto pane = [&](const V3& lo, const V3& loM, const V3& hi, const V3& hiM, const V3& outward) {
            for (float side : {1.0f, -1.0f}) {
                auto X = [side](const V3& p) { return side > 0 ? p : MirrorX(p); };
                // Here u runs from the centre line to the side and v from the lower edge to the
                // upper. Both halves start at u = 0, so they meet without a gap, while the other
                // edges stay 7 to 10 % inside the frame.
                auto P = [&](float u, float v) {
                    const V3 a = Lerp(X(loM), X(lo), u), b = Lerp(X(hiM), X(hi), u);
                    return Lerp(a, b, v);
                };
                const V3 n = Normalize(Cross(X(lo) - X(loM), X(hiM) - X(loM)));
                // The cross product points inwards on one of the two halves, so it is turned to
                // agree with outward before the 8 mm lift. Glass at zero distance would flicker
                // against the panel.
                const V3 off = (Dot(n, outward) < 0 ? -n : n) * 0.008f;
                glass_.Quad(P(0, 0.07f) + off, P(0.93f, 0.07f) + off, P(0.9f, 0.93f) + off, P(0, 0.93f) + off, outward);
            }
        };
        pane(A, Am, B, Bm, V3(0, 0.5f, 1));
        pane(D, Dm, C, Cm, V3(0, 0.5f, -1));
        // Side windows, split by the pillars.
        const Poly2 outline = Inset({{z0_, belt_}, {z1_, roof_}, {z2_, roof_}, {z3_, beltR}}, 0.055f);
        std::vector<float> pillars;
        // Pillar positions are fractions of the roof length behind the windscreen top. On the
        // Sonata the roof is 1.44 long, so the pillar is at 0.53 - 0.45 * 1.44 = -0.118.
        const float roofLen = z1_ - z2_;
        switch (s_.style) {
            case Style::Sedan: pillars = {z1_ - 0.45f * roofLen}; break;
            case Style::Pickup: pillars = {z1_ - 0.5f * roofLen}; break;
            case Style::Suv: pillars = {z1_ - 0.36f * roofLen, z1_ - 0.76f * roofLen}; break;
            case Style::Coupe: pillars = {z2_ + 0.05f}; break;
            case Style::Super: break;
        }
        std::vector<Poly2> panes;
        Poly2 rest = outline;
        // The order matters because a pass cuts its pane off and leaves only the part behind the
        // pillar for the next. Cutting 5 cm to either side leaves 10 cm of painted pillar.
        for (float zp : pillars) {  // from front to back
            Poly2 front = ClipZ(rest, zp + 0.05f, true);
            if (front.size() >= 3) panes.push_back(front);
            rest = ClipZ(rest, zp - 0.05f, false);
        }
        if (rest.size() >= 3) panes.push_back(rest);
        for (const Poly2& p : panes)
            for (float side : {1.0f, -1.0f}) {
                std::vector<V3> pts;
                for (const auto& q : p) {
                    // The outline holds (z, y) pairs, hence the swapped arguments. FaceX() places
                    // the point on the side panel, and 8 mm lift it clear of the paint.
                    const V3 v(FaceX(A, B, C, D, q.first, q.second) + 0.008f, q.second, q.first);
                    pts.push_back(side > 0 ? v : MirrorX(v));
                }
                glass_.Poly(pts, V3(side, 0, 0));
            }
        // Where the garage cameras and the window writing look.
        screenCentre_ = Lerp(Am, Bm, 0.45f);
        screenNormal_ = Normalize(Cross(A - Am, Bm - Am));
        // The cross product's sign depends on the corner order, so the normals are forced to point
        // away from the car: forwards here, backwards for the rear window.
        if (screenNormal_.z < 0) screenNormal_ = -screenNormal_;
        rearCentre_ = Lerp(Dm, Cm, 0.5f);
        rearNormal_ = Normalize(Cross(D - Dm, Cm - Dm));
        if (rearNormal_.z > 0) rearNormal_ = -rearNormal_;
        mirrorBase_ = A;
        pillars_ = pillars;
        // The narrower end of the cabin limits the width that Anchors() may give the interior.
        cabinBottomHalf_ = std::min(hwA, hwD);
    }

    void Details() {
        // Box() is used in two forms: two opposite corners, or a centre with three half-length
        // axes. These unit vectors serve the second.
        const V3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        const float hwN = HalfWidth(halfL_), hwT = HalfWidth(-halfL_);
        const float noseBottom = Bottom(halfL_), tailBottom = Bottom(-halfL_);
        // Bumpers, grille and side skirts in black trim.
        body_.Use(kTrim);
        bumperTop_ = noseBottom + (s_.style == Style::Super ? 0.09f : 0.17f);
        body_.Box(V3(-hwN - 0.01f, noseBottom - 0.02f, halfL_ - 0.14f), V3(hwN + 0.01f, bumperTop_, halfL_ + 0.035f));
        rearBumperTop_ = tailBottom + 0.16f;
        body_.Box(V3(-hwT - 0.01f, tailBottom - 0.02f, -halfL_ - 0.035f),
                  V3(hwT + 0.01f, rearBumperTop_, -halfL_ + 0.14f));
        const float grilleTop = std::min(noseY_ - 0.05f, bumperTop_ + 0.26f);
        // A grille under 6 cm high is left out. The Sonata's runs from 0.44 to 0.692 and the
        // Aventador's from 0.32 to 0.389, just enough to be drawn.
        if (grilleTop - bumperTop_ > 0.06f) {
            const float gw = s_.style == Style::Suv || s_.style == Style::Pickup ? 0.42f : 0.3f;
            body_.Box(V3(-gw, bumperTop_ + 0.02f, halfL_ - 0.01f), V3(gw, grilleTop, halfL_ + 0.012f));
        }
        for (float side : {1.0f, -1.0f}) {
            // The skirt fills the space between the arches with 2 cm to spare at both ends, from
            // 0.986 to -0.886 on the Sonata.
            const float zFront = frontAxle_ - archRadius_ - 0.02f, zBack = rearAxle_ + archRadius_ + 0.02f;
            const float yb = s_.clearance;
            const float hx = HalfWidth((zFront + zBack) * 0.5f);
            body_.Box(V3(side * (hx + 0.012f), yb + 0.04f, (zFront + zBack) * 0.5f), x * 0.012f, y * 0.04f,
                      z * ((zFront - zBack) * 0.5f));
        }
        // Door handles behind each door's front edge.
        std::vector<float> doors = {z0_ - 0.25f};
        // Four-door styles get a second pair of handles 20 cm behind the first pillar. The empty
        // case guards the index into pillars_, which Cabin() must have filled before.
        if (s_.style == Style::Sedan || s_.style == Style::Pickup || s_.style == Style::Suv)
            doors.push_back(pillars_.empty() ? z1_ - 1.0f : pillars_[0] - 0.2f);
        for (float zd : doors)
            for (float side : {1.0f, -1.0f})
                body_.Box(V3(side * (HalfWidth(zd) + 0.006f), belt_ - 0.1f, zd - 0.1f), x * 0.01f, y * 0.015f,
                          z * 0.07f);
        // Mirrors: a trim arm and a painted housing.
        for (float side : {1.0f, -1.0f}) {
            const V3 base(side * (mirrorBase_.x + 0.02f), belt_ + 0.06f, z0_ - 0.12f);
            body_.Use(kTrim);
            body_.Box(base + V3(side * 0.06f, 0, 0), x * 0.06f, y * 0.02f, z * 0.03f);
            body_.Use(kPaintSecond);
            body_.Box(base + V3(side * 0.15f, 0.04f, -0.01f), x * 0.07f, y * 0.055f, z * 0.04f);
        }
        if (s_.style == Style::Pickup) Bed();
        if (s_.style == Style::Suv) RoofRails();
        if (s_.wing) Wing();
        // Lights: head lights at the upper corners of the nose, brake lights at the tail.
        lights_.Use(kHeadLight);
        // The lamps sit 7 cm below the nose edge but keep 5 cm above the bumper. On the low
        // Aventador the second rule decides: 0.369 against 0.37.
        const float hy = std::max(noseY_ - 0.07f, bumperTop_ + 0.05f);
        for (float side : {1.0f, -1.0f}) {
            const float hw = s_.style == Style::Super ? 0.2f : 0.16f;
            lights_.Box(V3(side * (hwN - 0.08f - hw), hy, halfL_ - 0.02f), x * hw, y * 0.045f, z * 0.03f);
        }
        lights_.Use(kBrakeLight);
        for (float side : {1.0f, -1.0f}) {
            if (s_.style == Style::Pickup) {
                lights_.Box(V3(side * (hwT - 0.045f), belt_ - 0.16f, -halfL_ - 0.01f), x * 0.04f, y * 0.12f,
                            z * 0.015f);
            } else if (s_.style == Style::Suv) {
                lights_.Box(V3(side * (hwT - 0.12f), tailY_ - 0.12f, -halfL_ - 0.01f), x * 0.1f, y * 0.1f, z * 0.015f);
            } else {
                lights_.Box(V3(side * (hwT - 0.2f), tailY_ - 0.09f, -halfL_ - 0.01f), x * 0.16f, y * 0.05f, z * 0.015f);
            }
        }
        // A third brake light over the rear window.
        if (s_.style == Style::Suv || s_.style == Style::Pickup)
            lights_.Box(V3(0, roof_ - 0.02f, z2_ - 0.03f), x * 0.12f, y * 0.015f, z * 0.02f);
        else
            lights_.Box(V3(0, Top(z3_) + 0.07f, z3_ - 0.04f), x * 0.12f, y * 0.015f, z * 0.02f);
    }

    void Bed() {
        const float hwT = HalfWidth(-halfL_);
        // Side walls from the bed floor (or the wheel tub) up to the waist, following the body's stations.
        for (float side : {1.0f, -1.0f}) {
            std::vector<std::vector<V3>> rings;
            for (float z : stations_) {
                // The stations are sorted from tail to nose, so the first one past the bed's front
                // ends the wall.
                if (z > bedFront_) break;
                // The wall starts 1 cm below the body's top and stands 4 mm outside its flank, so
                // the surfaces overlap instead of sharing a plane. Top() follows the wheel tubs
                // here.
                const float hw = HalfWidth(z), yb = Top(z) - 0.01f;
                std::vector<V3> r = {V3(hw + 0.004f, yb, z), V3(hw + 0.004f, belt_, z), V3(hw - 0.07f, belt_, z),
                                     V3(hw - 0.07f, yb, z)};
                if (side < 0)
                    for (V3& p : r) p = MirrorX(p);
                rings.push_back(r);
            }
            body_.Use(kPaintMain);
            body_.Loft(rings, true, true);
        }
        // The tailgate closes the bed between the side walls, from just under the floor to 1 cm
        // below the waist.
        body_.Box(V3(-hwT, bedFloor_ - 0.02f, -halfL_ - 0.004f), V3(hwT, belt_ - 0.01f, -halfL_ + 0.07f));
        body_.Use(kTrim);
        for (float side : {1.0f, -1.0f}) {
            const float hw = std::max(HalfWidth(bedFront_), hwT);
            body_.Box(V3(side > 0 ? hw - 0.075f : -hw - 0.006f, belt_, -halfL_ + 0.02f),
                      V3(side > 0 ? hw + 0.006f : -hw + 0.075f, belt_ + 0.02f, bedFront_));
        }
    }

    void RoofRails() {
        body_.Use(kTrim);
        for (float side : {1.0f, -1.0f}) {
            const float xr = side * (SideX(z1_, roof_) - 0.1f);
            // The rail floats 6 to 9 cm above the roof. The feet below reach up to 7 cm, so they
            // end 1 cm inside it.
            body_.Box(V3(xr - 0.025f, roof_ + 0.06f, z2_ + 0.1f), V3(xr + 0.025f, roof_ + 0.09f, z1_ - 0.1f));
            for (float zr : {z1_ - 0.12f, z2_ + 0.12f})
                body_.Box(V3(xr - 0.02f, roof_, zr - 0.03f), V3(xr + 0.02f, roof_ + 0.07f, zr + 0.03f));
        }
    }

    void Wing() {
        const float zw = -halfL_ + 0.2f, y = Top(zw);
        body_.Use(kPaintSecond);
        body_.Box(V3(-halfW_ + 0.12f, y + 0.2f, zw - 0.14f), V3(halfW_ - 0.12f, y + 0.23f, zw + 0.1f));
        body_.Use(kTrim);
        for (float side : {1.0f, -1.0f})
            body_.Box(V3(side * 0.55f - 0.02f, y, zw - 0.06f), V3(side * 0.55f + 0.02f, y + 0.2f, zw + 0.04f));
    }

    void Anchors(Model& m) {
        // Reads the node's own position, so the node must have been added first and must not lie
        // on its target.
        auto look = [&](int node, const V3& target) {
            LookRotation(target - m.nodes[node].translation, V3(0, 1, 0), m.nodes[node].rotation);
        };
        // Plates: local +z points away from the car.
        const float plateFront = (Bottom(halfL_) + bumperTop_) * 0.5f + 0.02f;
        // The front bumper ends 3.5 cm ahead of the body, so 3.7 cm leaves the plate 2 mm in front
        // of it.
        const V3 frontPlate(0, plateFront, halfL_ + 0.037f);
        m.AddNode("FrontLicensePlate", frontPlate);
        // Normally 13 cm above the rear bumper, but kept 12 cm below the tail edge. The Sonata
        // takes the first, 0.41 + 0.13 = 0.54.
        const float rearY = std::min(rearBumperTop_ + 0.13f, tailY_ - 0.12f);
        const V3 rearPlate(0, rearY, -halfL_ - 0.012f);
        const int rp = m.AddNode("RearLicensePlate", rearPlate);
        LookRotation(V3(0, 0, -1), V3(0, 1, 0), m.nodes[rp].rotation);
        // Interior: the cabin floor, a little behind the windscreen top; scaled to fit a small cabin.
        const float floorY = s_.clearance + 0.12f;
        // Scales the interior down, never up, until 1.02 m of height and 1.44 m of width fit the
        // cabin. The Aventador has 1.14 - 0.23 - 0.06 = 0.85 m of height, which gives 0.833; the
        // Sonata stays at 1.
        const float fit = std::min({1.0f, (roof_ - floorY - 0.06f) / 1.02f, (2.0f * cabinBottomHalf_ - 0.04f) / 1.44f});
        const V3 interior(0, floorY, z1_ - 0.25f);
        const int ip = m.AddNode("carInteriorPos", interior);
        m.nodes[ip].scale = fit;
        const V3 focus = interior + V3(0, 0.78f * fit, 0.25f);
        const int cf = m.AddNode("carInteriorCamFocusPos", focus);
        look(cf, focus + V3(0, 0, 1));
        const int cp = m.AddNode("carInteriorCamPos", interior + V3(0, 0.9f * fit, -0.55f * fit));
        look(cp, focus);
        // The camera stands 2 m out along the glass normal and 30 cm higher, then turns to the
        // centre of the pane.
        const int fw = m.AddNode("carFrontWindowCamPos", screenCentre_ + screenNormal_ * 2.0f + V3(0, 0.3f, 0));
        look(fw, screenCentre_);
        const int rw = m.AddNode("carRearWindowCamPos", rearCentre_ + rearNormal_ * 2.0f + V3(0, 0.3f, 0));
        look(rw, rearCentre_);
        const int fp = m.AddNode("carFrontPlateCamPos", frontPlate + V3(0, 0.3f, 1.6f));
        look(fp, frontPlate);
        const int rpc = m.AddNode("carRearPlateCamPos", rearPlate + V3(0, 0.3f, -1.6f));
        look(rpc, rearPlate);
        // The width is in millimetres, so 0.0005 turns it into half a width in metres. The tire's
        // outer face ends up 3 cm inside the body: 0.93 - 0.1125 - 0.03 = 0.7875 on the Sonata.
        const float track = halfW_ - static_cast<float>(s_.tireWidth) * 0.0005f - 0.03f;
        const V3 fl(-track, radius_, frontAxle_), fr(track, radius_, frontAxle_);
        const int w1 = m.AddNode("carWheelSide1CamPos", fl + V3(-1.7f, 0.35f, 0.9f));
        look(w1, fl);
        const int w2 = m.AddNode("carWheelSide2CamPos", fr + V3(1.7f, 0.35f, 0.9f));
        look(w2, fr);
        // The window writing lies on the glass, reading outwards.
        const int fg = m.AddNode("FrontGlassText", screenCentre_ + screenNormal_ * 0.01f);
        // The text stands 1 cm off the panel and the glass 8 mm, so it lies 2 mm in front of the
        // pane. Its +z axis points into the car.
        LookRotation(-screenNormal_, V3(0, 1, 0), m.nodes[fg].rotation);
        const int rg = m.AddNode("RearGlassText", rearCentre_ + rearNormal_ * 0.01f);
        LookRotation(-rearNormal_, V3(0, 1, 0), m.nodes[rg].rotation);
        // Wheel centres at rest, named as the vehicle templates name their wheels.
        const std::pair<const char*, V3> wheels[] = {
            {"FL", fl}, {"FR", fr}, {"RL", V3(-track, radius_, rearAxle_)}, {"RR", V3(track, radius_, rearAxle_)}};
        for (const auto& [name, at] : wheels) {
            const int w = m.AddNode(name, at);
            // The same radius shaped the arches, so the wheel nodes and the openings cannot
            // disagree.
            m.nodes[w].tireRadius = radius_;
        }
    }

    // A reference, not a copy: the spec must outlive the builder. The rows of kCars do, being
    // static.
    const CarSpec& s_;
    MeshBuilder body_, glass_, lights_;
    // The constructor sets these and the z values below; they stay fixed afterwards. The fields
    // with a zero initialiser are filled by BuildProfile() and the later steps.
    float radius_, halfL_, halfW_, frontAxle_, rearAxle_, archRadius_, belt_, roof_;
    float z0_, z1_, z2_, z3_;
    float noseY_ = 0, tailY_ = 0, bedFloor_ = 0, bedFront_ = 0, bumperTop_ = 0, rearBumperTop_ = 0;
    float cabinBottomHalf_ = 0;
    std::vector<std::pair<float, float>> top_;
    V3 screenCentre_, screenNormal_, rearCentre_, rearNormal_, mirrorBase_;
    std::vector<float> pillars_;
    std::vector<float> stations_;
};

}  // namespace

std::vector<std::string> CarIds() {
    std::vector<std::string> ids;
    // The ids come in table order, and BuildCar() finds a car for any of them.
    for (const CarSpec& s : kCars) ids.push_back(s.id);
    return ids;
}

Model BuildCar(const std::string& id) {
    // The match is exact, including case. An unknown id falls through to an empty Model, so a
    // caller can tell by its missing name and nodes.
    for (const CarSpec& s : kCars)
        if (id == s.id) return CarBuilder(s).Build();
    return {};
}

}  // namespace content
