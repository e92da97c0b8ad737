#pragma once
// An HSV colour picker: a saturation/value square (saturation left to right, value bottom to top) tinted by
// the current hue, a vertical hue bar (0 at the bottom, 1 at the top, red at both ends) and a preview
// swatch. Pressing or dragging on the square or the bar (mouse or finger) picks a colour; a drag that
// began in one of them keeps acting on it, clamped to its edges, when the pointer leaves it.
//
// The square and the bar show generated gradient textures (the square is redrawn when the hue changes);
// a ring on the square and a marker on the bar show the current position. Create builds the whole widget
// under a parent; a picker added to an object by hand works without parts (nothing is drawn).
//
// Hue, saturation and value are kept apart from the colour, so a grey or black colour keeps the hue (and
// black the saturation) the handles were at. Alpha is kept as last given to SetColor; picking never
// changes it.
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/ui/Selectable.h"

class Graphic;
class RawImage;
class RectTransform;
class Texture2D;
class Transform;

class ColorPicker : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    // Sizes of the generated gradients.
    static constexpr int kSquareTextureSize = 64;
    static constexpr int kHueTextureHeight = 128;

    ColorPicker();
    ~ColorPicker() override;

    // A picker "ColorPicker" under `parent`, centred and `size` big: the "Saturation Value" square (with its
    // "Handle") at the top left, the "Hue" bar (with its "Handle") at the right and the "Preview" swatch
    // along the bottom. Starts at opaque white.
    static ColorPicker* Create(Transform* parent, const Vector2& size = Vector2(240.0f, 248.0f),
                               const Color& color = Color::white);

    Color color() const { return color_; }
    // Takes the colour exactly as given (alpha too) and moves the handles to it; raises onValueChanged
    // when the colour differs from the current one.
    virtual void SetColor(const Color& color);
    void SetColorWithoutNotify(const Color& color);

    // 0..1 (the top of the bar is 1).
    float hue() const { return hue_; }
    float saturation() const { return saturation_; }
    float value() const { return value_; }
    // Each raises onValueChanged when the colour changes. A hue outside 0..1 wraps around; saturation and
    // value are clamped.
    void SetHue(float h);
    void SetSaturation(float s);
    void SetValue(float v);
    void SetHSV(float h, float s, float v);

    // The new colour, once per change, whether picked or set from code (not by SetColorWithoutNotify).
    Event<Color>& onValueChanged() { return onValueChanged_; }

    // The parts Create made (nullptr for a picker without them).
    RawImage* saturationValueImage() const { return square_.get(); }
    RawImage* hueImage() const { return bar_.get(); }
    Graphic* preview() const { return preview_.get(); }
    RectTransform* saturationValueHandle() const { return squareHandle_.get(); }
    RectTransform* hueHandle() const { return barHandle_.get(); }
    // The gradients: pixel (x, y) of the square is HSV(hue, x / 63, y / 63), pixel y of the bar HSV(y / 127,
    // 1, 1). Bottom row first, as Texture2D stores them.
    Texture2D* saturationValueTexture() const { return squareTexture_.get(); }
    Texture2D* hueTexture() const { return barTexture_.get(); }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDestroy() override;

private:
    enum class Area { None, Square, Bar };

    void Set(float h, float s, float v, float a, const Color* exact, bool sendCallback);
    void UpdateDrag(const PointerEventData& eventData);
    void UpdateVisuals();
    void DrawSquare();
    void DrawBar();

    float hue_ = 0.0f;
    float saturation_ = 0.0f;
    float value_ = 1.0f;
    Color color_ = Color::white;
    Area dragArea_ = Area::None;
    int dragPointer_ = 0;

    Ref<RawImage> square_;
    Ref<RawImage> bar_;
    Ref<Graphic> preview_;
    Ref<RectTransform> squareHandle_;
    Ref<RectTransform> barHandle_;
    std::unique_ptr<Texture2D> squareTexture_;
    std::unique_ptr<Texture2D> barTexture_;
    std::unique_ptr<Texture2D> ringTexture_;
    std::unique_ptr<Texture2D> markerTexture_;
    float squareTextureHue_ = -1.0f;  // the hue the square was last drawn for
    Event<Color> onValueChanged_;
};
