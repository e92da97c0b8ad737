/*
 * Finds UI objects by name path, drives them through simulated input and prints the active tree as
 * text. The path overloads of Press and TypeText resolve the object with Find, and the object
 * overloads derive a path for the log; both then share one worker. Each worker runs CanTouch
 * before it acts, and a refusal is logged and returned as false. Describe walks down from a root
 * and joins each object's name, widget labels and rectangle into one line.
 */
#include "engine/ui/UI.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "internal/UIRegistry.h"
#include "text/Utf8.h"

namespace {

// Empty segments are kept: "A/B" gives "A" and "B", while "A/" gives "A" and an empty part,
// because the loop still runs when `start` equals the length. An empty path gives one empty part.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// `index` is the number of segments already matched. Siblings may share a name, so every branch
// that fits is followed and each full match is added to `out`.
void Match(Transform* t, const std::vector<std::string>& parts, size_t index, std::vector<GameObject*>& out) {
    if (index == parts.size()) {
        out.push_back(t->gameObject());
        return;
    }
    for (Transform* c : t->children()) {
        GameObject* g = c->gameObject();
        // Objects waiting to be destroyed are passed over, so a replacement with the same name is
        // the one found.
        if (g && Object::IsAlive(g) && !g->IsDestroyPending() && g->name() == parts[index])
            Match(c, parts, index + 1, out);
    }
}

std::string Num(float v) {
    // Within 0.005 of a whole number the decimals would only be noise: 1.996 prints as "2", while
    // 2.5 prints as "2.50".
    if (std::fabs(v - std::round(v)) < 0.005f) return std::to_string(static_cast<long>(std::lround(v)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

// At most `maxChars` code points, line breaks shown as \n.
std::string Quote(const std::string& s, size_t maxChars = 60) {
    // Cutting happens on code points, not bytes, so a character of several bytes is not split at
    // the limit.
    std::u32string cps = DecodeUtf8(s);
    const bool cut = cps.size() > maxChars;
    if (cut) cps.resize(maxChars);
    std::string body;
    for (char32_t c : cps) {
        if (c == U'\n')
            body += "\\n";
        else if (c == U'"')
            body += "\\\"";
        else
            AppendUtf8(body, c);
    }
    return "\"" + body + (cut ? "...\"" : "\"");
}

// Each component adds at most one label, from the first branch whose cast succeeds. A class that
// derives from another one tested here must therefore come before it.
std::string Widgets(const GameObject* go) {
    std::string out;
    auto add = [&](const std::string& s) { out += " [" + s + "]"; };
    auto state = [](const Selectable* s) { return s->IsInteractable() ? std::string() : std::string(" disabled"); };
    for (auto& comp : go->components()) {
        Component* c = comp.get();
        if (!Object::IsAlive(c)) continue;
        // Disabled behaviours are left out; components that are not Behaviours have no such switch
        // and go on to the casts.
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->enabled()) continue;
        if (auto* cv = dynamic_cast<Canvas*>(c)) {
            add("Canvas order=" + std::to_string(cv->renderSortingOrder()));
        } else if (auto* g = dynamic_cast<CanvasGroup*>(c)) {
            std::string s = "CanvasGroup";
            // Only settings that differ from the usual group state are printed, which keeps the
            // line short.
            if (g->alpha() != 1.0f) s += " alpha=" + Num(g->alpha());
            if (!g->interactable()) s += " noninteractable";
            if (!g->blocksRaycasts()) s += " noraycast";
            add(s);
        } else if (auto* t = dynamic_cast<Toggle*>(c)) {
            add(std::string("Toggle ") + (t->isOn() ? "on" : "off") + state(t));
        } else if (auto* bt = dynamic_cast<Button*>(c)) {
            add("Button" + state(bt));
        } else if (auto* sl = dynamic_cast<Slider*>(c)) {
            add("Slider " + Num(sl->value()) + state(sl));
        } else if (auto* sb = dynamic_cast<Scrollbar*>(c)) {
            add("Scrollbar " + Num(sb->value()) + state(sb));
        } else if (auto* dd = dynamic_cast<Dropdown*>(c)) {
            const auto& opts = dd->options();
            const std::string shown =
                dd->value() < static_cast<int>(opts.size()) ? opts[static_cast<size_t>(dd->value())].text : "";
            add("Dropdown " + std::to_string(dd->value()) + " " + Quote(shown) + state(dd));
        } else if (auto* in = dynamic_cast<InputField*>(c)) {
            add("InputField " + Quote(in->displayedText()) + (in->isFocused() ? " focused" : "") + state(in));
        } else if (dynamic_cast<ScrollRect*>(c)) {
            add("ScrollRect");
        } else if (auto* tx = dynamic_cast<Text*>(c)) {
            add("Text " + Quote(tx->text()));
        } else if (dynamic_cast<Image*>(c)) {
            add("Image");
        } else if (dynamic_cast<RawImage*>(c)) {
            add("RawImage");
        }
    }
    return out;
}

void DescribeNode(const GameObject* go, int depth, std::string& out) {
    // An inactive object ends the walk here, and its children could not be active in the hierarchy
    // either.
    if (!go || !Object::IsAlive(go) || !go->activeInHierarchy()) return;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + go->name() + Widgets(go);
    // Objects with a plain Transform get no rectangle.
    if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) {
        const Rect r = rt->worldRect();
        out += " @(" + Num(r.x) + "," + Num(r.y) + " " + Num(r.width) + "x" + Num(r.height) + ")";
    }
    out += "\n";
    for (Transform* c : go->transform()->children())
        if (Object::IsAlive(c)) DescribeNode(c->gameObject(), depth + 1, out);
}

// Returns false so that a failed check can log and leave in one return statement.
bool Refuse(const char* what, const std::string& path, const std::string& reason, const Object* context) {
    Debug::LogWarning(std::string("[UI] ") + what + " refused: " + path + " " + reason, context);
    return false;
}

// The checks a finger would face; false (with the log line) when the object cannot take a tap.
bool CanTouch(const char* what, GameObject* go, const std::string& path) {
    // No context object is passed, because there may be none alive to attach the message to.
    if (!go || !Object::IsAlive(go)) return Refuse(what, path, "not found", nullptr);
    if (!go->activeInHierarchy()) return Refuse(what, path, "is not active in the hierarchy", go);
    // The object's own Selectable is checked before the groups above it, so the log names the
    // nearest cause. An object without a Selectable passes this check.
    if (Selectable* s = go->GetComponent<Selectable>(); s && (!s->enabled() || !s->interactable()))
        return Refuse(what, path, "is not interactable", go);
    if (CanvasGroup* g = CanvasGroup::FindNonInteractable(go))
        return Refuse(what, path, "is blocked by the non-interactable CanvasGroup on " + UI::PathOf(g->gameObject()),
                      go);
    return true;
}

}  // namespace

GameObject* UI::Find(const std::string& path) {
    const auto parts = Split(path);
    // An empty path or one with a leading slash has no root name to look for.
    if (parts.empty() || parts.front().empty()) return nullptr;
    std::vector<GameObject*> matches;
    engine_detail::ForEachGameObject(true, [&](GameObject* g) {
        // Only parentless objects can match the first segment, so Match starts at segment 1.
        if (!g->transform()->parent() && !g->IsDestroyPending() && g->name() == parts.front())
            Match(g->transform(), parts, 1, matches);
        return false;
    });
    // Duplicate paths are settled by taking the first active match, then the first match of any
    // kind.
    for (GameObject* g : matches)
        if (g->activeInHierarchy()) return g;
    return matches.empty() ? nullptr : matches.front();
}

std::string UI::PathOf(const GameObject* go) {
    if (!go) return "(null)";
    std::string path = go->name();
    // Walks up to the root and puts each parent's name in front: "PlayBtn", then
    // "MainMenu/PlayBtn", then "Canvas/MainMenu/PlayBtn".
    for (Transform* p = go->transform()->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
    return path;
}

namespace {

bool PressObject(GameObject* go, const std::string& path) {
    if (!CanTouch("Press", go, path)) return false;
    // The Selectable must sit on the object itself, but a click or down handler may sit on an
    // ancestor, since GetEventHandler searches upwards.
    if (!go->GetComponent<Selectable>() && !ui_detail::GetEventHandler<IPointerClickHandler>(go) &&
        !ui_detail::GetEventHandler<IPointerDownHandler>(go))
        return Refuse("Press", path, "has nothing to press", go);
    EventSystem::SimulateTap(go);
    return true;
}

bool TypeIntoObject(GameObject* go, const std::string& path, const std::string& text) {
    if (!CanTouch("TypeText", go, path)) return false;
    auto* field = go->GetComponent<InputField>();
    if (!field) return Refuse("TypeText", path, "has no InputField", go);
    if (field->readOnly()) return Refuse("TypeText", path, "is read-only", go);
    // Selection comes before activation, and the caret moves to the end before typing, so the text
    // is appended to what the field holds. Without a current EventSystem only the selection is
    // skipped.
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(go);
    field->ActivateInputField();
    field->MoveTextEnd(false);
    field->ProcessTyping(text);
    return true;
}

// Gives a printable path even for a null or dead object, so the refusal can be logged without
// reading its name.
std::string NameOf(const GameObject* go) { return go && Object::IsAlive(go) ? UI::PathOf(go) : std::string("(null)"); }

}  // namespace

bool UI::Press(const std::string& path) { return PressObject(Find(path), path); }
bool UI::Press(GameObject* go) { return PressObject(go, NameOf(go)); }
bool UI::TypeText(const std::string& path, const std::string& text) { return TypeIntoObject(Find(path), path, text); }
bool UI::TypeText(GameObject* go, const std::string& text) { return TypeIntoObject(go, NameOf(go), text); }

std::string UI::Describe(const GameObject* root) {
    std::string out;
    if (root) {
        DescribeNode(root, 0, out);
        return out;
    }
    // Nested canvases are skipped because the walk from their root canvas already reaches them.
    for (Canvas* c : Canvas::SortedCanvases())
        if (c->isRootCanvas()) DescribeNode(c->gameObject(), 0, out);
    return out;
}

std::string UI::Describe(const std::string& path) { return Describe(Find(path)); }
