/*
 * Stores and derives mesh geometry. The triangle setters check their indices against the current
 * vertex count, so vertices go in before the triangles that use them. Bounds come from the
 * vertices, normals from vertices and triangles, and tangents also need normals and uv, so
 * recalculate normals before tangents. Edits here end in Touch(), which moves the version on so
 * that a backend can notice the change.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/object/Debug.h"

// Writes the fields directly, so the index check is not run again. The version is not copied: the
// clone counts from 0.
std::shared_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_shared<Mesh>(name());
    m->vertices_ = vertices_;
    m->normals_ = normals_;
    m->tangents_ = tangents_;
    m->uv_ = uv_;
    m->uv2_ = uv2_;
    m->colors_ = colors_;
    m->submeshes_ = submeshes_;
    m->bounds_ = bounds_;
    m->dynamic_ = dynamic_;
    return m;
}

void Mesh::SetVertices(const std::vector<Vector3>& v) {
    const size_t n = v.size();
    vertices_ = v;
    // Empty arrays and arrays of the new length survive. Going from 4 to 6 vertices clears 4
    // normals, while replacing 4 vertices by 4 others keeps them.
    auto fit = [n](auto& arr) {
        if (!arr.empty() && arr.size() != n) arr.clear();
    };
    fit(normals_);
    fit(tangents_);
    fit(uv_);
    fit(uv2_);
    fit(colors_);
    Touch();
}

std::vector<Color32> Mesh::colors32() const { return {colors_.begin(), colors_.end()}; }
void Mesh::SetColors32(const std::vector<Color32>& v) {
    colors_.assign(v.begin(), v.end());
    Touch();
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (auto& s : submeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

// Tests the whole list before a caller stores any of it, so a rejected list changes nothing. With
// 4 vertices the valid indices are 0 to 3; an empty list passes.
bool Mesh::CheckIndices(const std::vector<int>& triangles) const {
    if (triangles.size() % 3 != 0) {
        Debug::LogError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                        this);
        return false;
    }
    const int n = vertexCount();
    for (int i : triangles)
        if (i < 0 || i >= n) {
            Debug::LogError("Failed setting triangles. Some indices are referencing out of bounds vertices.", this);
            return false;
        }
    return true;
}

void Mesh::SetTriangles(const std::vector<int>& triangles) {
    if (!CheckIndices(triangles)) return;
    // Drops all former submeshes, not just the first.
    submeshes_.assign(1, triangles);
    RecalculateBounds();
    Touch();
}

void Mesh::SetTriangles(const std::vector<int>& triangles, int submesh, bool calculateBounds) {
    if (submesh < 0) {
        Debug::LogError("Failed setting triangles. Submesh index is out of bounds.", this);
        return;
    }
    if (!CheckIndices(triangles)) return;
    // Grows the list to reach the index: setting submesh 2 on a mesh with one submesh gives three,
    // with submesh 1 empty.
    if (submesh >= subMeshCount()) submeshes_.resize(static_cast<size_t>(submesh) + 1);
    submeshes_[static_cast<size_t>(submesh)] = triangles;
    if (calculateBounds) RecalculateBounds();
    Touch();
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // Static, so the reference returned for a bad index stays valid after the call.
    static const std::vector<int> none;
    if (submesh < 0 || submesh >= subMeshCount()) return none;
    return submeshes_[static_cast<size_t>(submesh)];
}

void Mesh::SetSubMeshCount(int count) {
    submeshes_.resize(static_cast<size_t>(std::max(0, count)));
    Touch();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box unless the mesh
    // reaches it.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size());
    for (auto& s : submeshes_)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const auto a = static_cast<size_t>(s[i]), b = static_cast<size_t>(s[i + 1]),
                       c = static_cast<size_t>(s[i + 2]);
            // Clockwise triangles face the viewer in the left-handed frame.
            const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            // The cross product is left unnormalized: its length is twice the triangle's area,
            // which gives larger triangles more weight in the sum.
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    for (auto& v : n) v = v.normalized();
    normals_ = std::move(n);
    Touch();
}

void Mesh::RecalculateTangents() {
    const size_t count = vertices_.size();
    // Without a uv and a normal for each vertex, the existing tangents stay untouched.
    if (uv_.size() != count || normals_.size() != count) return;
    std::vector<Vector3> tan(count), bit(count);
    for (auto& s : submeshes_)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const auto a = static_cast<size_t>(s[i]), b = static_cast<size_t>(s[i + 1]),
                       c = static_cast<size_t>(s[i + 2]);
            const Vector3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
            const Vector2 d1 = uv_[b] - uv_[a], d2 = uv_[c] - uv_[a];
            const float det = d1.x * d2.y - d2.x * d1.y;
            // A triangle with almost no area in uv space has no usable direction, and dividing by
            // its determinant would swamp the sums.
            if (std::abs(det) < 1e-12f) continue;
            const float r = 1.0f / det;
            // Solves the two edges for the directions in which u and v grow. With d1 = (1, 0) and
            // d2 = (0, 1), det is 1, t is e1 and bt is e2.
            const Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
            const Vector3 bt = (e2 * d1.x - e1 * d2.x) * r;
            for (size_t k : {a, b, c}) {
                tan[k] += t;
                bit[k] += bt;
            }
        }
    tangents_.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const Vector3& nn = normals_[k];
        // Removes the part along the normal, so the tangent lies in the surface plane.
        Vector3 t = (tan[k] - nn * Vector3::Dot(nn, tan[k])).normalized();
        // The sign records mirrored uv: cross(normal, tangent) * w points to the same side as the
        // summed bitangent.
        const float w = Vector3::Dot(Vector3::Cross(nn, t), bit[k]) < 0.0f ? -1.0f : 1.0f;
        tangents_[k] = Vector4(t.x, t.y, t.z, w);
    }
    Touch();
}

void Mesh::Clear(bool) {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    uv_.clear();
    uv2_.clear();
    colors_.clear();
    submeshes_.clear();
    bounds_ = Bounds();
    Touch();
}
