/*
 * Turns the UI draw list into one vertex array plus a list of batches, then draws the batches in
 * list order so later items cover earlier ones. Draw walks the items; the Add methods call Begin
 * to open or extend a batch and then Quad to append six vertices to it. Begin must therefore come
 * before Quad, and a batch's vertices stay contiguous. New glyphs may enter the atlas during that
 * walk, so the atlas is uploaded and the text's v coordinates are finished between building and
 * drawing. Both arrays are cleared at the start of a Draw and hold nothing a later call needs.
 */
#include "backends/internal/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "backends/GlyphAtlas.h"
#include "backends/internal/GpuCache.h"
#include "backends/internal/Shaders.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "text/Utf8.h"

namespace {

// Negative, so the shader's Filled() accepts the pixel before it decodes anything.
constexpr float kNoFill = -1.0f;
// Sideways shift per unit of height above the baseline.
constexpr float kItalicSkew = 0.2f;
// Distance-field value at which the glyph's edge is drawn. The lower bold value moves the edge
// outwards and thickens the strokes.
constexpr float kRegularThreshold = 0.5f;
constexpr float kBoldThreshold = 0.42f;

// Packs the fill settings into one float for the shader. Method 4, origin 2, clockwise gives 4 +
// 16 + 64 = 84, which unpacks as 84 % 8 = 4, (84 / 8) % 8 = 2 and 84 >= 64. The origin is clamped
// because the shader uses it to index arrays of four.
float FillCode(const Image& image) {
    if (image.type() != Image::Type::Filled) return kNoFill;
    return static_cast<float>(static_cast<int>(image.fillMethod()) + 8 * std::clamp(image.fillOrigin(), 0, 3) +
                              (image.fillClockwise() ? 64 : 0));
}

}  // namespace

// If the program cannot be built, no other GL object is made, ok() is false and Draw returns 0.
UIRenderer::UIRenderer(GpuCache& cache, GlyphAtlas& atlas) : cache_(cache), atlas_(atlas) {
    program_ = gl::MakeProgram("ui", shaders::kUIVertex, shaders::kUIFragment);
    if (!program_) return;
    uMVP_ = glGetUniformLocation(program_, "uMVP");
    uTex_ = glGetUniformLocation(program_, "uTex");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // The buffer must be bound before the attribute calls, since glVertexAttribPointer stores the
    // current buffer in the vertex array. Reallocating the same buffer in Draw keeps these links
    // intact.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    auto attrib = [&](GLuint loc, GLint size, size_t offsetFloats) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetFloats * sizeof(float)));
    };
    // Arguments are location, component count and offset in floats. They follow the field order of
    // Vertex: position at 0, UV at 3, colour at 5, the four parameters at 9 and the local position
    // at 13, 15 floats in total.
    attrib(0, 3, 0);
    attrib(1, 2, 3);
    attrib(2, 4, 5);
    attrib(3, 4, 9);
    attrib(4, 2, 13);
    glBindVertexArray(0);
}

// Needs the GL context to be current. The atlas texture belongs to this class, while textures
// obtained from the cache are left to it.
UIRenderer::~UIRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (atlasTex_) glDeleteTextures(1, &atlasTex_);
    if (program_) glDeleteProgram(program_);
}

// Extends the last batch if texture and clip match, otherwise starts another. Earlier batches are
// not searched, because joining one would change the drawing order: textures A, B, A make three
// batches.
void UIRenderer::Begin(GLuint texture, const UIDrawItem& item) {
    if (!batches_.empty()) {
        Batch& b = batches_.back();
        const bool sameClip = b.clipped == item.clipped && (!b.clipped || b.clip == item.clipRect);
        if (b.texture == texture && sameClip) return;
    }
    Batch b;
    b.texture = texture;
    b.clipped = item.clipped;
    b.clip = item.clipRect;
    // The count starts at 0 and stays there if the item adds no quad; Draw skips such batches.
    b.first = static_cast<GLsizei>(vertices_.size());
    batches_.push_back(b);
}

// Takes corners in the element's local space, with (x0, y0) at the bottom left, and requires an
// open batch.
void UIRenderer::Quad(const Matrix4x4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, const Color& c, float mode, float threshold, float fill, float fillCode, float lx0,
                      float ly0, float lx1, float ly1, float skew, float skewBase) {
    auto vert = [&](float x, float y, float u, float v, float lx, float ly) {
        // The slant is applied before the matrix, so it follows a rotated element. With skew 0.2
        // and a baseline at 10, a point at y = 30 moves 4 to the right and one at y = 5 moves 1 to
        // the left.
        const Vector3 p = m.MultiplyPoint3x4(Vector3(x + (y - skewBase) * skew, y, 0.0f));
        vertices_.push_back({p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a, mode, threshold, fill, fillCode, lx, ly});
    };
    // Two triangles: bottom-left, top-left, top-right and top-right, bottom-right, bottom-left.
    vert(x0, y0, u0, v0, lx0, ly0);
    vert(x0, y1, u0, v1, lx0, ly1);
    vert(x1, y1, u1, v1, lx1, ly1);
    vert(x1, y1, u1, v1, lx1, ly1);
    vert(x1, y0, u1, v0, lx1, ly0);
    vert(x0, y0, u0, v0, lx0, ly0);
    batches_.back().count += 6;
}

// Without a sprite the cache supplies its white texture, which gives a rectangle in the item's
// plain colour.
void UIRenderer::AddImage(const UIDrawItem& item, Image& image) {
    Sprite* sprite = image.overrideSprite();
    Texture2D* tex = sprite ? sprite->texture() : nullptr;
    Begin(cache_.TextureFor(tex), item);
    const Matrix4x4 m = image.transform()->localToWorldMatrix();
    const Rect r = image.GetDrawingRect();
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    Vector4 uv(0, 0, 1, 1);
    if (sprite && tex) uv = sprite->uv();
    const float fill = image.fillAmount();
    const float code = FillCode(image);

    const Vector4 border = sprite ? sprite->border() : Vector4();
    // Slicing needs a texture and at least one border. Otherwise the image is drawn as one
    // stretched quad, which is also the path that carries the fill values.
    const bool sliced = image.type() == Image::Type::Sliced && sprite && tex &&
                        (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
    if (!sliced) {
        Quad(m, r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.x, uv.y, uv.z, uv.w, item.color, 0, 0, fill, code, 0, 0, 1,
             1);
        return;
    }
    // Nine slices: the borders keep their size (in canvas units), the middle stretches.
    const float ref = item.canvas ? item.canvas->referencePixelsPerUnit() : 100.0f;
    const float mult = image.pixelsPerUnitMultiplier() > 0 ? image.pixelsPerUnitMultiplier() : 1.0f;
    // Canvas units per texel. With a reference of 100 and a sprite at 50 pixels per unit, s is 2
    // and a 10 texel border is 20 units wide; a multiplier of 2 halves that to 10.
    const float s = ref / std::max(sprite->pixelsPerUnit(), 1e-4f) / mult;
    float bl = border.x * s, bb = border.y * s, br = border.z * s, bt = border.w * s;
    // Borders that do not fit shrink in proportion so they cannot overlap: 30 and 10 in a width of
    // 20 become 15 and 5, and the middle column vanishes.
    if (bl + br > r.width) {
        const float k = r.width / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bb + bt > r.height) {
        const float k = r.height / (bb + bt);
        bb *= k;
        bt *= k;
    }
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    const float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
    // The texture cuts use the unscaled border, so a shrunken corner still shows its whole
    // artwork.
    const float us[4] = {uv.x, uv.x + border.x / tw, uv.z - border.z / tw, uv.z};
    const float vs[4] = {uv.y, uv.y + border.y / th, uv.w - border.w / th, uv.w};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !image.fillCenter()) continue;
            // Borders of zero, or ones that use up the whole rectangle, leave slices without area.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            Quad(m, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], item.color, 0, 0, 1,
                 kNoFill, 0, 0, 1, 1);
        }
}

// The UV rectangle goes through unchanged, so values outside 0..1 are left to the texture's wrap
// mode.
void UIRenderer::AddRawImage(const UIDrawItem& item, RawImage& image) {
    Begin(cache_.TextureFor(image.texture()), item);
    const Matrix4x4 m = image.transform()->localToWorldMatrix();
    const Rect r = image.GetPixelAdjustedRect();
    const Rect uv = image.uvRect();
    Quad(m, r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.xMin(), uv.yMin(), uv.xMax(), uv.yMax(), item.color, 0, 0, 1,
         kNoFill, 0, 0, 1, 1);
}

// Walks lines, runs and code points with a pen that moves right, adding one quad for each glyph
// that has a bitmap.
void UIRenderer::AddText(const UIDrawItem& item, Text& text) {
    if (text.text().empty()) return;
    Begin(atlasTex_, item);
    const Matrix4x4 m = text.transform()->localToWorldMatrix();
    const TextLayout layout = text.GetLayout();
    const float aw = static_cast<float>(atlas_.width());
    const bool labelBold = text.fontStyle() == FontStyle::Bold || text.fontStyle() == FontStyle::BoldAndItalic;
    const bool labelItalic = text.fontStyle() == FontStyle::Italic || text.fontStyle() == FontStyle::BoldAndItalic;
    for (const TextLine& line : layout.lines) {
        // The largest run sets the baseline, so runs of different sizes on a line stand on the
        // same one.
        int maxSize = 1;
        for (const TextRun& run : line.runs) maxSize = std::max(maxSize, run.size);
        const float baseline = line.position.y - atlas_.Ascent(static_cast<float>(maxSize));
        float pen = line.position.x;
        for (const TextRun& run : line.runs) {
            const float size = static_cast<float>(run.size > 0 ? run.size : layout.fontSize);
            const float s = size / GlyphAtlas::kBakeSize;
            // A run's own colour replaces the label's, but its alpha is still scaled by the group
            // and the tint: 1 * 0.5 * 0.8 gives 0.4, so coloured words fade with the rest.
            Color c = item.color;
            if (run.hasColor)
                c = Color(run.color.r, run.color.g, run.color.b, run.color.a * item.groupAlpha * text.tintColor().a);
            const float threshold = (labelBold || run.bold) ? kBoldThreshold : kRegularThreshold;
            const float skew = (labelItalic || run.italic) ? kItalicSkew : 0.0f;
            for (size_t i = 0; i < run.text.size();) {
                const Utf8Char u = DecodeUtf8At(run.text, i);
                i += u.length;
                const char32_t cp = u.codePoint;
                const AtlasGlyph& g = atlas_.Get(cp);
                // A glyph without a bitmap, such as a space, adds no quad but still moves the pen
                // below.
                if (g.hasBitmap) {
                    const float x0 = pen + g.offsetX * s;
                    // Glyph offsets count downwards while the canvas counts upwards, hence the
                    // subtraction: an offset of -20 at scale 0.5 puts the top 10 above the
                    // baseline.
                    const float top = baseline - g.offsetY * s;
                    const float x1 = x0 + static_cast<float>(g.width) * s;
                    const float bottom = top - static_cast<float>(g.height) * s;
                    // The atlas height can grow while glyphs are added; v is fixed up before drawing.
                    Quad(m, x0, bottom, x1, top, static_cast<float>(g.x) / aw, static_cast<float>(g.y + g.height),
                         static_cast<float>(g.x + g.width) / aw, static_cast<float>(g.y), c, 1, threshold, 1, kNoFill,
                         0, 0, 1, 1, skew, baseline);
                }
                pen += atlas_.Advance(cp, size);
            }
        }
    }
}

// Recreates the whole texture when there is none or the atlas generation has changed; otherwise
// sends just the changed rows. The texture name survives a resize, so batches that already hold it
// stay valid.
void UIRenderer::UploadAtlas() {
    if (atlasGeneration_ != atlas_.generation() || !atlasTex_) {
        if (!atlasTex_) glGenTextures(1, &atlasTex_);
        glBindTexture(GL_TEXTURE_2D, atlasTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.width(), atlas_.height(), 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasGeneration_ = atlas_.generation();
        atlasHeight_ = atlas_.height();
        int b = 0, e = 0;
        // The full upload covers these rows, so they are taken and dropped to keep the next call
        // from sending them again.
        atlas_.TakeDirtyRows(b, e);
        // Rows are tightly packed single bytes. The default alignment of 4 would shear the picture
        // for a width that is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas_.width(), atlas_.height(), GL_RED, GL_UNSIGNED_BYTE,
                        atlas_.pixels().data());
        return;
    }
    int b = 0, e = 0;
    // The end row is exclusive: b = 10 and e = 14 send four rows, read from byte 10 * width.
    if (atlas_.TakeDirtyRows(b, e) && e > b) {
        glBindTexture(GL_TEXTURE_2D, atlasTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, b, atlas_.width(), e - b, GL_RED, GL_UNSIGNED_BYTE,
                        atlas_.pixels().data() + static_cast<size_t>(b) * static_cast<size_t>(atlas_.width()));
    }
}

int UIRenderer::Draw(const std::vector<UIDrawItem>& items, bool worldSpace, const Matrix4x4& viewProj,
                     float pixelScale) {
    if (!program_) return 0;
    vertices_.clear();
    batches_.clear();
    // The atlas texture must exist before text batches name it.
    if (!atlasTex_) UploadAtlas();
    for (const UIDrawItem& item : items) {
        // One call handles one kind of canvas, so drawing both kinds takes two calls.
        if (item.worldSpace != worldSpace || !item.visible || !item.graphic) continue;
        if (item.color.a <= 0.0f) continue;
        if (auto* image = dynamic_cast<Image*>(item.graphic))
            AddImage(item, *image);
        else if (auto* raw = dynamic_cast<RawImage*>(item.graphic))
            AddRawImage(item, *raw);
        else if (auto* text = dynamic_cast<Text*>(item.graphic))
            AddText(item, *text);
    }
    if (vertices_.empty()) return 0;
    // Sends the glyphs that were added while the text was being laid out.
    UploadAtlas();
    // Glyph rows were written in atlas pixels; the atlas height is final now.
    const float ah = static_cast<float>(atlas_.height());
    // A row of 256 in an atlas 512 high becomes 0.5. Batches do not overlap, so no vertex is
    // divided twice; other textures already have normalised v.
    for (const Batch& b : batches_)
        if (b.texture == atlasTex_)
            for (GLsizei i = b.first; i < b.first + b.count; ++i) vertices_[static_cast<size_t>(i)].v /= ah;

    glUseProgram(program_);
    glUniformMatrix4fv(uMVP_, 1, GL_FALSE, gl::Ptr(viewProj));
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    // Growth at least doubles, to keep reallocation rare: with 1000 bytes held and 1200 needed,
    // 2000 are allocated.
    if (bytes > vboBytes_) {
        vboBytes_ = std::max(bytes, vboBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

    glEnable(GL_BLEND);
    // The fragment shader has already multiplied colour by alpha, so the source factor is ONE.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A rotated or mirrored element may face away from the camera and must still show.
    glDisable(GL_CULL_FACE);
    if (worldSpace) {
        glEnable(GL_DEPTH_TEST);
        // The scene can hide the UI, but UI quads lying in one plane do not write depth and so
        // cannot hide each other.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    for (const Batch& b : batches_) {
        if (b.count == 0) continue;
        if (b.clipped && !worldSpace) {
            // Rounding outwards keeps partly covered edge pixels: 10.4 to 20.2 becomes 10 to 21, a
            // width of 11.
            const int x0 = static_cast<int>(std::floor(b.clip.xMin() * pixelScale));
            const int y0 = static_cast<int>(std::floor(b.clip.yMin() * pixelScale));
            const int x1 = static_cast<int>(std::ceil(b.clip.xMax() * pixelScale));
            const int y1 = static_cast<int>(std::ceil(b.clip.yMax() * pixelScale));
            if (x1 <= x0 || y1 <= y0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    // Scissor and depth mask would also limit a later glClear, so both are reset. Blending,
    // culling and the depth test stay as set here, and the next pass must choose its own.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return static_cast<int>(vertices_.size() / 6);
}
