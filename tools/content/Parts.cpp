// The interiors and rims of GameResources.json.
#include <cmath>

#include "Generators.h"

namespace content {

namespace {

// One row of the interior table: the three colours become materials, the two flags add geometry.
struct InteriorSpec {
    const char* name;
    float seat[3], dash[3], accent[3];
    bool bolsters;  // sport seats with side bolsters
    bool armrest;   // a rear centre armrest
};

// The row order is the order of InteriorNames. Each name also serves as model, root node and mesh
// name, and as the lookup key of BuildInterior.
const InteriorSpec kInteriors[] = {
    {"Interior-Classic", {0.76f, 0.68f, 0.55f}, {0.20f, 0.15f, 0.12f}, {0.45f, 0.28f, 0.14f}, false, false},
    {"Interior-Sport", {0.08f, 0.08f, 0.08f}, {0.14f, 0.14f, 0.15f}, {0.80f, 0.05f, 0.05f}, true, false},
    {"Interior-Luxury", {0.86f, 0.79f, 0.66f}, {0.33f, 0.21f, 0.14f}, {0.52f, 0.32f, 0.16f}, false, true},
    {"Interior-Carbon", {0.16f, 0.16f, 0.17f}, {0.05f, 0.05f, 0.06f}, {0.55f, 0.56f, 0.60f}, true, false},
};

// Copies three channels only, so alpha keeps its default of 1.
Material Flat(const std::string& name, const float c[3], float metallic, float roughness) {
    Material m;
    m.name = name;
    for (int i = 0; i < 3; ++i) m.color[i] = c[i];
    m.metallic = metallic;
    m.roughness = roughness;
    return m;
}

// A seat: cushion, reclined back and head rest, centred on x at z.
void Seat(MeshBuilder& b, const InteriorSpec& s, float x, float z, float halfWidth, bool headRest) {
    // Leaves the builder on the dash or accent material, so a caller must call Use again before
    // adding its own shapes.
    const V3 X(1, 0, 0);
    // up and back are perpendicular (-0.24 + 0.24 = 0), a recline of about 13.5 degrees. Despite
    // its name, back points towards +z, out of the front of the backrest.
    const V3 up = Normalize(V3(0, 1, -0.24f));
    const V3 back = Normalize(V3(0, 0.24f, 1));
    b.Use("Interior_Seat");
    b.Box(V3(x, 0.3f, z), X * halfWidth, V3(0, 0.065f, 0), V3(0, 0, 0.25f));
    const V3 backCentre(x, 0.64f, z - 0.3f);
    b.Box(backCentre, X * halfWidth, up * 0.3f, back * 0.065f);
    // The backrest ends 0.3 along up and the head rest starts at 0.39 - 0.08 = 0.31, leaving a 1
    // cm gap.
    if (headRest) b.Box(backCentre + up * 0.39f, X * (halfWidth * 0.55f), up * 0.08f, back * 0.05f);
    b.Use("Interior_Dash");
    // The base reaches y = 0.24 while the cushion starts at 0.3 - 0.065 = 0.235, so the two
    // overlap and no slit shows.
    b.Box(V3(x, 0.12f, z), X * (halfWidth * 0.8f), V3(0, 0.12f, 0), V3(0, 0, 0.2f));
    if (s.bolsters) {
        b.Use("Interior_Accent");
        for (float side : {-1.0f, 1.0f}) {
            // Centred 3 cm inside the edge with a half width of 3.5 cm, so the bolster sticks out
            // 5 mm at the side and rises to 0.42, above the cushion top at 0.365.
            b.Box(V3(x + side * (halfWidth - 0.03f), 0.38f, z), X * 0.035f, V3(0, 0.04f, 0), V3(0, 0, 0.24f));
            b.Box(backCentre + X * (side * (halfWidth - 0.03f)) + back * 0.05f, X * 0.035f, up * 0.28f, back * 0.04f);
        }
    }
}

// The names given to Flat must equal the strings passed to Use, here and in Seat, since a
// primitive refers to its material by name only.
Model InteriorModel(const InteriorSpec& s) {
    Model m;
    m.name = s.name;
    m.AddMaterial(Flat("Interior_Seat", s.seat, 0.0f, 0.8f));
    m.AddMaterial(Flat("Interior_Dash", s.dash, 0.0f, 0.7f));
    m.AddMaterial(Flat("Interior_Accent", s.accent, 0.3f, 0.4f));
    // Added first so that it takes index 0, the root; the node carrying the mesh then becomes its
    // child.
    m.AddNode(s.name, {});
    MeshBuilder b(s.name);
    const V3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // Floor, dashboard with instrument hood, centre console.
    b.Use("Interior_Dash");
    b.Box(V3(-0.68f, -0.02f, -1.25f), V3(0.68f, 0.0f, 0.8f));
    b.Box(V3(-0.7f, 0.42f, 0.5f), V3(0.7f, 0.7f, 0.82f));
    b.Box(V3(-0.6f, 0.7f, 0.48f), V3(-0.16f, 0.77f, 0.62f));
    b.Box(V3(-0.11f, 0.0f, -0.25f), V3(0.11f, 0.36f, 0.52f));
    b.Use("Interior_Accent");
    b.Box(V3(-0.7f, 0.58f, 0.47f), V3(0.7f, 0.62f, 0.5f));  // trim strip across the dashboard
    b.Box(V3(-0.12f, 0.36f, -0.25f), V3(0.12f, 0.38f, 0.3f));
    b.Cylinder(V3(0, 0.38f, 0.2f), V3(0, 0.48f, 0.18f), 0.012f, 0.012f, 8, true);
    b.Cylinder(V3(0, 0.48f, 0.18f), V3(0, 0.52f, 0.18f), 0.028f, 0.028f, 10, true);  // gear knob
    // Front seats (the driver sits on the left), rear bench.
    Seat(b, s, -0.37f, -0.08f, 0.25f, true);
    Seat(b, s, 0.37f, -0.08f, 0.25f, true);
    // The bench is one wide seat without Seat's single head rest; the loop below adds three.
    Seat(b, s, 0.0f, -0.95f, 0.62f, false);
    b.Use("Interior_Seat");
    for (float x : {-0.4f, 0.0f, 0.4f}) {
        const V3 up = Normalize(V3(0, 1, -0.24f));
        // Repeats the bench's backrest centre from Seat, z = -0.95 - 0.3 = -1.25, and its tilt.
        // Moving the bench means changing this too.
        b.Box(V3(x, 0.64f, -1.25f) + up * 0.39f, X * 0.12f, up * 0.07f, Normalize(V3(0, 0.24f, 1)) * 0.05f);
    }
    if (s.armrest) {
        b.Use("Interior_Accent");
        b.Box(V3(-0.09f, 0.37f, -1.05f), V3(0.09f, 0.48f, -0.8f));
    }
    // Steering wheel facing the driver, its column into the dashboard.
    const V3 wheel(-0.37f, 0.68f, 0.36f);
    // Points from the wheel towards the driver, backwards and up.
    const V3 axis = Normalize(V3(0, 0.38f, -1));
    b.Use("Interior_Dash");
    b.Torus(wheel, axis, 0.18f, 0.022f, 18);
    // Runs against the axis and ends near y = 0.57, z = 0.64, inside the dashboard box, so its far
    // end is hidden.
    b.Cylinder(wheel, wheel - axis * 0.3f, 0.03f, 0.035f, 8, true);
    const V3 u = Normalize(Cross(axis, Y));  // across the wheel
    const V3 w = Cross(u, axis);             // up the wheel
    // Three spokes: right, left and down. Each box has its centre and half length at 0.09, so it
    // runs from the middle to the ring's radius of 0.18.
    for (const V3& dir : {u, -u, -w}) b.Box(wheel + dir * 0.09f, dir * 0.09f, Cross(axis, dir) * 0.02f, axis * 0.012f);
    b.Use("Interior_Accent");
    b.Cylinder(wheel - axis * 0.02f, wheel + axis * 0.02f, 0.055f, 0.055f, 10, true);
    (void)Z;
    // Stores a copy of the builder, so shapes added to b after this would not reach the model.
    m.meshes = {b};
    const int node = m.AddNode("Interior", {});
    m.nodes[node].mesh = 0;
    return m;
}

// One row of the rim table. Lengths are for a rim of radius 0.5, with the wheel's axis along x and
// its face towards +x.
struct RimSpec {
    const char* name;
    // Counts pairs when split is set: Rim-07 has 5 here and gets 10 spokes.
    int spokes;
    // dish is the hub's x position; the barrel's middle lies at x = 0.
    float spokeWidth, hubRadius, dish;
    bool split;   // spokes in pairs
    float twist;  // turbine-like lean of each spoke, radians
};

// Rim-01..06 keep the designs of Wheels/Rims.json; the rest add pairs, turbines and a mesh.
const RimSpec kRims[] = {
    {"Rim-01", 5, 0.12f, 0.12f, 0.04f, false, 0.0f},   {"Rim-02", 6, 0.08f, 0.10f, 0.06f, false, 0.0f},
    {"Rim-03", 10, 0.05f, 0.14f, 0.02f, false, 0.0f},  {"Rim-04", 3, 0.18f, 0.16f, 0.08f, false, 0.0f},
    {"Rim-05", 8, 0.07f, 0.10f, 0.05f, false, 0.0f},   {"Rim-06", 12, 0.04f, 0.11f, 0.03f, false, 0.0f},
    {"Rim-07", 5, 0.045f, 0.11f, 0.05f, true, 0.0f},   {"Rim-08", 7, 0.09f, 0.13f, 0.09f, false, 0.0f},
    {"Rim-09", 16, 0.03f, 0.12f, 0.03f, false, 0.35f}, {"Rim-10", 10, 0.06f, 0.15f, 0.04f, false, 0.6f},
};

// A band between two rings about the x axis (outward: +1 away from the axis, -1 towards it).
void Band(MeshBuilder& b, float x0, float x1, float r, int seg, float outward) {
    for (int k = 0; k < seg; ++k) {
        // The middle angle supplies the hint, so the winding comes out right whichever of x0 and
        // x1 is larger.
        const float a0 = 2 * kPi * k / seg, a1 = 2 * kPi * (k + 1) / seg, am = (a0 + a1) * 0.5f;
        b.Quad(V3(x0, r * std::sin(a0), r * std::cos(a0)), V3(x0, r * std::sin(a1), r * std::cos(a1)),
               V3(x1, r * std::sin(a1), r * std::cos(a1)), V3(x1, r * std::sin(a0), r * std::cos(a0)),
               V3(0, std::sin(am), std::cos(am)) * outward);
    }
}

// A flat ring in the plane at x, between radii r0 and r1. Only the sign of facing matters: it
// picks the side that is visible.
void Annulus(MeshBuilder& b, float x, float r0, float r1, int seg, float facing) {
    for (int k = 0; k < seg; ++k) {
        const float a0 = 2 * kPi * k / seg, a1 = 2 * kPi * (k + 1) / seg;
        b.Quad(V3(x, r0 * std::sin(a0), r0 * std::cos(a0)), V3(x, r1 * std::sin(a0), r1 * std::cos(a0)),
               V3(x, r1 * std::sin(a1), r1 * std::cos(a1)), V3(x, r0 * std::sin(a1), r0 * std::cos(a1)),
               V3(facing, 0, 0));
    }
}

Model RimModel(const RimSpec& s) {
    Model m;
    m.name = s.name;
    Material rim;
    rim.name = kRim;
    rim.metallic = 0.8f;
    rim.roughness = 0.35f;  // the record's default gloss 0.65
    m.AddMaterial(rim);
    m.AddNode(s.name, {});
    MeshBuilder b(s.name);
    b.Use(kRim);
    const float half = 0.1575f;
    const int seg = 36;
    // Barrel at the bead seat (radius 0.5 for the 1 m rim), a lip on the face side.
    Band(b, -half, half, 0.5f, seg, 1);
    // The barrel is a shell 0.03 thick, so it needs this second wall facing the axis; the two
    // rings below close its edges.
    Band(b, -half, half, 0.47f, seg, -1);
    Annulus(b, -half, 0.47f, 0.5f, seg, -1);
    Annulus(b, half, 0.47f, 0.5f, seg, 1);
    Band(b, half - 0.02f, half, 0.515f, seg, 1);
    // Closes the step where the lip rises from 0.5 to 0.515, seen from behind.
    Annulus(b, half - 0.02f, 0.5f, 0.515f, seg, -1);
    Annulus(b, half, 0.47f, 0.515f, seg, 1);
    // Hub with a centre cap and lug nuts.
    const float x = s.dish;
    b.Cylinder(V3(x - 0.03f, 0, 0), V3(x + 0.025f, 0, 0), s.hubRadius, s.hubRadius * 0.92f, 20, true);
    b.Cylinder(V3(x + 0.025f, 0, 0), V3(x + 0.045f, 0, 0), s.hubRadius * 0.45f, s.hubRadius * 0.38f, 16, true);
    for (int i = 0; i < 5; ++i) {
        const float a = 2 * kPi * i / 5 + 0.3f;
        const V3 at(x + 0.03f, std::sin(a) * s.hubRadius * 0.68f, std::cos(a) * s.hubRadius * 0.68f);
        b.Cylinder(at, at + V3(0.02f, 0, 0), 0.016f, 0.014f, 6, true);
    }
    // Spokes from the hub to the barrel, leaning back to meet the rim's lip (the dish).
    const int spokes = s.split ? s.spokes * 2 : s.spokes;
    for (int i = 0; i < spokes; ++i) {
        // Integer division gives both spokes of a pair the same base angle: i = 2 and 3 both yield
        // 1, then move 0.09 rad to either side of it.
        float a = 2 * kPi * (s.split ? i / 2 : i) / s.spokes;
        if (s.split) a += (i % 2 ? 0.09f : -0.09f);
        // Both ends are buried, the inner one within the hub radius and the outer one just past
        // the barrel's inner wall at 0.47, so no gap opens at the joints.
        const float inner = s.hubRadius * 0.9f, outer = 0.475f;
        const V3 radial(0, std::sin(a), std::cos(a));
        const V3 across = V3(0, std::cos(a), -std::sin(a));
        const V3 p0 = V3(x, 0, 0) + radial * inner;
        // The outer end sits at a fixed x near the face, so a smaller dish gives a steeper spoke.
        // The twist moves this end sideways by a tenth of its value: 0.6 becomes 0.06.
        const V3 p1 = V3(half - 0.03f, 0, 0) + radial * outer + across * (s.twist * 0.1f);
        const V3 lean = Normalize(Cross(p1 - p0, across)) * 0.018f;
        // Box covers both signs of an axis, so turning lean towards +x keeps the solid the same
        // but fixes the order of its faces, and with it the bytes of the file.
        b.Box((p0 + p1) * 0.5f, (p1 - p0) * 0.5f, across * (s.spokeWidth * 0.5f), lean.x < 0 ? -lean : lean);
    }
    m.meshes = {b};
    const int node = m.AddNode("Rim", {});
    m.nodes[node].mesh = 0;
    return m;
}

}  // namespace

std::vector<std::string> InteriorNames() {
    std::vector<std::string> out;
    for (const InteriorSpec& s : kInteriors) out.push_back(s.name);
    return out;
}

// An unknown name gives an empty Model without nodes or meshes, not an error, so take names from
// InteriorNames.
Model BuildInterior(const std::string& name) {
    for (const InteriorSpec& s : kInteriors)
        if (name == s.name) return InteriorModel(s);
    return {};
}

std::vector<std::string> RimNames() {
    std::vector<std::string> out;
    for (const RimSpec& s : kRims) out.push_back(s.name);
    return out;
}

// As with BuildInterior, an unknown name yields an empty Model.
Model BuildRim(const std::string& name) {
    for (const RimSpec& s : kRims)
        if (name == s.name) return RimModel(s);
    return {};
}

}  // namespace content
