#pragma once
// Draws the UI draw list (Canvas::BuildDrawList) as textured quads: images (simple, sliced, filled),
// raw images and distance-field text from the glyph atlas, clipped to their masks by scissor.
#include <vector>

#include "backends/internal/GL.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

class GlyphAtlas;
class GpuCache;
class Graphic;
class Image;
class RawImage;
class Text;
struct UIDrawItem;

class UIRenderer {
public:
    UIRenderer(GpuCache& cache, GlyphAtlas& atlas);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    bool ok() const { return program_ != 0; }
    // Draws the items of the world-space canvases (worldSpace true, depth-tested, no clipping) or the
    // screen-space ones (over the picture, clipped in screen pixels times `pixelScale`). Returns the
    // number of quads drawn.
    int Draw(const std::vector<UIDrawItem>& items, bool worldSpace, const Matrix4x4& viewProj, float pixelScale);

private:
    struct Vertex {
        float x, y, z, u, v, r, g, b, a, mode, threshold, fill, fillCode, lx, ly;
    };
    struct Batch {
        GLuint texture = 0;
        bool clipped = false;
        Rect clip;
        GLsizei first = 0, count = 0;
    };
    void Begin(GLuint texture, const UIDrawItem& item);
    void Quad(const Matrix4x4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const Color& c, float mode, float threshold, float fill, float fillCode, float lx0, float ly0, float lx1,
              float ly1, float skew = 0.0f, float skewBase = 0.0f);
    void AddImage(const UIDrawItem& item, Image& image);
    void AddRawImage(const UIDrawItem& item, RawImage& image);
    void AddText(const UIDrawItem& item, Text& text);
    void UploadAtlas();

    GpuCache& cache_;
    GlyphAtlas& atlas_;
    GLuint program_ = 0;
    GLint uMVP_ = -1, uTex_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    size_t vboBytes_ = 0;
    GLuint atlasTex_ = 0;
    int atlasGeneration_ = -1;
    int atlasHeight_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
};
