/*
 * Builds and runs a colour picker: a saturation/value square, a hue bar and a preview swatch, with
 * textures generated in code. Create assembles the child objects and lends them textures that the
 * picker owns. Colour setters and pointer drags all end in Set, which stores hue, saturation and
 * value beside the RGB colour, refreshes the visuals and then may invoke the callback. The
 * separate HSV state lets the handles keep their place when the colour alone cannot tell it. A
 * press chooses the square or the bar, and later drags from that pointer keep steering the chosen
 * area even outside its edges.
 */
#include "engine/ui/ColorPicker.h"

#include <cmath>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Rect.h"
#include "engine/object/GameObject.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"

using UIBuild::RT;

namespace {

// Sizes are in canvas units. The ring and marker sizes also serve as texel counts, so those
// textures have one texel per unit.
constexpr float kGap = 8.0f;
constexpr float kBarWidth = 24.0f;
constexpr float kPreviewHeight = 32.0f;
constexpr float kRingSize = 16.0f;
constexpr float kMarkerHeight = 10.0f;
constexpr float kMarkerOverhang = 4.0f;  // on each side of the bar

// A UV rect from the first texel's centre to the last one's, so the edges of a gradient show its end
// values exactly instead of half a texel in.
Rect TexelCentres(int width, int height) {
    // For a 256-texel side this gives a start of 0.5/256 and a length of 255/256. The
    // one-texel-wide hue bar gets x = 0.5 and width 0, so it samples its single column throughout.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    return {0.5f / w, 0.5f / h, (w - 1.0f) / w, (h - 1.0f) / h};
}

// Maps the first index to 0 and the last to exactly 1: five texels give 0, 0.25, 0.5, 0.75, 1. A
// single texel gives 0 instead of dividing by zero.
float Fraction(int i, int count) { return count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f; }

// The square's handle: a white ring edged in black, readable on any colour.
std::unique_ptr<Texture2D> MakeRing(int size) {
    auto tex = std::make_unique<Texture2D>(size, size, TextureFormat::RGBA32);
    tex->SetWrapMode(TextureWrapMode::Clamp);
    // The centre lies between texels for an even size: 16 gives c = 7.5. The ring then covers
    // distances 1.5 to 7.5, black beyond 6 and below 3 and white between, while the corners, about
    // 10.6 away, stay clear.
    const float c = (static_cast<float>(size) - 1.0f) * 0.5f;
    const float outer = c;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c);
            Color px = Color::clear;
            if (d <= outer && d >= outer - 6.0f) {
                const bool edge = d > outer - 1.5f || d < outer - 4.5f;
                px = edge ? Color(0, 0, 0, 0.8f) : Color::white;
            }
            tex->SetPixel(x, y, px);
        }
    tex->Apply(false);
    return tex;
}

// The bar's handle: a hollow white frame edged in black.
std::unique_ptr<Texture2D> MakeMarker(int width, int height) {
    auto tex = std::make_unique<Texture2D>(width, height, TextureFormat::RGBA32);
    tex->SetWrapMode(TextureWrapMode::Clamp);
    tex->SetFilterMode(FilterMode::Point);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Distance to the nearest border, which makes concentric frames: 0 is black, 1 and 2
            // white, 3 black, and 4 or more clear. At 32x10 the clear window is 24x2, exactly as
            // wide as the bar, because the overhang equals the frame's thickness.
            const int inset = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            tex->SetPixel(x, y,
                          inset == 0 || inset == 3 ? Color(0, 0, 0, 0.8f)
                          : inset < 3              ? Color::white
                                                   : Color::clear);
        }
    tex->Apply(false);
    return tex;
}

RawImage* AddRawImage(GameObject* go, Texture2D* texture, bool raycastTarget) {
    auto* img = go->AddComponent<RawImage>();
    img->SetTexture(texture);
    // The UV rect depends on the texture's size, so replacing the texture with one of another size
    // needs a new rect.
    img->SetUvRect(TexelCentres(texture->width(), texture->height()));
    img->SetRaycastTarget(raycastTarget);
    return img;
}

}  // namespace

ColorPicker::ColorPicker() = default;
ColorPicker::~ColorPicker() = default;

ColorPicker* ColorPicker::Create(Transform* parent, const Vector2& size, const Color& color) {
    GameObject* root = CreateUIObject("ColorPicker", parent);
    RT(root)->SetSizeDelta(size);
    auto* picker = root->AddComponent<ColorPicker>();
    // The widget is its own feedback: a tint of the whole control on press would only hide the colour.
    picker->SetTransition(Transition::None);

    picker->squareTexture_ = std::make_unique<Texture2D>(kSquareTextureSize, kSquareTextureSize);
    picker->squareTexture_->SetWrapMode(TextureWrapMode::Clamp);
    picker->barTexture_ = std::make_unique<Texture2D>(1, kHueTextureHeight);
    picker->barTexture_->SetWrapMode(TextureWrapMode::Clamp);
    picker->ringTexture_ = MakeRing(static_cast<int>(kRingSize));
    picker->markerTexture_ =
        MakeMarker(static_cast<int>(kBarWidth + 2.0f * kMarkerOverhang), static_cast<int>(kMarkerHeight));

    GameObject* square = CreateUIObject("Saturation Value", root->transform());
    RT(square)->SetLayout(Vector2(0, 0), Vector2(1, 1), Vector2(0.5f, 0.5f), Vector2(), Vector2());
    // The offsets leave 40 units below for the preview and gap, and 32 at the right for the bar
    // and gap. A 200x200 picker gets a 168x160 square, a 24x160 bar and a 200x32 preview, and the
    // square takes up any resizing.
    RT(square)->SetOffsetMin(Vector2(0, kPreviewHeight + kGap));
    RT(square)->SetOffsetMax(Vector2(-(kBarWidth + kGap), 0));
    picker->square_ = AddRawImage(square, picker->squareTexture_.get(), true);
    GameObject* ring = UIBuild::Placed("Handle", square->transform(), Vector2(0, 0), Vector2(0.5f, 0.5f), Vector2(),
                                       Vector2(kRingSize, kRingSize));
    // Handles are not ray-cast targets, so a press on one reaches the square or bar beneath it.
    AddRawImage(ring, picker->ringTexture_.get(), false);
    picker->squareHandle_ = RT(ring);

    GameObject* bar = CreateUIObject("Hue", root->transform());
    RT(bar)->SetLayout(Vector2(1, 0), Vector2(1, 1), Vector2(0.5f, 0.5f), Vector2(), Vector2());
    RT(bar)->SetOffsetMin(Vector2(-kBarWidth, kPreviewHeight + kGap));
    RT(bar)->SetOffsetMax(Vector2(0, 0));
    picker->bar_ = AddRawImage(bar, picker->barTexture_.get(), true);
    GameObject* marker = CreateUIObject("Handle", bar->transform());
    // Anchored across the bar's full width, with the size delta adding the overhang on both sides:
    // 24 + 8 = 32 units, matching the marker texture.
    RT(marker)->SetLayout(Vector2(0, 0), Vector2(1, 0), Vector2(0.5f, 0.5f), Vector2(),
                          Vector2(2.0f * kMarkerOverhang, kMarkerHeight));
    AddRawImage(marker, picker->markerTexture_.get(), false);
    picker->barHandle_ = RT(marker);

    GameObject* swatch = CreateUIObject("Preview", root->transform());
    RT(swatch)->SetLayout(Vector2(0, 0), Vector2(1, 0), Vector2(0.5f, 0), Vector2(), Vector2(0, kPreviewHeight));
    auto* previewImage = swatch->AddComponent<Image>();
    previewImage->SetRaycastTarget(false);
    picker->preview_ = previewImage;

    picker->DrawBar();
    picker->SetColorWithoutNotify(color);
    picker->UpdateVisuals();
    return picker;
}

void ColorPicker::SetColor(const Color& color) {
    float h, s, v;
    Color::RGBToHSV(color, h, s, v);
    // Passing the original colour stores it as given, without rounding from a trip through HSV and
    // back.
    Set(h, s, v, color.a, &color, true);
}

void ColorPicker::SetColorWithoutNotify(const Color& color) {
    float h, s, v;
    Color::RGBToHSV(color, h, s, v);
    Set(h, s, v, color.a, &color, false);
}

// Subtracting the floor wraps the hue into one turn: 1.25 becomes 0.25, -0.25 becomes 0.75, and
// exactly 1 becomes 0.
void ColorPicker::SetHue(float h) { Set(h - std::floor(h), saturation_, value_, color_.a, nullptr, true); }
void ColorPicker::SetSaturation(float s) { Set(hue_, Mathf::Clamp01(s), value_, color_.a, nullptr, true); }
void ColorPicker::SetValue(float v) { Set(hue_, saturation_, Mathf::Clamp01(v), color_.a, nullptr, true); }
void ColorPicker::SetHSV(float h, float s, float v) {
    Set(h - std::floor(h), Mathf::Clamp01(s), Mathf::Clamp01(v), color_.a, nullptr, true);
}

// The common path for every colour change. With exact set, that colour is stored and h, s, v only
// place the handles; without it, the colour is computed from h, s, v. Callers wrap or clamp their
// values first, as nothing is limited here.
void ColorPicker::Set(float h, float s, float v, float a, const Color* exact, bool sendCallback) {
    if (exact) {
        // A grey has no hue and black no saturation either: keep where the handles were.
        if (s <= 0.0f || v <= 0.0f) h = hue_;
        // Starting from hue 0.6 and saturation 0.8, setting black keeps both and only drops the
        // value to 0, so raising the value again brings back the same tint.
        if (v <= 0.0f) s = saturation_;
    }
    Color next = exact ? *exact : Color::HSVToRGB(h, s, v, false);
    next.a = a;
    // Compares colours, not handle positions: changing the hue of a grey moves the bar's handle
    // and redraws the square but invokes no callback.
    const bool changed = next.r != color_.r || next.g != color_.g || next.b != color_.b || next.a != color_.a;
    hue_ = h;
    saturation_ = s;
    value_ = v;
    color_ = next;
    UpdateVisuals();
    // Invoked last, so a listener that reads the picker sees the new colour and handles already in
    // place.
    if (changed && sendCallback) onValueChanged_.Invoke(color_);
}

void ColorPicker::DrawSquare() {
    Texture2D* tex = squareTexture_.get();
    // The square's pixels depend on hue alone, so saturation, value and alpha changes skip the
    // redraw and its conversion of every texel. The texture is also null until Create has made it.
    if (!tex || squareTextureHue_ == hue_) return;
    squareTextureHue_ = hue_;
    const int w = tex->width();
    const int h = tex->height();
    std::vector<Color> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                Color::HSVToRGB(hue_, Fraction(x, w), Fraction(y, h), false);
    tex->SetPixels(pixels);
    tex->Apply(false);
}

void ColorPicker::DrawBar() {
    Texture2D* tex = barTexture_.get();
    if (!tex) return;
    const int h = tex->height();
    // Full saturation and value at each height, so the bar depends on no picker state and needs
    // drawing just once. Both ends are red, as hues 0 and 1 coincide.
    for (int y = 0; y < h; ++y) tex->SetPixel(0, y, Color::HSVToRGB(Fraction(y, h), 1.0f, 1.0f, false));
    tex->Apply(false);
}

void ColorPicker::UpdateVisuals() {
    DrawSquare();
    // Colours brighter than 1 (HDR) put the handle at the edge.
    const float s = Mathf::Clamp01(saturation_);
    const float v = Mathf::Clamp01(value_);
    if (RectTransform* handle = squareHandle_.get()) {
        // Moving the anchors instead of a pixel offset keeps the handle at the same fraction of
        // the square when the picker is resized.
        handle->SetAnchorMin(Vector2(s, v));
        handle->SetAnchorMax(Vector2(s, v));
    }
    if (RectTransform* handle = barHandle_.get()) {
        handle->SetAnchorMin(Vector2(0, hue_));
        handle->SetAnchorMax(Vector2(1, hue_));
    }
    if (Graphic* swatch = preview_.get()) swatch->SetColor(color_);
}

void ColorPicker::UpdateDrag(const PointerEventData& eventData) {
    // With no area chosen, as after a press on the gap or the preview, there is no image and the
    // drag does nothing.
    RawImage* image = dragArea_ == Area::Square ? square_.get() : dragArea_ == Area::Bar ? bar_.get() : nullptr;
    if (!image) return;
    auto* area = static_cast<RectTransform*>(image->transform());
    const Rect r = area->rect();
    // A collapsed area has no position to read and would divide by zero below.
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    Vector2 local;
    if (!area->ScreenPointToLocalPoint(eventData.position, local)) return;
    // The rect is relative to the pivot: a centred 168-unit square has r.x = -84, so local.x = -42
    // gives (-42 + 84) / 168 = 0.25. Clamping holds the handle at the edge when the pointer leaves
    // the area.
    const float tx = Mathf::Clamp01((local.x - r.x) / r.width);
    const float ty = Mathf::Clamp01((local.y - r.y) / r.height);
    if (dragArea_ == Area::Square)
        Set(hue_, tx, ty, color_.a, nullptr, true);
    else
        Set(ty, saturation_, value_, color_.a, nullptr, true);
}

void ColorPicker::OnPointerDown(PointerEventData& eventData) {
    if (!MayPress(eventData) || !IsInteractable()) return;
    Selectable::OnPointerDown(eventData);
    dragArea_ = Area::None;
    if (square_ && static_cast<RectTransform*>(square_->transform())->ContainsScreenPoint(eventData.position))
        dragArea_ = Area::Square;
    else if (bar_ && static_cast<RectTransform*>(bar_->transform())->ContainsScreenPoint(eventData.position))
        dragArea_ = Area::Bar;
    dragPointer_ = eventData.pointerId;
    // Applies the press position at once, so a click without any movement already picks a colour.
    UpdateDrag(eventData);
}

void ColorPicker::OnPointerUp(PointerEventData& eventData) {
    Selectable::OnPointerUp(eventData);
    // Another pointer's release leaves the current drag alone. Interactability is not checked, so
    // a drag still ends if the picker was disabled for input midway.
    if (eventData.pointerId == dragPointer_) dragArea_ = Area::None;
}

void ColorPicker::OnDrag(PointerEventData& eventData) {
    // A second finger dragging elsewhere on the widget does not steal the first one's handle.
    if (!MayPress(eventData) || !IsInteractable() || eventData.pointerId != dragPointer_) return;
    UpdateDrag(eventData);
}

// Lets the handle follow from the first movement; a threshold would make fine adjustments jump.
void ColorPicker::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void ColorPicker::OnEnable() {
    Selectable::OnEnable();
    // Drops a drag that was cut off when the picker was disabled, as its release may never have
    // arrived.
    dragArea_ = Area::None;
    UpdateVisuals();
}

void ColorPicker::OnDestroy() {
    // The parts only borrow the textures this component owns.
    if (RawImage* img = square_.get()) img->SetTexture(nullptr);
    // Each image is cleared before the picker's textures are freed, so one that outlives the
    // picker holds no dangling pointer. Parts that are already gone are skipped.
    if (RawImage* img = bar_.get()) img->SetTexture(nullptr);
    if (RectTransform* handle = squareHandle_.get())
        if (auto* img = handle->GetComponent<RawImage>()) img->SetTexture(nullptr);
    if (RectTransform* handle = barHandle_.get())
        if (auto* img = handle->GetComponent<RawImage>()) img->SetTexture(nullptr);
}
