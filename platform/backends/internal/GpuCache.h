#pragma once
// GPU copies of meshes and textures, made on first draw and made again when the engine object's version
// moves on. Entries whose object is destroyed (or that went unused for a while) are freed by Collect.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "backends/internal/GL.h"
#include "engine/object/Ref.h"

class Mesh;
class Texture;
class Texture2D;
class RenderTexture;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    struct Range {
        GLsizei first = 0;  // index offset
        GLsizei count = 0;
    };
    std::vector<Range> submeshes;
    // The triangles turn the other way round from the engine's clockwise fronts.
    bool counterClockwise = false;
};

// A camera's off-screen target.
struct GpuTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // nullptr for a mesh without triangles.
    const GpuMesh* MeshFor(Mesh* mesh);
    // The texture to sample (a 1 x 1 white one for null).
    GLuint TextureFor(Texture* texture);
    GLuint white() const { return white_; }
    // The framebuffer a camera draws into for this render texture, sized to it.
    GpuTarget* TargetFor(RenderTexture* texture);
    const GpuTarget* FindTarget(const RenderTexture* texture) const;

    // Frees what is gone or unused for `maxIdleFrames` frames.
    void Collect(int maxIdleFrames);
    int meshCount() const { return static_cast<int>(meshes_.size()); }
    int textureCount() const { return static_cast<int>(textures_.size()); }

private:
    struct MeshEntry {
        Ref<Mesh> ref;
        std::uint32_t version = 0;
        GpuMesh gpu;
        bool empty = false;
        int lastUsed = 0;
    };
    struct TextureEntry {
        Ref<Texture> ref;
        std::uint32_t updates = 0;
        GLuint id = 0;
        int lastUsed = 0;
    };
    struct TargetEntry {
        Ref<Texture> ref;
        GpuTarget target;
        int lastUsed = 0;
    };
    void Upload(Mesh& mesh, MeshEntry& e);
    void Upload(Texture2D& tex, TextureEntry& e);
    static void Free(GpuMesh& m);
    static void Free(GpuTarget& t);

    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    std::unordered_map<const Texture*, TextureEntry> textures_;
    std::unordered_map<const RenderTexture*, TargetEntry> targets_;
    GLuint white_ = 0;
    int frame_ = 0;
};
