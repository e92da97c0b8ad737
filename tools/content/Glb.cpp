/*
 * Turns a Model into the bytes of a binary glTF file and reads such bytes back into flat,
 * world-space data. On the way out, the mesh loop fills one shared Bin with vertex and index bytes
 * while it collects the JSON that refers to them by index, and the two are then joined as chunks
 * behind a header. On the way in, the chunks are checked and split, then a walk from the scene's
 * roots composes each node's transform and emits its triangles. The reader does not undo the
 * writer's mirroring of x, so its results stay in the file's right-handed axes.
 */
#include "Glb.h"

#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

namespace content {

namespace {

using Json = nlohmann::ordered_json;

// Numbers in the JSON chunk: six decimals are a micrometre, far below what anyone can see.
double Num(float v) {
    // The rounding is done in double, so the JSON text shows the short decimal and not the float's
    // tail: 0.1f is written as 0.1, not 0.10000000149.
    const double r = std::round(static_cast<double>(v) * 1e6) / 1e6;
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}
// Rounds to the nearest multiple of step, so that values differing by float noise become equal map
// keys. With step 1e-5, 0.123456 and 0.123458 both give 0.12346. Negative zero becomes plain zero,
// so the stored bytes do not depend on which sign came first.
float Snap(float v, float step) {
    const float r = static_cast<float>(std::round(static_cast<double>(v) / step) * step);
    return r == 0.0f ? 0.0f : r;
}

// Collects the binary chunk together with the JSON arrays that describe it. Views and accessors
// are referred to by their position in these arrays, so entries may only be appended, never
// reordered or removed.
struct Bin {
    std::vector<uint8_t> bytes;
    Json views = Json::array();
    Json accessors = Json::array();

    // Appends a block and returns the index of its view. Each block starts on a multiple of 4,
    // which 4-byte floats and indices need: after 6 bytes of indices at offset 0, the next view
    // starts at 8. The padding is not counted in any byteLength. A target of 0 leaves that field
    // out.
    int View(const void* data, size_t size, int target) {
        while (bytes.size() % 4) bytes.push_back(0);
        const size_t offset = bytes.size();
        bytes.resize(offset + size);
        std::memcpy(bytes.data() + offset, data, size);
        Json v = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
        if (target) v["target"] = target;
        views.push_back(v);
        return static_cast<int>(views.size()) - 1;
    }
    // Expects x, y, z triples, so count is a third of the floats. Pass bounds for positions, since
    // glTF requires min and max on a POSITION accessor; normals do without.
    int Vec3s(const std::vector<float>& xyz, bool bounds) {
        const int view = View(xyz.data(), xyz.size() * sizeof(float), 34962);
        Json a = {{"bufferView", view}, {"componentType", 5126}, {"count", xyz.size() / 3}, {"type", "VEC3"}};
        if (bounds) {
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            for (size_t i = 0; i < xyz.size(); ++i) {
                lo[i % 3] = std::min(lo[i % 3], xyz[i]);
                hi[i % 3] = std::max(hi[i % 3], xyz[i]);
            }
            a["min"] = {Num(lo[0]), Num(lo[1]), Num(lo[2])};
            a["max"] = {Num(hi[0]), Num(hi[1]), Num(hi[2])};
        }
        accessors.push_back(a);
        return static_cast<int>(accessors.size()) - 1;
    }
    int Indices(const std::vector<uint32_t>& idx, uint32_t vertexCount) {
        int view;
        int type;
        // 16-bit indices halve the size where they fit. With 65535 vertices the highest index is
        // 65534, which keeps 65535 free: glTF reserves the largest value of an index type for
        // primitive restart.
        if (vertexCount <= 65535) {
            std::vector<uint16_t> small(idx.begin(), idx.end());
            view = View(small.data(), small.size() * 2, 34963);
            type = 5123;
        } else {
            view = View(idx.data(), idx.size() * 4, 34963);
            type = 5125;
        }
        accessors.push_back({{"bufferView", view}, {"componentType", type}, {"count", idx.size()}, {"type", "SCALAR"}});
        return static_cast<int>(accessors.size()) - 1;
    }
};

// Writes the low byte first whatever the host's byte order, as the container demands; 2 becomes 02
// 00 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// Builds the JSON in the order nodes, materials, meshes, then the buffer tables. Materials must
// precede meshes because primitives look up their material's index by name, and the tables must
// come last because the mesh loop fills them. The scene has node 0 as its single root, so the
// model's other nodes have to be reachable from it through children.
std::vector<uint8_t> WriteGlb(const Model& model) {
    Bin bin;
    Json j;
    j["asset"] = {{"version", "2.0"}, {"generator", "brimor-content"}};
    j["scene"] = 0;
    j["scenes"] = Json::array({{{"name", model.name}, {"nodes", {0}}}});

    Json nodes = Json::array();
    for (const Node& n : model.nodes) {
        Json jn = {{"name", n.name}};
        if (!n.children.empty()) jn["children"] = n.children;
        if (n.mesh >= 0) jn["mesh"] = n.mesh;
        // glTF is right-handed: mirroring x turns the engine's left-handed axes into it.
        const V3 t = MirrorX(n.translation);
        if (t.x != 0 || t.y != 0 || t.z != 0) jn["translation"] = {Num(t.x), Num(t.y), Num(t.z)};
        const float* q = n.rotation;
        // The identity rotation is left out, as it is glTF's default. Mirroring x keeps the x and
        // w parts of a quaternion and negates y and z, so this must stay in step with the mirrored
        // translation and vertices.
        if (q[0] != 0 || q[1] != 0 || q[2] != 0 || q[3] != 1)
            jn["rotation"] = {Num(q[0]), Num(-q[1]), Num(-q[2]), Num(q[3])};
        if (n.scale != 1.0f) jn["scale"] = {Num(n.scale), Num(n.scale), Num(n.scale)};
        if (n.tireRadius > 0) jn["extras"] = {{"TireRadius", Num(n.tireRadius)}};
        nodes.push_back(jn);
    }
    j["nodes"] = nodes;

    std::map<std::string, int> materialIndex;
    Json materials = Json::array();
    for (const Material& m : model.materials) {
        // The size before the push is the index this material is about to get. If two materials
        // share a name, the later one wins the lookup.
        materialIndex[m.name] = static_cast<int>(materials.size());
        Json pbr = {{"baseColorFactor", {Num(m.color[0]), Num(m.color[1]), Num(m.color[2]), Num(m.color[3])}},
                    {"metallicFactor", Num(m.metallic)},
                    {"roughnessFactor", Num(m.roughness)}};
        Json jm = {{"name", m.name}, {"pbrMetallicRoughness", pbr}};
        if (m.emissive[0] > 0 || m.emissive[1] > 0 || m.emissive[2] > 0)
            jm["emissiveFactor"] = {Num(m.emissive[0]), Num(m.emissive[1]), Num(m.emissive[2])};
        if (m.blend) {
            jm["alphaMode"] = "BLEND";
            jm["doubleSided"] = true;
        }
        materials.push_back(jm);
    }
    j["materials"] = materials;

    Json meshes = Json::array();
    for (const MeshBuilder& mb : model.meshes) {
        Json prims = Json::array();
        for (const Primitive& p : mb.primitives()) {
            // Shared corners of flat faces (same position and normal) become one vertex.
            std::map<std::tuple<float, float, float, float, float, float>, uint32_t> seen;
            std::vector<float> pos, nrm;
            std::vector<uint32_t> idx;
            for (size_t i = 0; i < p.positions.size(); ++i) {
                const V3 a = MirrorX(p.positions[i]);
                const V3 b = MirrorX(p.normals[i]);
                const auto key = std::make_tuple(Snap(a.x, 1e-5f), Snap(a.y, 1e-5f), Snap(a.z, 1e-5f), Snap(b.x, 1e-5f),
                                                 Snap(b.y, 1e-5f), Snap(b.z, 1e-5f));
                // The candidate index is the current vertex count. If the key is already known,
                // emplace leaves the map alone and returns the earlier entry, so the corner reuses
                // that index. Corners with the same position but different normals stay apart,
                // which keeps hard edges hard.
                auto [it, fresh] = seen.emplace(key, static_cast<uint32_t>(pos.size() / 3));
                if (fresh) {
                    pos.insert(pos.end(), {std::get<0>(key), std::get<1>(key), std::get<2>(key)});
                    nrm.insert(nrm.end(), {std::get<3>(key), std::get<4>(key), std::get<5>(key)});
                }
                idx.push_back(it->second);
            }
            // The mirror turned every triangle inside out: swap two corners to keep glTF's
            // counter-clockwise front faces.
            for (size_t i = 0; i + 2 < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
            const int posAcc = bin.Vec3s(pos, true);
            const int nrmAcc = bin.Vec3s(nrm, false);
            const int idxAcc = bin.Indices(idx, static_cast<uint32_t>(pos.size() / 3));
            // The lookup with at() throws if a primitive names a material that the model does not
            // list.
            prims.push_back({{"attributes", {{"POSITION", posAcc}, {"NORMAL", nrmAcc}}},
                             {"indices", idxAcc},
                             {"material", materialIndex.at(p.material)}});
        }
        meshes.push_back({{"name", mb.name()}, {"primitives", prims}});
    }
    j["meshes"] = meshes;
    while (bin.bytes.size() % 4) bin.bytes.push_back(0);
    j["accessors"] = bin.accessors;
    j["bufferViews"] = bin.views;
    // A buffer without a uri refers to the BIN chunk of the same file. The length is taken after
    // the final padding, so it equals the chunk length written below.
    j["buffers"] = Json::array({{{"byteLength", bin.bytes.size()}}});

    std::string text = j.dump();
    while (text.size() % 4) text.push_back(' ');
    std::vector<uint8_t> out;
    PutU32(out, 0x46546C67);  // "glTF"
    PutU32(out, 2);
    // Total file size: 12 bytes of header, then 8 bytes of chunk header before each chunk. With
    // 100 bytes of JSON and 40 of binary data that is 12 + 8 + 100 + 8 + 40 = 168. Both chunks
    // must already be padded to a multiple of 4 here.
    PutU32(out, static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.bytes.size()));
    PutU32(out, static_cast<uint32_t>(text.size()));
    PutU32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    PutU32(out, static_cast<uint32_t>(bin.bytes.size()));
    PutU32(out, 0x004E4942);  // "BIN\0"
    out.insert(out.end(), bin.bytes.begin(), bin.bytes.end());
    return out;
}

namespace {

// Low byte first, the inverse of PutU32. The caller must make sure that four bytes are there.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

struct Xform {
    float q[4] = {0, 0, 0, 1};
    V3 t;
    V3 s{1, 1, 1};
};

// Rotates v by a unit quaternion without building a matrix. For a quarter turn about y, q = (0,
// 0.7071, 0, 0.7071), the vector (0, 0, 1) becomes (1, 0, 0). A quaternion that is not of unit
// length would distort the result.
V3 Rotate(const float q[4], const V3& v) {
    const V3 u(q[0], q[1], q[2]);
    const V3 t = Cross(u, v) * 2.0f;
    return v + t * q[3] + Cross(u, t);
}

}  // namespace

// The failures checked here are reported through out.error, with an early return. Materials, nodes
// and triangles gathered before the failure stay in the result, so look at error before using
// them.
LoadedGlb ReadGlb(const std::vector<uint8_t>& b) {
    LoadedGlb out;
    if (b.size() < 20 || GetU32(b, 0) != 0x46546C67 || GetU32(b, 4) != 2) {
        out.error = "not a glTF 2.0 binary";
        return out;
    }
    const uint32_t jsonLen = GetU32(b, 12);
    if (GetU32(b, 16) != 0x4E4F534A || 20 + static_cast<size_t>(jsonLen) > b.size()) {
        out.error = "missing JSON chunk";
        return out;
    }
    // The last argument turns parse exceptions off; malformed text yields a discarded value
    // instead, which is tested next.
    const Json j = Json::parse(b.begin() + 20, b.begin() + 20 + jsonLen, nullptr, false);
    if (j.is_discarded()) {
        out.error = "bad JSON chunk";
        return out;
    }
    const size_t binAt = 20 + jsonLen;
    const uint8_t* bin = nullptr;
    size_t binLen = 0;
    // The binary chunk is optional. Without it bin stays null, and the file still loads as long as
    // no visited node has a mesh primitive to read.
    if (binAt + 8 <= b.size() && GetU32(b, binAt + 4) == 0x004E4942) {
        binLen = GetU32(b, binAt);
        bin = b.data() + binAt + 8;
        if (binAt + 8 + binLen > b.size()) {
            out.error = "truncated BIN chunk";
            return out;
        }
    }
    for (const Json& m : j.value("materials", Json::array())) {
        LoadedGlb::Mat mat;
        mat.name = m.value("name", "");
        if (m.contains("pbrMetallicRoughness") && m["pbrMetallicRoughness"].contains("baseColorFactor"))
            for (int i = 0; i < 4; ++i) mat.color[i] = m["pbrMetallicRoughness"]["baseColorFactor"][i].get<float>();
        if (m.contains("emissiveFactor"))
            for (int i = 0; i < 3; ++i) mat.emissive[i] = m["emissiveFactor"][i].get<float>();
        mat.blend = m.value("alphaMode", "OPAQUE") == "BLEND";
        out.materials.push_back(mat);
    }
    // Reads accessor a as floats (VEC3) or indices (SCALAR); only what the writer produces.
    auto readAccessor = [&](int a, std::vector<float>* floats, std::vector<uint32_t>* ints) {
        const Json& acc = j["accessors"][a];
        const Json& view = j["bufferViews"][acc["bufferView"].get<int>()];
        const size_t offset = view.value("byteOffset", 0u) + acc.value("byteOffset", 0u);
        const size_t count = acc["count"].get<size_t>();
        const int type = acc["componentType"].get<int>();
        const size_t comps = acc["type"] == "VEC3" ? 3 : 1;
        const size_t size = type == 5126 || type == 5125 ? 4 : type == 5123 ? 2 : 1;
        // The whole range is checked once before the loop, so the copies below need no test of
        // their own. False makes the caller give up on the file.
        if (!bin || offset + count * comps * size > binLen) return false;
        for (size_t i = 0; i < count * comps; ++i) {
            const uint8_t* p = bin + offset + i * size;
            if (type == 5126) {
                float f;
                std::memcpy(&f, p, 4);
                if (floats) floats->push_back(f);
            } else {
                uint32_t v = 0;
                // Copies 1, 2 or 4 bytes into the low end of a zeroed integer, which relies on a
                // little-endian host.
                std::memcpy(&v, p, size);
                if (ints) ints->push_back(v);
            }
        }
        return true;
    };
    const Json& nodes = j.value("nodes", Json::array());
    std::vector<Xform> world(nodes.size());
    std::vector<bool> done(nodes.size(), false);
    // Parents come first in a scene walk.
    std::vector<std::pair<int, Xform>> stack;
    for (const Json& root : j["scenes"][j.value("scene", 0)]["nodes"]) stack.push_back({root.get<int>(), Xform{}});
    while (!stack.empty()) {
        auto [n, parent] = stack.back();
        stack.pop_back();
        // Skips indices outside the node list and nodes already visited, so a cycle in the
        // children cannot loop forever and a node shared by two parents is emitted once.
        if (n < 0 || static_cast<size_t>(n) >= nodes.size() || done[n]) continue;
        done[n] = true;
        const Json& jn = nodes[n];
        Xform local;
        if (jn.contains("translation")) local.t = {jn["translation"][0], jn["translation"][1], jn["translation"][2]};
        if (jn.contains("rotation"))
            for (int i = 0; i < 4; ++i) local.q[i] = jn["rotation"][i].get<float>();
        if (jn.contains("scale")) local.s = {jn["scale"][0], jn["scale"][1], jn["scale"][2]};
        Xform w;
        // A child's offset is scaled, then turned, then moved by its parent. With a parent at (1,
        // 0, 0), scale 2 and no rotation, a child at (0, 3, 0) lands at (1, 6, 0).
        const V3 scaled(local.t.x * parent.s.x, local.t.y * parent.s.y, local.t.z * parent.s.z);
        w.t = parent.t + Rotate(parent.q, scaled);
        const float* a = parent.q;
        const float* c = local.q;
        // Quaternion product parent times local: the local rotation acts first. The order matters,
        // as swapping the factors gives a different rotation.
        w.q[3] = a[3] * c[3] - a[0] * c[0] - a[1] * c[1] - a[2] * c[2];
        w.q[0] = a[3] * c[0] + a[0] * c[3] + a[1] * c[2] - a[2] * c[1];
        w.q[1] = a[3] * c[1] - a[0] * c[2] + a[1] * c[3] + a[2] * c[0];
        w.q[2] = a[3] * c[2] + a[0] * c[1] - a[1] * c[0] + a[2] * c[3];
        w.s = {parent.s.x * local.s.x, parent.s.y * local.s.y, parent.s.z * local.s.z};
        world[n] = w;
        LoadedGlb::NodeInfo info;
        info.name = jn.value("name", "");
        info.world = w.t;
        // The direction in which the node's own +z axis points in the world; scale plays no part
        // in it.
        info.forward = Rotate(w.q, {0, 0, 1});
        info.hasMesh = jn.contains("mesh");
        if (jn.contains("extras") && jn["extras"].contains("TireRadius"))
            info.tireRadius = jn["extras"]["TireRadius"].get<float>();
        out.nodes.push_back(info);
        if (info.hasMesh) {
            for (const Json& prim : j["meshes"][jn["mesh"].get<int>()]["primitives"]) {
                std::vector<float> pos;
                std::vector<uint32_t> idx;
                if (!readAccessor(prim["attributes"]["POSITION"].get<int>(), &pos, nullptr) ||
                    !prim.contains("indices") || !readAccessor(prim["indices"].get<int>(), nullptr, &idx)) {
                    out.error = "bad accessor in mesh of node " + info.name;
                    return out;
                }
                for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                    LoadedGlb::Tri t;
                    t.material = prim.value("material", -1);
                    for (int k = 0; k < 3; ++k) {
                        const size_t v = idx[i + k];
                        // Tests the last of the vertex's three floats. With 9 floats, index 2
                        // reaches element 8 and passes, while index 3 would need element 11 and is
                        // refused.
                        if (v * 3 + 2 >= pos.size()) {
                            out.error = "index out of range";
                            return out;
                        }
                        const V3 p(pos[v * 3] * w.s.x, pos[v * 3 + 1] * w.s.y, pos[v * 3 + 2] * w.s.z);
                        t.p[k] = w.t + Rotate(w.q, p);
                    }
                    out.triangles.push_back(t);
                }
            }
        }
        const Json& kids = jn.value("children", Json::array());
        // Pushed in reverse so that the stack hands the children back in file order. Each takes a
        // copy of this node's world transform along as its parent.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({it->get<int>(), w});
    }
    return out;
}

}  // namespace content
