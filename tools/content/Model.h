#pragma once
// A model in the making, in the engine's axes (left-handed, y up, z forward, x right, metres). The glb
// writer turns it into glTF's right-handed axes by mirroring x (see docs/models.md).
#include <cmath>
#include <string>
#include <vector>

namespace content {

struct V3 {
    float x = 0, y = 0, z = 0;
    V3() = default;
    V3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(float s) const { return {x * s, y * s, z * s}; }
    V3 operator-() const { return {-x, -y, -z}; }
};

inline float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const V3& a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalize(const V3& a) {
    const float l = Length(a);
    return l > 1e-12f ? a * (1.0f / l) : V3(0, 1, 0);
}
inline V3 Lerp(const V3& a, const V3& b, float t) { return a + (b - a) * t; }
inline V3 MirrorX(const V3& a) { return {-a.x, a.y, a.z}; }

constexpr float kPi = 3.14159265358979f;

struct Material {
    std::string name;
    float color[4] = {1, 1, 1, 1};
    float metallic = 0.0f;
    float roughness = 0.5f;
    float emissive[3] = {0, 0, 0};
    bool blend = false;
};

// Flat-shaded triangles of one material: every triangle carries its face normal.
struct Primitive {
    std::string material;
    std::vector<V3> positions;  // three per triangle
    std::vector<V3> normals;
};

// Triangles are given with an outward hint; the winding is fixed so that cross(b - a, c - a) points outward.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) : name_(std::move(name)) {}

    void Use(const std::string& material);
    void Tri(const V3& a, const V3& b, const V3& c, const V3& outward);
    void Quad(const V3& a, const V3& b, const V3& c, const V3& d, const V3& outward);
    // A convex polygon, fanned from its first point.
    void Poly(const std::vector<V3>& points, const V3& outward);
    // A box from its centre and three half axes (need not be orthogonal).
    void Box(const V3& c, const V3& ax, const V3& ay, const V3& az);
    void Box(const V3& lo, const V3& hi) {
        Box((lo + hi) * 0.5f, {(hi.x - lo.x) * 0.5f, 0, 0}, {0, (hi.y - lo.y) * 0.5f, 0}, {0, 0, (hi.z - lo.z) * 0.5f});
    }
    // A closed tube between rings of equal point count, capped at both ends; centre is used for the hints.
    void Loft(const std::vector<std::vector<V3>>& rings, bool capStart, bool capEnd);
    // A cylinder (or cone) along an axis from a to b.
    void Cylinder(const V3& a, const V3& b, float ra, float rb, int segments, bool caps);
    // A ring of boxes around an axis: a torus made of straight pieces.
    void Torus(const V3& centre, const V3& axis, float radius, float tube, int segments);

    const std::string& name() const { return name_; }
    const std::vector<Primitive>& primitives() const { return prims_; }
    int triangles() const;

private:
    std::string name_;
    std::vector<Primitive> prims_;
    Primitive* cur_ = nullptr;
};

struct Node {
    std::string name;
    V3 translation;
    float rotation[4] = {0, 0, 0, 1};  // x, y, z, w in the engine's axes
    float scale = 1.0f;
    int mesh = -1;
    std::vector<int> children;
    float tireRadius = 0.0f;  // written as extras on wheel anchors
};

struct Model {
    std::string name;
    std::vector<Material> materials;
    std::vector<MeshBuilder> meshes;
    std::vector<Node> nodes;  // node 0 is the root
    int AddNode(const std::string& name, const V3& at, int parent = 0);
    void AddMaterial(const Material& m) { materials.push_back(m); }
};

// The quaternion that turns +z towards forward with y as near to up as it can (engine axes).
void LookRotation(const V3& forward, const V3& up, float out[4]);

}  // namespace content
