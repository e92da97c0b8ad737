/*
 * Forwards a component's name, tag and transform to its game object, with an empty string, null or
 * false when it has none.
 */
#include "engine/object/Component.h"

#include "engine/object/GameObject.h"

namespace {
// The getters return references, so the empty result needs an object that outlives the call.
const std::string kEmpty;
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : kEmpty; }
void Component::SetName(const std::string& name) {
    if (gameObject_) gameObject_->SetName(name);
}
const std::string& Component::tag() const { return gameObject_ ? gameObject_->tag() : kEmpty; }
bool Component::CompareTag(const std::string& tag) const { return gameObject_ && gameObject_->CompareTag(tag); }
