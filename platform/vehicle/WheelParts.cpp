/*
 * Builds the meshes of tires, rims and brake disks and registers them as prefabs. Rims and disks
 * are generated from quads collected in a Shape, while the tire comes from a MeshData resource.
 * Finished meshes are kept in function-level statics, so cars with the same part share one mesh,
 * and materials are shared by name in the same way. The prefab callbacks go through the same mesh
 * getters as direct callers.
 */
#include "vehicle/WheelParts.h"

#include <cmath>
#include <map>

#include "engine/assets/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "vehicle/MeshData.h"
#include "vehicle/RimStyles.h"

std::shared_ptr<Mesh> MeshData::ToMesh(const std::string& name) const {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetVertices(Vertices);
    // UVs pair with vertices by index, so a list of another length is left out rather than
    // misaligned.
    if (UV.size() == Vertices.size()) mesh->SetUV(UV);
    mesh->SetTriangles(Triangles);
    // Normals come from the triangles, so vertices and triangles must be set before this.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

namespace {

// Geometry in the making: quads and boxes wound so that their faces look along the given outward side.
struct Shape {
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> t;

    int Add(const Vector3& p, const Vector2& u) {
        v.push_back(p);
        uv.push_back(u);
        return static_cast<int>(v.size()) - 1;
    }
    void Tri(int a, int b, int c, const Vector3& outward) {
        // The cross product gives the side the triangle faces; if it points against outward,
        // swapping two corners flips it. Callers therefore need not care about corner order, only
        // about a correct outward direction.
        if (Vector3::Dot(Vector3::Cross(v[b] - v[a], v[c] - v[a]), outward) < 0.0f) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward) {
        // Corners must run around the edge, because the quad is split along the a-c diagonal. Each
        // quad adds four vertices of its own, so neighbours share no index and each maps the full
        // UV square.
        const int i0 = Add(a, {0, 0}), i1 = Add(b, {1, 0}), i2 = Add(c, {1, 1}), i3 = Add(d, {0, 1});
        Tri(i0, i1, i2, outward);
        Tri(i0, i2, i3, outward);
    }
    // A box from its centre and three half axes.
    void Box(const Vector3& c, const Vector3& ax, const Vector3& ay, const Vector3& az) {
        const Vector3 axes[3] = {ax, ay, az};
        for (int i = 0; i < 3; ++i) {
            // Each axis in turn is the face normal and the other two span the face; with both
            // signs that makes 6 quads, 24 vertices and 12 triangles.
            const Vector3& n = axes[i];
            const Vector3& u = axes[(i + 1) % 3];
            const Vector3& w = axes[(i + 2) % 3];
            for (float s : {-1.0f, 1.0f}) {
                const Vector3 f = c + n * s;
                Quad(f - u - w, f + u - w, f + u + w, f - u + w, n * s);
            }
        }
    }
    // A band between two rings about the x axis.
    void Band(float x0, float r0, float x1, float r1, int segments, float outwardSign) {
        for (int k = 0; k < segments; ++k) {
            const float a0 = 2.0f * Mathf::PI * k / segments, a1 = 2.0f * Mathf::PI * (k + 1) / segments;
            const Vector3 p00(x0, r0 * std::sin(a0), r0 * std::cos(a0)), p01(x0, r0 * std::sin(a1), r0 * std::cos(a1));
            const Vector3 p10(x1, r1 * std::sin(a0), r1 * std::cos(a0)), p11(x1, r1 * std::sin(a1), r1 * std::cos(a1));
            const float am = (a0 + a1) * 0.5f;
            // The direction at the middle of the segment stands for the whole quad; with 32
            // segments the first spans 0 to 11.25 degrees and uses 5.625. A sign of -1 turns the
            // band to face the axis.
            Vector3 out = Vector3(0, std::sin(am), std::cos(am)) * outwardSign;
            if (r0 == r1 && x0 == x1) out = Vector3(outwardSign, 0, 0);
            Quad(p00, p01, p11, p10, out);
        }
    }
    // A flat ring facing along +x or -x.
    void Annulus(float x, float rIn, float rOut, int segments, float facing) {
        for (int k = 0; k < segments; ++k) {
            const float a0 = 2.0f * Mathf::PI * k / segments, a1 = 2.0f * Mathf::PI * (k + 1) / segments;
            // With rIn 0 the two inner corners coincide, so one triangle of the quad has no area
            // and the ring becomes a full disc, as the rim's hub needs.
            Quad(Vector3(x, rIn * std::sin(a0), rIn * std::cos(a0)),
                 Vector3(x, rOut * std::sin(a0), rOut * std::cos(a0)),
                 Vector3(x, rOut * std::sin(a1), rOut * std::cos(a1)),
                 Vector3(x, rIn * std::sin(a1), rIn * std::cos(a1)), Vector3(facing, 0, 0));
        }
    }
    std::shared_ptr<Mesh> Build(const std::string& name) const {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->SetVertices(v);
        mesh->SetUV(uv);
        mesh->SetTriangles(t);
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        return mesh;
    }
};

std::shared_ptr<Mesh> MakeRim(const RimStyle& s) {
    Shape m;
    const float half = 0.1575f;
    const int seg = 32;
    // Barrel: the outside at the bead seat, the inside a little smaller, the lips between them.
    m.Band(-half, 0.5f, half, 0.5f, seg, 1.0f);
    m.Band(-half, 0.47f, half, 0.47f, seg, -1.0f);
    m.Annulus(-half, 0.47f, 0.5f, seg, -1.0f);
    m.Annulus(half, 0.47f, 0.5f, seg, 1.0f);
    // Hub and spokes in the face plane.
    const float x = s.Dish;
    // The minimum keeps a hub disc even for a style with radius 0; likewise at least one spoke is
    // built below.
    const float hub = std::max(0.02f, s.HubRadius);
    m.Annulus(x + 0.02f, 0.0f, hub, 16, 1.0f);
    m.Annulus(x - 0.02f, 0.0f, hub, 16, -1.0f);
    const int spokes = std::max(1, s.Spokes);
    for (int i = 0; i < spokes; ++i) {
        const float a = 2.0f * Mathf::PI * i / spokes;
        const Vector3 radial(0, std::sin(a), std::cos(a));
        const Vector3 across(0, std::cos(a), -std::sin(a));
        // Half the spoke's length, as Box takes half axes: a hub of 0.1 gives 0.185, so the spoke
        // is centred at 0.285 and runs from 0.1 to the barrel's inside at 0.47.
        const float len = (0.47f - hub) * 0.5f;
        m.Box(Vector3(x, 0, 0) + radial * (hub + len), radial * len, across * (s.SpokeWidth * 0.5f),
              Vector3(0.015f, 0, 0));
    }
    return m.Build(s.Name);
}

std::shared_ptr<Mesh> MakeBrakeDisk() {
    Shape m;
    const int seg = 32;
    m.Annulus(0.01f, 0.12f, 0.3f, seg, 1.0f);
    m.Annulus(-0.01f, 0.12f, 0.3f, seg, -1.0f);
    m.Band(-0.01f, 0.3f, 0.01f, 0.3f, seg, 1.0f);
    return m.Build("Brake-Disk");
}

// Returned by reference so that TireMesh can fill the slot itself.
std::shared_ptr<Mesh>& TireCache() {
    static std::shared_ptr<Mesh> m;
    return m;
}

std::map<std::string, std::shared_ptr<Mesh>>& RimCache() {
    static std::map<std::string, std::shared_ptr<Mesh>> m;
    return m;
}

std::vector<RimStyle> LoadRimStyles() {
    if (RimStyles* styles = Resources::Load<RimStyles>("Wheels/Rims"); styles && !styles->Rims.empty())
        return styles->Rims;
    // A missing or empty list falls back to one default style, so callers always get at least one
    // rim.
    Debug::LogError("[WheelParts] Wheels/Rims NOT Found !!!");
    return {RimStyle{}};
}

std::shared_ptr<Material> SharedMaterial(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Material>> materials;
    // Indexing creates an empty entry for a new name, filled just below. Objects with the same
    // name hold the same material, so changing it changes them all.
    auto& m = materials[name];
    if (!m) {
        m = std::make_shared<Material>("Standard");
        m->SetName(name);
    }
    return m;
}

GameObject* MeshObject(const std::string& name, std::shared_ptr<Mesh> mesh, const std::string& material,
                       Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(SharedMaterial(material));
    return go;
}

}  // namespace

// Decides by index alone, without reading a mesh, so it holds only for one fixed vertex order. The
// parity flips between the two runs: odd indices count from 3 to 71, even ones from 76 to 140. The
// four listed first are the exceptions; 73, 74 and 141 are not on the ring.
bool WheelParts::IsInnerRingVertex(int i) {
    if (i == 2 || i == 72 || i == 75 || i == 142) return true;
    if (i >= 3 && i <= 71) return i % 2 == 1;
    if (i >= 76 && i <= 141) return i % 2 == 0;
    return false;
}

std::shared_ptr<Mesh> WheelParts::TireMesh() {
    auto& m = TireCache();
    // A failed load leaves the slot null, so null is returned and the next call tries the load and
    // logs again.
    if (!m) {
        if (MeshData* data = Resources::Load<MeshData>("Wheels/Tire"))
            m = data->ToMesh("Tire");
        else
            Debug::LogError("[WheelParts] Wheels/Tire NOT Found !!!");
    }
    return m;
}

std::shared_ptr<Mesh> WheelParts::BrakeDiskMesh() {
    static std::shared_ptr<Mesh> m = MakeBrakeDisk();
    return m;
}

std::shared_ptr<Mesh> WheelParts::RimMesh(const std::string& rimName) {
    auto& cache = RimCache();
    // Styles are loaded only when the name is not cached. If two styles share a name, the first in
    // the list wins; an unknown name gives null and is not cached, so it is searched again each
    // time.
    if (auto it = cache.find(rimName); it != cache.end()) return it->second;
    for (const RimStyle& s : LoadRimStyles())
        if (s.Name == rimName) return cache[rimName] = MakeRim(s);
    return nullptr;
}

std::vector<std::string> WheelParts::RimPaths() {
    std::vector<std::string> out;
    // The prefix must match the key used in RegisterPrefabs: style Rim-01 becomes Rims/Rim-01.
    for (const RimStyle& s : LoadRimStyles()) out.push_back("Rims/" + s.Name);
    return out;
}

void WheelParts::RegisterPrefabs() {
    // The tire mesh sits on a child named Side below an empty root, whereas disks and rims carry
    // their mesh on the root itself.
    Prefab::Register("Tires/Tire", [] {
        GameObject* root = GameObject::Create("Tire");
        MeshObject("Side", TireMesh(), "Tire-Default", root->transform());
        return root;
    });
    Prefab::Register("Wheels/Brake-Disk", [] { return MeshObject("Brake-Disk", BrakeDiskMesh(), "Brake-Default"); });
    for (const RimStyle& s : LoadRimStyles()) {
        const std::string name = s.Name;
        // The callback captures its own copy of the name, because the style list is a temporary
        // that is gone after the loop.
        Prefab::Register("Rims/" + name, [name] { return MeshObject(name, RimMesh(name), "Rim-Default"); });
    }
}
