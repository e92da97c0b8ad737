/*
 * Turns simple shapes into flat-shaded triangles grouped by material, and builds the node tree and
 * rotations that place them. The shapes break down step by step until they reach Tri, which
 * settles the winding and appends to the primitive last chosen with Use. A caller therefore picks
 * a material first and then adds shapes, and the choice holds until the next Use.
 */
#include "Model.h"

namespace content {

// Coming back to an earlier material appends to its existing primitive, so a mesh has one
// primitive per material name.
void MeshBuilder::Use(const std::string& material) {
    for (Primitive& p : prims_)
        if (p.material == material) {
            cur_ = &p;
            return;
        }
    prims_.push_back(Primitive{material, {}, {}});
    // Taken again after push_back, which may move the elements and leave an older pointer
    // dangling.
    cur_ = &prims_.back();
}

// Only the sign of the hint's dot product counts, not its length. With a = (0,0,0), b = (1,0,0), c
// = (0,1,0) and outward (0,0,-1), the cross product is (0,0,1), so the corners are stored as a, c,
// b with normal (0,0,-1).
void MeshBuilder::Tri(const V3& a, const V3& b, const V3& c, const V3& outward) {
    if (!cur_) Use("Default");
    V3 n = Cross(b - a, c - a);
    // Must come before Normalize, which would give a zero vector the made-up normal (0, 1, 0).
    if (Length(n) < 1e-10f) return;  // degenerate: nothing to see
    const bool flip = Dot(n, outward) < 0.0f;
    if (flip) n = -n;
    n = Normalize(n);
    cur_->positions.push_back(a);
    cur_->positions.push_back(flip ? c : b);
    cur_->positions.push_back(flip ? b : c);
    for (int i = 0; i < 3; ++i) cur_->normals.push_back(n);
}

// The corners must run around the edge, since the split is along a-c. A bent quad gets two
// different normals.
void MeshBuilder::Quad(const V3& a, const V3& b, const V3& c, const V3& d, const V3& outward) {
    Tri(a, b, c, outward);
    Tri(a, c, d, outward);
}

void MeshBuilder::Poly(const std::vector<V3>& p, const V3& outward) {
    for (size_t i = 1; i + 1 < p.size(); ++i) Tri(p[0], p[i], p[i + 1], outward);
}

// Each axis in turn is the face direction while the other two span the face. The hints make the
// handedness of the axes irrelevant.
void MeshBuilder::Box(const V3& c, const V3& ax, const V3& ay, const V3& az) {
    const V3 axes[3] = {ax, ay, az};
    for (int i = 0; i < 3; ++i) {
        const V3& n = axes[i];
        const V3& u = axes[(i + 1) % 3];
        const V3& w = axes[(i + 2) % 3];
        for (float s : {-1.0f, 1.0f}) {
            const V3 f = c + n * s;
            Quad(f - u - w, f + u - w, f + u + w, f - u + w, n * s);
        }
    }
}

// Point i of a ring joins point i of the next, so rings need the same count, taken from the first,
// and matching start points.
void MeshBuilder::Loft(const std::vector<std::vector<V3>>& rings, bool capStart, bool capEnd) {
    if (rings.size() < 2) return;
    const size_t n = rings[0].size();
    auto centre = [&](const std::vector<V3>& r) {
        V3 c;
        for (const V3& p : r) c = c + p;
        return c * (1.0f / static_cast<float>(r.size()));
    };
    for (size_t s = 0; s + 1 < rings.size(); ++s) {
        const V3 mid = (centre(rings[s]) + centre(rings[s + 1])) * 0.5f;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const V3 &a = rings[s][i], &b = rings[s][j], &c = rings[s + 1][j], &d = rings[s + 1][i];
            const V3 face = (a + b + c + d) * 0.25f;
            Quad(a, b, c, d, face - mid);
        }
    }
    if (capStart) Poly(rings.front(), centre(rings.front()) - centre(rings[1]));
    if (capEnd) Poly(rings.back(), centre(rings.back()) - centre(rings[rings.size() - 2]));
}

namespace {
// Two unit vectors across an axis.
void Basis(const V3& axis, V3& u, V3& w) {
    const V3 a = Normalize(axis);
    // Near-vertical axes switch to x as the helper, because a cross product with a nearly parallel
    // vector would vanish.
    u = Normalize(Cross(std::fabs(a.y) < 0.9f ? V3(0, 1, 0) : V3(1, 0, 0), a));
    w = Cross(a, u);
}
}  // namespace

// A radius of 0 gives a cone: the triangles that collapse at the tip are dropped by Tri.
void MeshBuilder::Cylinder(const V3& a, const V3& b, float ra, float rb, int segments, bool caps) {
    V3 u, w;
    Basis(b - a, u, w);
    std::vector<V3> r0, r1;
    for (int k = 0; k < segments; ++k) {
        const float t = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(segments);
        const V3 dir = u * std::cos(t) + w * std::sin(t);
        r0.push_back(a + dir * ra);
        r1.push_back(b + dir * rb);
    }
    Loft({r0, r1}, caps, caps);
}

void MeshBuilder::Torus(const V3& centre, const V3& axis, float radius, float tube, int segments) {
    V3 u, w;
    Basis(axis, u, w);
    const V3 a = Normalize(axis);
    for (int k = 0; k < segments; ++k) {
        const float t0 = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(segments);
        const float t1 = 2.0f * kPi * static_cast<float>(k + 1) / static_cast<float>(segments);
        const V3 p0 = centre + (u * std::cos(t0) + w * std::sin(t0)) * radius;
        const V3 p1 = centre + (u * std::cos(t1) + w * std::sin(t1)) * radius;
        const V3 along = (p1 - p0) * 0.5f;
        const V3 out = Normalize((p0 + p1) * 0.5f - centre);
        // The 8% extra length makes neighbouring boxes overlap and narrows the wedge gaps on the
        // outside of the bends.
        Box((p0 + p1) * 0.5f, along * 1.08f, out * tube, a * tube);
    }
}

int MeshBuilder::triangles() const {
    int n = 0;
    for (const Primitive& p : prims_) n += static_cast<int>(p.positions.size() / 3);
    return n;
}

// The first call gets index 0, which equals the default parent, so it becomes the root and not its
// own child. Later calls hang under node 0 unless told otherwise, and a negative parent leaves the
// node unattached.
int Model::AddNode(const std::string& nodeName, const V3& at, int parent) {
    Node n;
    n.name = nodeName;
    n.translation = at;
    nodes.push_back(n);
    const int index = static_cast<int>(nodes.size()) - 1;
    if (parent >= 0 && parent != index) nodes[parent].children.push_back(index);
    return index;
}

// Requires forward and up not to be parallel, or x has no direction.
void LookRotation(const V3& forward, const V3& up, float q[4]) {
    const V3 z = Normalize(forward);
    const V3 x = Normalize(Cross(up, z));
    const V3 y = Cross(z, x);
    // Columns x, y, z of the rotation matrix.
    const float m00 = x.x, m01 = y.x, m02 = z.x;
    const float m10 = x.y, m11 = y.y, m12 = z.y;
    const float m20 = x.z, m21 = y.z, m22 = z.z;
    const float tr = m00 + m11 + m22;
    // Each branch divides by the largest quaternion component available, so s stays well away from
    // zero. For forward (0,0,-1) and up (0,1,0) the trace is -1 and m11 is 1, so s = 4 and q =
    // (0,1,0,0), a half turn about y.
    if (tr > 0.0f) {
        const float s = std::sqrt(tr + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (m21 - m12) / s;
        q[1] = (m02 - m20) / s;
        q[2] = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q[3] = (m21 - m12) / s;
        q[0] = 0.25f * s;
        q[1] = (m01 + m10) / s;
        q[2] = (m02 + m20) / s;
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q[3] = (m02 - m20) / s;
        q[0] = (m01 + m10) / s;
        q[1] = 0.25f * s;
        q[2] = (m12 + m21) / s;
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q[3] = (m10 - m01) / s;
        q[0] = (m02 + m20) / s;
        q[1] = (m12 + m21) / s;
        q[2] = 0.25f * s;
    }
}

}  // namespace content
