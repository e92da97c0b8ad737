#pragma once
// Base of the interactive widgets: an interactable switch (combined with the canvas groups above it),
// pointer and selection state, and a visual transition on the target graphic (colour tint by default,
// or sprite swap). Keyboard or gamepad navigation between selectables is not done; `navigation` is kept
// for scene data only.
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventHandlers.h"

class Graphic;
class Image;
class Sprite;

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    Sprite* highlightedSprite = nullptr;
    Sprite* pressedSprite = nullptr;
    Sprite* selectedSprite = nullptr;
    Sprite* disabledSprite = nullptr;
};

struct Navigation {
    enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
    Mode mode = Mode::Automatic;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    Selectable() = default;
    ~Selectable() override = default;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;

    Transition transition() const { return transition_; }
    void SetTransition(Transition t);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& c);
    const SpriteState& spriteState() const { return spriteState_; }
    void SetSpriteState(const SpriteState& s);
    const Navigation& navigation() const { return navigation_; }
    void SetNavigation(const Navigation& n) { navigation_ = n; }
    // The graphic the transition acts on (the Graphic on the same object when none is set at Awake).
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* g);
    // targetGraphic as an Image (nullptr when it is another kind).
    Image* image() const;
    void SetImage(Image* image);

    SelectionState currentSelectionState() const;
    bool IsPressed() const;
    bool IsHighlighted() const;
    bool hasSelection() const { return hasSelection_; }

    // Makes this the EventSystem's selected object.
    virtual void Select();
    // A canvas group above changed: re-evaluate the transition.
    void OnCanvasGroupChanged();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant = false);
    // Only left-button (or touch) presses of an active, interactable selectable count.
    bool MayPress(const PointerEventData& eventData) const;

private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    SpriteState spriteState_;
    Navigation navigation_;
    Ref<Graphic> targetGraphic_;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
};
