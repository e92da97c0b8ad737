/*
 * Loads a glTF file, text or binary, into a Model. GltfReader::Read checks the file, lets tinygltf
 * parse it, and hands the parsed data to a GltfReaderRun, which fills the Model step by step.
 * Geometry and transforms are mirrored along x on the way, and colours are converted from linear
 * to gamma. A file that cannot be parsed gives an error and no Model, whereas a bad texture,
 * primitive or child link gives a warning and the rest still loads.
 */
#include "platform/models/GltfReader.h"

// The one compiled copy of tinygltf. Images reach us still encoded (KeepEncoded) and Texture2D decodes them.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>

#include "engine/assets/Resources.h"
#include "engine/math/Matrix4x4.h"
#include "engine/object/Debug.h"
#include "platform/models/Model.h"

namespace fs = std::filesystem;

namespace models_detail {

namespace {

// tinygltf's messages end in newlines and may hold several; a log line holds one.
std::string OneLine(std::string text) {
    // Line breaks become semicolons, trailing ones are dropped, and a space is added where none
    // follows: "a\nb\n" turns into "a;b" and then "a; b".
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ';';
    while (!text.empty() && (text.back() == ';' || text.back() == ' ')) text.pop_back();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ';' && i + 1 < text.size() && text[i + 1] != ' ') {
            out += "; ";
            continue;
        }
        out += text[i];
    }
    return out;
}

// Called by tinygltf for an image in place of its own decoder. It copies the encoded bytes, since
// the source pointer belongs to the parser, and TextureAt decodes them later.
bool KeepEncoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                 int size, void*) {
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

// glTF colours are linear; the engine renders in gamma space.
float LinearToGamma(double c) {
    // The sRGB curve, straight near black and a power above it: 0.5 becomes about 0.735. Input
    // outside 0 to 1 is clamped first.
    const double v = std::clamp(c, 0.0, 1.0);
    return static_cast<float>(v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}

Color GammaColor(const std::vector<double>& f, float alpha) {
    // Components that the file leaves out count as 1. Alpha is passed in separately because it is
    // coverage, not light, and takes no curve.
    auto at = [&](size_t i) { return i < f.size() ? f[i] : 1.0; };
    return Color(LinearToGamma(at(0)), LinearToGamma(at(1)), LinearToGamma(at(2)), alpha);
}

// Reads an accessor's elements as floats (normalized integers scaled as glTF says), `width` per element.
// Returns false for an accessor that does not fit its buffer.
bool ReadFloats(const tinygltf::Model& g, int index, int width, std::vector<float>& out) {
    if (index < 0 || index >= static_cast<int>(g.accessors.size())) return false;
    const tinygltf::Accessor& a = g.accessors[static_cast<size_t>(index)];
    // The accessor type must match the width asked for, so a VEC2 is not read as positions.
    if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != width) return false;
    const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (compSize <= 0) return false;
    const size_t count = a.count, elemSize = static_cast<size_t>(compSize * width);
    out.assign(count * static_cast<size_t>(width), 0.0f);
    if (a.bufferView < 0) return true;  // all zeros (sparse values are not read yet)
    if (a.bufferView >= static_cast<int>(g.bufferViews.size())) return false;
    const tinygltf::BufferView& view = g.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(g.buffers.size())) return false;
    const std::vector<unsigned char>& data = g.buffers[static_cast<size_t>(view.buffer)].data;
    // A stride of zero means tightly packed. In interleaved data with 12-byte positions and a
    // stride of 32, element 2 begins 64 bytes after `start`.
    const size_t stride = view.byteStride ? view.byteStride : elemSize;
    const size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride: three 12-byte elements at
    // stride 32 take 64 + 12 = 76 bytes. The range must fit both the buffer and the view.
    if (count > 0 && (start + stride * (count - 1) + elemSize > data.size() ||
                      a.byteOffset + stride * (count - 1) + elemSize > view.byteLength))
        return false;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data.data() + start + stride * i;
        for (int k = 0; k < width; ++k) {
            const unsigned char* c = p + k * compSize;
            float v = 0.0f;
            switch (a.componentType) {
                // Copied with memcpy because the address inside the byte buffer may not be aligned
                // for a float.
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, c, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *c / (a.normalized ? 255.0f : 1.0f); break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    v = static_cast<float>(static_cast<int8_t>(*c));
                    // The signed range has one extra negative value: -128 / 127 is below -1 and is
                    // raised to -1.
                    if (a.normalized) v = std::max(v / 127.0f, -1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, c, 2);
                    v = s / (a.normalized ? 65535.0f : 1.0f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, c, 2);
                    v = s;
                    if (a.normalized) v = std::max(v / 32767.0f, -1.0f);
                    break;
                }
                // Other component types, such as unsigned int, are refused.
                default: return false;
            }
            out[i * static_cast<size_t>(width) + static_cast<size_t>(k)] = v;
        }
    }
    return true;
}

// Stays in integers, since a float cannot hold every index above 2^24. Unlike ReadFloats, it
// treats an accessor without a buffer view as a failure.
bool ReadIndices(const tinygltf::Model& g, int index, std::vector<int>& out) {
    if (index < 0 || index >= static_cast<int>(g.accessors.size())) return false;
    const tinygltf::Accessor& a = g.accessors[static_cast<size_t>(index)];
    const int ct = a.componentType;
    if (a.type != TINYGLTF_TYPE_SCALAR ||
        (ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
         ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        return false;
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size())) return false;
    const tinygltf::BufferView& view = g.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(g.buffers.size())) return false;
    const std::vector<unsigned char>& data = g.buffers[static_cast<size_t>(view.buffer)].data;
    const size_t size = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(ct)));
    const size_t stride = view.byteStride ? view.byteStride : size;
    const size_t start = view.byteOffset + a.byteOffset, count = a.count;
    if (count > 0 && (start + stride * (count - 1) + size > data.size() ||
                      a.byteOffset + stride * (count - 1) + size > view.byteLength))
        return false;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data.data() + start + stride * i;
        uint32_t v = 0;
        if (size == 1) {
            v = *p;
        } else if (size == 2) {
            uint16_t s;
            std::memcpy(&s, p, 2);
            v = s;
        } else {
            std::memcpy(&v, p, 4);
        }
        // Triangles are stored as int, so a larger index is refused instead of turning negative.
        if (v > static_cast<uint32_t>(INT32_MAX)) return false;
        out[i] = static_cast<int>(v);
    }
    return true;
}

TextureWrapMode WrapOf(int wrap) {
    switch (wrap) {
        case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return TextureWrapMode::Clamp;
        case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return TextureWrapMode::Mirror;
        // Covers plain repeat as well as values it does not know.
        default: return TextureWrapMode::Repeat;
    }
}

}  // namespace

// One reading of one file; the steps are separate so skins and animations can join as further steps.
class GltfReaderRun {
public:
    // Only references are kept, so the parsed model, the file name and the output must outlive the
    // run.
    GltfReaderRun(const tinygltf::Model& g, const std::string& file, Model& out) : g_(g), file_(file), out_(out) {}

    // Order matters: ReadMeshes checks material indices against the list filled here, and
    // ReadNodes copies the parts that ReadMeshes collects.
    void ReadMaterials();
    void ReadMeshes();
    void ReadNodes();

private:
    std::shared_ptr<Texture2D> TextureAt(int index);
    int DefaultMaterial();
    void Warn(const std::string& what) const { Debug::LogWarning("[Model] " + file_ + ": " + what); }

    const tinygltf::Model& g_;
    const std::string& file_;
    Model& out_;
    // Textures already decoded, by glTF texture index, so materials that name the same one share
    // it.
    std::vector<std::shared_ptr<Texture2D>> textureByIndex_;
    // Index of the default material in the output list, or -1 until a primitive needs it.
    int defaultMaterial_ = -1;
    // glTF mesh index -> its drawn primitives.
    std::vector<std::vector<Model::Part>> partsOfMesh_;
};

// Returns null without a warning for an index outside the list, which is how an unset texture slot
// arrives. Failures are logged but not remembered, so another material that names the same texture
// tries again.
std::shared_ptr<Texture2D> GltfReaderRun::TextureAt(int index) {
    if (index < 0 || index >= static_cast<int>(g_.textures.size())) return nullptr;
    // Allocates the slots on the first call; later calls ask for the same size and leave them
    // untouched.
    textureByIndex_.resize(g_.textures.size());
    auto& slot = textureByIndex_[static_cast<size_t>(index)];
    if (slot) return slot;
    const tinygltf::Texture& t = g_.textures[static_cast<size_t>(index)];
    if (t.source < 0 || t.source >= static_cast<int>(g_.images.size())) {
        Warn("texture " + std::to_string(index) + " has no image.");
        return nullptr;
    }
    const tinygltf::Image& image = g_.images[static_cast<size_t>(t.source)];
    auto tex = std::make_shared<Texture2D>();
    if (image.image.empty() || !tex->LoadImage(std::span<const std::uint8_t>(image.image.data(), image.image.size()))) {
        Warn("image " + std::to_string(t.source) + " cannot be decoded.");
        return nullptr;
    }
    std::string name = !image.name.empty() ? image.name : !t.name.empty() ? t.name : "";
    // An embedded data: URI has no file name to borrow. Otherwise the stem is used, so
    // "textures/wood.png" gives "wood".
    if (name.empty() && !image.uri.empty() && image.uri.rfind("data:", 0) != 0)
        name = fs::path(image.uri).stem().string();
    if (name.empty()) name = "Texture" + std::to_string(index);
    tex->SetName(name);
    if (t.sampler >= 0 && t.sampler < static_cast<int>(g_.samplers.size())) {
        const tinygltf::Sampler& s = g_.samplers[static_cast<size_t>(t.sampler)];
        tex->SetWrapMode(WrapOf(s.wrapS));
        // Only nearest magnification changes the filter; other settings leave the texture's
        // default.
        if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) tex->SetFilterMode(FilterMode::Point);
    }
    // Stored per texture rather than per image, because two textures may use one image with
    // different samplers and the wrap and filter modes belong to the Texture2D.
    slot = tex;
    out_.textures_.push_back(tex);
    return tex;
}

// Adds exactly one output material per glTF material, in order, so a primitive's material index
// can be used unchanged.
void GltfReaderRun::ReadMaterials() {
    for (size_t i = 0; i < g_.materials.size(); ++i) {
        const tinygltf::Material& src = g_.materials[i];
        const tinygltf::PbrMetallicRoughness& pbr = src.pbrMetallicRoughness;
        auto m = std::make_shared<Material>("Standard");
        m->SetName(src.name.empty() ? "Material" + std::to_string(i) : src.name);
        const double alpha = pbr.baseColorFactor.size() > 3 ? pbr.baseColorFactor[3] : 1.0;
        m->SetColor("_Color", GammaColor(pbr.baseColorFactor, static_cast<float>(std::clamp(alpha, 0.0, 1.0))));
        if (auto tex = TextureAt(pbr.baseColorTexture.index)) m->SetTexture("_MainTex", tex);
        m->SetFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
        // Glossiness is the opposite of roughness: a roughness of 0.3 gives 0.7.
        m->SetFloat("_Glossiness", static_cast<float>(1.0 - pbr.roughnessFactor));
        if (auto tex = TextureAt(src.normalTexture.index)) m->SetTexture("_BumpMap", tex);

        // Stays 1 unless the strength extension supplies a number.
        double strength = 1.0;
        if (auto ext = src.extensions.find("KHR_materials_emissive_strength"); ext != src.extensions.end()) {
            const tinygltf::Value& v = ext->second.Get("emissiveStrength");
            if (v.IsNumber()) strength = v.GetNumberAsDouble();
        }
        std::vector<double> emission = src.emissiveFactor;
        // Missing components become 0 here; otherwise GammaColor would fill them with 1 and the
        // material would glow.
        emission.resize(3, 0.0);
        // Strength applies to linear light, so it must come before the gamma curve. A factor of
        // 0.2 at strength 3 becomes 0.6 and then about 0.80; products above 1 are clamped to 1.
        for (double& e : emission) e *= strength;
        const Color emissive = GammaColor(emission, 1.0f);
        m->SetColor("_EmissionColor", emissive);
        auto emissionMap = TextureAt(src.emissiveTexture.index);
        if (emissionMap) m->SetTexture("_EmissionMap", emissionMap);
        // glTF multiplies the map by the factor, so a black factor emits nothing.
        if (emissive.r > 0.0f || emissive.g > 0.0f || emissive.b > 0.0f) m->EnableKeyword("_EMISSION");

        // Standard's _Mode: 0 opaque, 1 cutout, 3 transparent.
        if (src.alphaMode == "BLEND") {
            // Blended materials get a higher queue number than cutouts, 3000 against 2450; opaque
            // ones keep the shader's default.
            m->SetFloat("_Mode", 3.0f);
            m->EnableKeyword("_ALPHAPREMULTIPLY_ON");
            m->SetRenderQueue(3000);
        } else if (src.alphaMode == "MASK") {
            m->SetFloat("_Mode", 1.0f);
            m->SetFloat("_Cutoff", static_cast<float>(src.alphaCutoff));
            m->EnableKeyword("_ALPHATEST_ON");
            m->SetRenderQueue(2450);
        }
        if (src.doubleSided) m->SetFloat("_Cull", 0.0f);
        out_.materials_.push_back(std::move(m));
    }
}

// glTF's default material: white, fully metallic and rough.
int GltfReaderRun::DefaultMaterial() {
    // Made on first use and shared afterwards, so a file whose primitives all name a material gets
    // no extra one. It goes behind the file's materials and leaves their indices unchanged.
    if (defaultMaterial_ < 0) {
        auto m = std::make_shared<Material>("Standard");
        m->SetName("Default");
        m->SetFloat("_Metallic", 1.0f);
        m->SetFloat("_Glossiness", 0.0f);
        defaultMaterial_ = static_cast<int>(out_.materials_.size());
        out_.materials_.push_back(std::move(m));
    }
    return defaultMaterial_;
}

void GltfReaderRun::ReadMeshes() {
    // Sized for every mesh up front, so a mesh whose primitives are all skipped still has an
    // entry, an empty one.
    partsOfMesh_.resize(g_.meshes.size());
    for (size_t mi = 0; mi < g_.meshes.size(); ++mi) {
        const tinygltf::Mesh& src = g_.meshes[mi];
        const std::string meshName = src.name.empty() ? "Mesh" + std::to_string(mi) : src.name;
        for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
            const tinygltf::Primitive& prim = src.primitives[pi];
            const std::string label = "mesh '" + meshName + "' primitive " + std::to_string(pi);
            // A mode of -1 means the file gave none, and glTF's default is triangles.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
                Warn(label + " has mode " + std::to_string(prim.mode) + ", not triangles: skipped.");
                continue;
            }
            // Gives -1 for an absent attribute, which ReadFloats refuses like any other bad index.
            auto attr = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            std::vector<float> pos;
            if (!ReadFloats(g_, attr("POSITION"), 3, pos) || pos.empty()) {
                Warn(label + " has no readable POSITION: skipped.");
                continue;
            }
            const size_t n = pos.size() / 3;
            std::vector<Vector3> vertices(n);
            // Negating x mirrors the model, so (1, 2, 3) becomes (-1, 2, 3). Normals, triangle
            // order and node transforms must use the same mirror, or lighting and placement no
            // longer fit the vertices.
            for (size_t i = 0; i < n; ++i) vertices[i] = Vector3(-pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]);

            std::vector<int> tris;
            if (prim.indices >= 0) {
                if (!ReadIndices(g_, prim.indices, tris)) {
                    Warn(label + " has unreadable indices: skipped.");
                    continue;
                }
            } else {
                // Without indices the vertices form triangles in order, three at a time.
                tris.resize(n);
                for (size_t i = 0; i < n; ++i) tris[i] = static_cast<int>(i);
            }
            // Drops an incomplete last triangle: 8 indices become 6.
            tris.resize(tris.size() - tris.size() % 3);
            // The mirror turns every triangle over; swapping two corners turns it back.
            for (size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);

            // Each primitive becomes its own Mesh, because each may have its own material. The
            // primitive number joins the name only when there are several.
            auto mesh =
                std::make_shared<Mesh>(src.primitives.size() > 1 ? meshName + "_" + std::to_string(pi) : meshName);
            mesh->SetVertices(vertices);
            std::vector<float> values;
            // Normals count only when there is one per vertex; otherwise they are worked out from
            // the triangles further down.
            const bool hasNormals = ReadFloats(g_, attr("NORMAL"), 3, values) && values.size() == pos.size();
            if (hasNormals) {
                std::vector<Vector3> normals(n);
                for (size_t i = 0; i < n; ++i)
                    normals[i] = Vector3(-values[3 * i], values[3 * i + 1], values[3 * i + 2]);
                mesh->SetNormals(normals);
            }
            if (ReadFloats(g_, attr("TEXCOORD_0"), 2, values) && values.size() == 2 * n) {
                std::vector<Vector2> uv(n);
                // glTF measures v from the top of the image, so it is turned over: 0.25 becomes
                // 0.75.
                for (size_t i = 0; i < n; ++i) uv[i] = Vector2(values[2 * i], 1.0f - values[2 * i + 1]);
                mesh->SetUV(uv);
            }
            if (ReadFloats(g_, attr("TEXCOORD_1"), 2, values) && values.size() == 2 * n) {
                std::vector<Vector2> uv(n);
                for (size_t i = 0; i < n; ++i) uv[i] = Vector2(values[2 * i], 1.0f - values[2 * i + 1]);
                mesh->SetUV2(uv);
            }
            // Must come before SetTriangles, so the mesh never receives an index without a vertex.
            // The mesh has not been stored yet, so skipping it leaves nothing pointing at it.
            if (std::any_of(tris.begin(), tris.end(), [&](int t) { return static_cast<size_t>(t) >= n; })) {
                Warn(label + " has indices past its vertices: skipped.");
                continue;
            }
            mesh->SetTriangles(tris);
            // Needs the triangles, so it has to follow SetTriangles.
            if (!hasNormals) mesh->RecalculateNormals();

            // A primitive with no material, or with an index outside the file's own list, uses the
            // shared default.
            int material = prim.material;
            if (material < 0 || material >= static_cast<int>(out_.materials_.size()) ||
                material >= static_cast<int>(g_.materials.size()))
                material = DefaultMaterial();
            // The list's current size is the index the mesh is about to get, so this has to
            // precede the push_back.
            partsOfMesh_[mi].push_back({static_cast<int>(out_.meshes_.size()), material});
            out_.meshes_.push_back(std::move(mesh));
        }
    }
}

// Works in passes: every node's own data first, then the parent links, then the roots, which are
// picked by having no parent.
void GltfReaderRun::ReadNodes() {
    const size_t count = g_.nodes.size();
    // Allocated in full at once, so output indices equal glTF indices, a node may name a child
    // that comes later, and the `node` reference stays valid.
    out_.nodes_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const tinygltf::Node& src = g_.nodes[i];
        Model::Node& node = out_.nodes_[i];
        node.name = src.name.empty() ? "Node" + std::to_string(i) : src.name;
        if (src.matrix.size() == 16) {
            // Column-major; mirroring X negates the entries that mix x with another axis.
            Matrix4x4 m;
            for (int k = 0; k < 16; ++k) {
                const int col = k / 4, row = k % 4;
                // An entry changes sign when exactly one of its row and column is x. Entry 0 is
                // kept, entry 4 (row 0, column 1) is negated, and so is entry 12, the x
                // translation.
                const float sign = (row == 0) != (col == 0) ? -1.0f : 1.0f;
                m[k] = sign * static_cast<float>(src.matrix[static_cast<size_t>(k)]);
            }
            const Vector4 c0 = m.GetColumn(0), c1 = m.GetColumn(1), c2 = m.GetColumn(2), c3 = m.GetColumn(3);
            // The length of each axis column is the scale along that axis.
            Vector3 scale(Vector3(c0.x, c0.y, c0.z).magnitude(), Vector3(c1.x, c1.y, c1.z).magnitude(),
                          Vector3(c2.x, c2.y, c2.z).magnitude());
            // A negative determinant means a reflection, which no rotation can express, so x takes
            // the sign. For diag(1, 1, -1) the scale becomes (-1, 1, 1) and the rotation left over
            // is diag(-1, 1, -1), a half turn about y.
            if (m.determinant() < 0.0f) scale.x = -scale.x;
            Matrix4x4 r = Matrix4x4::identity;
            for (int row = 0; row < 3; ++row) {
                // Dividing out the scale leaves the pure rotation; an axis of zero scale gives a
                // zero column instead of a division by zero.
                r[row] = scale.x != 0.0f ? m[row] / scale.x : 0.0f;
                r[4 + row] = scale.y != 0.0f ? m[4 + row] / scale.y : 0.0f;
                r[8 + row] = scale.z != 0.0f ? m[8 + row] / scale.z : 0.0f;
            }
            node.localPosition = Vector3(c3.x, c3.y, c3.z);
            node.localRotation = r.rotation();
            node.localScale = scale;
        } else {
            // Translation, rotation and scale are each optional, and an absent one keeps the
            // node's default.
            if (src.translation.size() == 3)
                node.localPosition =
                    Vector3(-static_cast<float>(src.translation[0]), static_cast<float>(src.translation[1]),
                            static_cast<float>(src.translation[2]));
            // Mirroring x keeps turns about x and reverses those about y and z, so a 90 degree
            // turn about y becomes -90. The result is normalised because the file's values may not
            // have unit length.
            if (src.rotation.size() == 4)
                node.localRotation = Quaternion::Normalize(
                    Quaternion(static_cast<float>(src.rotation[0]), -static_cast<float>(src.rotation[1]),
                               -static_cast<float>(src.rotation[2]), static_cast<float>(src.rotation[3])));
            // Scale has no handedness, so it passes through the mirror unchanged.
            if (src.scale.size() == 3)
                node.localScale = Vector3(static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]),
                                          static_cast<float>(src.scale[2]));
        }
        // Copies indices, not geometry, so nodes that name the same mesh share it.
        if (src.mesh >= 0 && src.mesh < static_cast<int>(partsOfMesh_.size()))
            node.parts = partsOfMesh_[static_cast<size_t>(src.mesh)];
    }
    for (size_t i = 0; i < count; ++i)
        for (int c : g_.nodes[i].children) {
            // Refuses a child that is out of range, is the node itself or already has a parent.
            // When two nodes list the same child, the first one keeps it.
            if (c < 0 || c >= static_cast<int>(count) || c == static_cast<int>(i) ||
                out_.nodes_[static_cast<size_t>(c)].parent >= 0) {
                Warn("node " + std::to_string(i) + " lists child " + std::to_string(c) + " that cannot be its child.");
                continue;
            }
            out_.nodes_[static_cast<size_t>(c)].parent = static_cast<int>(i);
            out_.nodes_[i].children.push_back(c);
        }
    // Without a default scene the first one is used.
    const int scene = g_.defaultScene >= 0 ? g_.defaultScene : 0;
    if (scene < static_cast<int>(g_.scenes.size())) {
        // A listed node that already has a parent is left out, since it is reached through that
        // parent.
        for (int r : g_.scenes[static_cast<size_t>(scene)].nodes)
            if (r >= 0 && r < static_cast<int>(count) && out_.nodes_[static_cast<size_t>(r)].parent < 0)
                out_.roots_.push_back(r);
    } else {
        // No scene: every parentless node is a root.
        for (size_t i = 0; i < count; ++i)
            if (out_.nodes_[i].parent < 0) out_.roots_.push_back(static_cast<int>(i));
    }
}

std::unique_ptr<Model> GltfReader::Read(const std::string& file) {
    // Logs the reason and returns null, so every early exit reports in the same form.
    auto fail = [&](const std::string& why) -> std::unique_ptr<Model> {
        Debug::LogError("[Model] Cannot load " + file + ": " + why);
        return nullptr;
    };
    // The error_code form reports a file system error as a failed test instead of throwing.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return fail("file not found.");
    auto bytes = Resources::ReadFile(file);
    if (!bytes) return fail("file cannot be read.");
    if (bytes->empty()) return fail("file is empty.");

    tinygltf::TinyGLTF loader;
    // Has to be set before parsing, because tinygltf calls it while it loads.
    loader.SetImageLoader(KeepEncoded, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    // Buffers and images kept in separate files are looked up relative to the model's folder.
    const std::string baseDir = fs::path(file).parent_path().string();
    // The choice rests on the first four bytes, not on the file extension; binary glTF begins with
    // "glTF".
    const bool binary = bytes->size() >= 4 && bytes->compare(0, 4, "glTF") == 0;
    bool ok = false;
    try {
        ok = binary
                 ? loader.LoadBinaryFromMemory(&g, &err, &warn, reinterpret_cast<const unsigned char*>(bytes->data()),
                                               static_cast<unsigned int>(bytes->size()), baseDir)
                 : loader.LoadASCIIFromString(&g, &err, &warn, bytes->data(), static_cast<unsigned int>(bytes->size()),
                                              baseDir);
    } catch (const std::exception& e) {
        // An exception from the parser becomes an ordinary failure with its message, so the caller
        // gets null as for other bad files.
        err = e.what();
        ok = false;
    }
    if (!ok) return fail(err.empty() ? "not a glTF file." : OneLine(err));
    // Parser warnings are logged, but the load goes on.
    if (!warn.empty()) Debug::LogWarning("[Model] " + file + ": " + OneLine(warn));

    auto model = std::make_unique<Model>();
    model->SetName(fs::path(file).stem().string());
    GltfReaderRun run(g, file, *model);
    run.ReadMaterials();
    run.ReadMeshes();
    run.ReadNodes();
    return model;
}

}  // namespace models_detail
