/*
 * Keeps GL copies of meshes, textures and render targets, made on first request and refreshed when
 * the source object changes. The lookups compare an entry with its source, upload or rebuild if
 * needed, and stamp it with the current frame_. Collect advances that frame and frees entries
 * whose source is gone or which have not been asked for lately. Construction, destruction and the
 * calls that upload or free need the GL context to be current.
 */
#include "backends/internal/GpuCache.h"

#include <algorithm>

#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace {

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4

// MirrorOnce shares the repeating mirror because OpenGL 3.3 core has no mode that mirrors a single
// time.
GLint Wrap(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::MirrorOnce: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Repeat: break;
    }
    return GL_REPEAT;
}

}  // namespace

// One white texel that TextureFor returns when there is nothing else to bind, so callers get a
// usable texture name.
GpuCache::GpuCache() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const unsigned char px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    for (auto& [k, e] : meshes_) Free(e.gpu);
    for (auto& [k, e] : textures_) glDeleteTextures(1, &e.id);
    for (auto& [k, e] : targets_) Free(e.target);
    glDeleteTextures(1, &white_);
}

// Resetting to a fresh GpuMesh also clears the handles, so a later Upload sees no vao and
// generates new objects.
void GpuCache::Free(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    m = GpuMesh();
}

void GpuCache::Free(GpuTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = GpuTarget();
}

// Entries are keyed by address, and a new mesh may be created at the address of a destroyed one.
// Comparing the stored reference as well as the version catches that. The result is null for a
// null mesh or one with nothing to draw.
const GpuMesh* GpuCache::MeshFor(Mesh* mesh) {
    if (!mesh) return nullptr;
    auto [it, fresh] = meshes_.try_emplace(mesh);
    MeshEntry& e = it->second;
    if (fresh || e.ref.get() != mesh || e.version != mesh->version()) {
        e.ref = Ref<Mesh>(mesh);
        e.version = mesh->version();
        Upload(*mesh, e);
    }
    e.lastUsed = frame_;
    return e.empty ? nullptr : &e.gpu;
}

void GpuCache::Upload(Mesh& mesh, MeshEntry& e) {
    const auto& pos = mesh.vertices();
    const size_t n = pos.size();
    std::vector<unsigned> indices;
    std::vector<GpuMesh::Range> ranges;
    // Joins the submeshes into one index buffer and records where each begins, counted in indices
    // and not bytes: submeshes of 6 and 3 indices give ranges (0, 6) and (6, 3). An empty submesh
    // still gets a range, so range numbers match submesh numbers.
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tri = mesh.GetTriangles(s);
        GpuMesh::Range r;
        r.first = static_cast<GLsizei>(indices.size());
        for (int i : tri)
            if (i >= 0 && static_cast<size_t>(i) < n) indices.push_back(static_cast<unsigned>(i));
        r.count = static_cast<GLsizei>(indices.size()) - r.first;
        r.count -= r.count % 3;
        ranges.push_back(r);
    }
    // The entry itself stays, marked empty with its version noted, so the mesh is not examined
    // again until it changes.
    if (n == 0 || indices.empty()) {
        Free(e.gpu);
        e.empty = true;
        return;
    }
    e.empty = false;

    // Normals as given, else from the triangles (clockwise fronts).
    std::vector<Vector3> normals = mesh.normals();
    std::vector<Vector3> faceSum(n);
    long agree = 0, disagree = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const unsigned a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Left unnormalised on purpose: the length is twice the triangle's area, so large
        // triangles weigh more in the vertex normals summed below.
        const Vector3 face = Vector3::Cross(pos[b] - pos[a], pos[c] - pos[a]);
        faceSum[a] += face;
        faceSum[b] += face;
        faceSum[c] += face;
        // Only normals supplied by the mesh are compared with the winding. Computed ones follow it
        // by construction, so both counts stay 0 and counterClockwise comes out false.
        if (normals.size() == n) {
            const float d = Vector3::Dot(face, normals[a] + normals[b] + normals[c]);
            if (d > 0.0f)
                ++agree;
            else if (d < 0.0f)
                ++disagree;
        }
    }
    if (normals.size() != n) {
        normals = std::move(faceSum);
        for (auto& v : normals) v = v.normalized();
    }
    // A mesh whose normals point against its winding was wound the other way round.
    e.gpu.counterClockwise = disagree > agree;

    const auto& uv = mesh.uv();
    const auto& colors = mesh.colors();
    std::vector<float> data(n * kFloatsPerVertex);
    for (size_t i = 0; i < n; ++i) {
        float* v = &data[i * kFloatsPerVertex];
        v[0] = pos[i].x;
        v[1] = pos[i].y;
        v[2] = pos[i].z;
        v[3] = normals[i].x;
        v[4] = normals[i].y;
        v[5] = normals[i].z;
        // A uv or colour array whose length differs from the vertex count is treated as absent: uv
        // becomes 0 and colour white.
        v[6] = uv.size() == n ? uv[i].x : 0.0f;
        v[7] = uv.size() == n ? uv[i].y : 0.0f;
        const Color c = colors.size() == n ? colors[i] : Color::white;
        v[8] = c.r;
        v[9] = c.g;
        v[10] = c.b;
        v[11] = c.a;
    }

    GpuMesh& g = e.gpu;
    // A changed mesh keeps its object names; glBufferData below replaces their storage, whatever
    // the new size.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
    // The vertex array records this binding, so it has to be made while g.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 usage);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    // Offsets are given in floats and turned into bytes: uv at 6 starts 24 bytes into a 48-byte
    // vertex. The call also ties the attribute to the vertex buffer bound at that time.
    auto attrib = [&](GLuint loc, GLint size, int offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(offset) * sizeof(float)));
    };
    attrib(0, 3, 0);
    attrib(1, 3, 3);
    attrib(2, 2, 6);
    attrib(3, 4, 8);
    // Unbound so that a later element buffer binding cannot alter this mesh's vertex array.
    glBindVertexArray(0);
    g.submeshes = std::move(ranges);
}

GLuint GpuCache::TextureFor(Texture* texture) {
    if (!texture) return white_;
    // Render textures are only looked up here, never created: one that has not been through
    // TargetFor yet reads as white.
    if (auto* rt = dynamic_cast<RenderTexture*>(texture)) {
        const GpuTarget* t = FindTarget(rt);
        return t ? t->color : white_;
    }
    auto* tex = dynamic_cast<Texture2D*>(texture);
    if (!tex) return white_;
    auto [it, fresh] = textures_.try_emplace(texture);
    TextureEntry& e = it->second;
    if (fresh || e.ref.get() != texture || e.updates != texture->updateCount()) {
        e.ref = Ref<Texture>(texture);
        e.updates = texture->updateCount();
        Upload(*tex, e);
    }
    e.lastUsed = frame_;
    return e.id;
}

void GpuCache::Upload(Texture2D& tex, TextureEntry& e) {
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Stored bottom row first, which is GL's order too.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width(), tex.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex.rawPixels().data());
    const bool mips = tex.mipmapCount() > 1;
    // Must follow the upload, as the smaller levels are built from the base image. A mipmap filter
    // without those levels would leave the texture incomplete, so the filter choice below depends
    // on the same flag.
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    const bool point = tex.filterMode() == FilterMode::Point;
    glTexParameteri(
        GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
        point ? (mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST) : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(tex.wrapMode()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(tex.wrapMode()));
}

// Returns the framebuffer for a render texture, building it on first use and again when the size
// changes, which discards the old contents. Sizes below 1 are raised to 1. A rebuild leaves the
// new framebuffer bound while a plain lookup binds nothing, so callers must bind the target
// themselves.
GpuTarget* GpuCache::TargetFor(RenderTexture* texture) {
    if (!texture) return nullptr;
    auto [it, fresh] = targets_.try_emplace(texture);
    TargetEntry& e = it->second;
    const int w = std::max(1, texture->width()), h = std::max(1, texture->height());
    if (fresh || e.ref.get() != texture || e.target.width != w || e.target.height != h) {
        Free(e.target);
        e.ref = Ref<Texture>(texture);
        GpuTarget& t = e.target;
        t.width = w;
        t.height = h;
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    e.lastUsed = frame_;
    return &e.target;
}

// Neither creates a target nor marks it as used. The reference check rejects an entry left behind
// by another texture at the same address.
const GpuTarget* GpuCache::FindTarget(const RenderTexture* texture) const {
    auto it = targets_.find(texture);
    if (it == targets_.end() || it->second.ref.get() != texture) return nullptr;
    return &it->second.target;
}

// Meant to run once per frame, since it is what moves frame_ on. With maxIdleFrames at 2, an entry
// last used in frame 10 survives frame 12 and is freed in frame 13. Pointers from MeshFor and
// TargetFor lead into these entries, so they must not be kept across this call.
void GpuCache::Collect(int maxIdleFrames) {
    ++frame_;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (!it->second.ref.get() || frame_ - it->second.lastUsed > maxIdleFrames) {
            Free(it->second.gpu);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.ref.get() || frame_ - it->second.lastUsed > maxIdleFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (!it->second.ref.get() || frame_ - it->second.lastUsed > maxIdleFrames) {
            Free(it->second.target);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}
