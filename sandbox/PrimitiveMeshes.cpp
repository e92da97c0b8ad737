/*
 * Builds box, cone and flat ring meshes from a few measurements. Each shape function fills a local
 * Builder: it adds corners with a normal and a texture coordinate, joins them into triangles by
 * the indices it got back, and lets Finish hand the arrays to a new Mesh. Corners have to be added
 * before a triangle names them, because the winding is worked out from their stored positions and
 * normals. Nothing is kept between calls, so each call gives a separate mesh.
 */
#include "sandbox/PrimitiveMeshes.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/render/Mesh.h"

namespace {

// The three vertex arrays grow together in Add, so one index means the same corner in all of them.
// Three entries of triangles make one face.
struct Builder {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;

    int Add(const Vector3& p, const Vector3& n, const Vector2& t) {
        vertices.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        return static_cast<int>(vertices.size()) - 1;
    }
    // Orders the corners so the face's cross product agrees with its vertices' normals.
    void Triangle(int a, int b, int c) {
        const auto at = [this](int i) { return vertices[static_cast<size_t>(i)]; };
        const Vector3 face = Vector3::Cross(at(b) - at(a), at(c) - at(a));
        const Vector3 n =
            normals[static_cast<size_t>(a)] + normals[static_cast<size_t>(b)] + normals[static_cast<size_t>(c)];
        // Callers may pass corners in either order: a face that points against its summed normals
        // has two corners swapped, which turns it over. The normals therefore decide which side is
        // the front.
        if (Vector3::Dot(face, n) < 0.0f) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->SetVertices(vertices);
        mesh->SetNormals(normals);
        mesh->SetUV(uv);
        mesh->SetTriangles(triangles);
        return mesh;
    }
};

}  // namespace

std::shared_ptr<Mesh> PrimitiveMeshes::Box(const Vector3& size, const Vector3& center) {
    Builder b;
    const Vector3 h = size * 0.5f;
    const Vector3 faces[6] = {Vector3::right, Vector3::left,    Vector3::up,
                              Vector3::down,  Vector3::forward, Vector3::back};
    for (const Vector3& n : faces) {
        // Two axes across the face.
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right : Vector3::up;
        // For n = right, u is up and v is forward. With size (2, 4, 6), h is (1, 2, 3), so eu is
        // (0, 2, 0) and ev is (0, 0, 3). A u parallel to n would make v zero and collapse the
        // face.
        const Vector3 v = Vector3::Cross(n, u);
        const Vector3 c = center + Vector3::Scale(n, h);
        const Vector3 eu = Vector3::Scale(u, h), ev = Vector3::Scale(v, h);
        const int i0 = b.Add(c - eu - ev, n, Vector2(0, 0));
        const int i1 = b.Add(c - eu + ev, n, Vector2(0, 1));
        const int i2 = b.Add(c + eu + ev, n, Vector2(1, 1));
        const int i3 = b.Add(c + eu - ev, n, Vector2(1, 0));
        b.Triangle(i0, i1, i2);
        b.Triangle(i0, i2, i3);
    }
    return b.Finish("Box");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Cone(float radius, float height, int segments, const Vector3& center) {
    // Integer division does the rounding: 9 gives 12 / 4 * 4 = 12, and 16 gives 19 / 4 * 4 = 16.
    segments = segments < 8 ? 8 : (segments + 3) / 4 * 4;
    Builder b;
    const float base = center.y - height * 0.5f;
    const Vector3 tip = center + Vector3(0, height * 0.5f, 0);
    const auto ring = [&](float a) {
        return center + Vector3(radius * std::sin(a), -height * 0.5f, radius * std::cos(a));
    };
    // The side's normal: outwards by the height, upwards by the radius (square to the slant).
    const auto slope = [&](float a) {
        // With radius 0.2 and height 0.7 at a = 0 this is (0, 0.2, 0.7) before normalizing. The
        // edge up to the tip runs (0, 0.7, -0.2), and the dot product of the two is 0.
        return Vector3(height * std::sin(a), radius, height * std::cos(a)).normalized();
    };
    const float step = 2.0f * Mathf::PI / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = a0 + step;
        const float u0 = static_cast<float>(i) / static_cast<float>(segments);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const int s0 = b.Add(ring(a0), slope(a0), Vector2(u0, 0));
        const int s1 = b.Add(ring(a1), slope(a1), Vector2(u1, 0));
        // One tip vertex per segment, its normal halfway round, so the shading stays smooth.
        const int t = b.Add(tip, slope(a0 + step * 0.5f), Vector2((u0 + u1) * 0.5f, 1));
        b.Triangle(s0, s1, t);
    }
    // The base gets corners of its own facing down; sharing the side's would shade the rim as if
    // it were rounded.
    const int middle = b.Add(Vector3(center.x, base, center.z), Vector3::down, Vector2(0.5f, 0.5f));
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = a0 + step;
        const int r0 = b.Add(ring(a0), Vector3::down, Vector2(0.5f + 0.5f * std::sin(a0), 0.5f + 0.5f * std::cos(a0)));
        const int r1 = b.Add(ring(a1), Vector3::down, Vector2(0.5f + 0.5f * std::sin(a1), 0.5f + 0.5f * std::cos(a1)));
        b.Triangle(middle, r0, r1);
    }
    return b.Finish("Cone");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Ring(float innerRadius, float outerRadius, int segments) {
    segments = segments < 8 ? 8 : segments;
    Builder b;
    const float step = 2.0f * Mathf::PI / static_cast<float>(segments);
    // One pair more than there are segments: the last lies where the first does but has u = 1, so
    // the texture does not run back to 0 within the last segment.
    for (int i = 0; i <= segments; ++i) {
        const float a = step * static_cast<float>(i);
        const Vector3 radial(std::sin(a), 0.0f, std::cos(a));
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        b.Add(radial * innerRadius, Vector3::up, Vector2(u, 0));
        b.Add(radial * outerRadius, Vector3::up, Vector2(u, 1));
    }
    for (int i = 0; i < segments; ++i) {
        // Pair i sits at 2i (inner) and 2i + 1 (outer). With 8 segments the last quad uses 14 to
        // 17 of the 18 vertices.
        const int in0 = 2 * i, out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
        b.Triangle(in0, out0, out1);
        b.Triangle(in0, out1, in1);
    }
    return b.Finish("Ring");
}
