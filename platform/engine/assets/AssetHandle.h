#pragma once
// A reference to an asset that either shares ownership (assets made at run time, held by shared_ptr) or
// only watches it (assets owned by Resources or a bundle). Either way it reads null once the asset is
// destroyed, so a renderer never draws freed memory.
#include <memory>

#include "engine/object/Ref.h"

template <class T>
class AssetHandle {
public:
    AssetHandle() = default;
    AssetHandle(std::nullptr_t) {}
    AssetHandle(T* asset) : ref_(asset) {}
    AssetHandle(std::shared_ptr<T> asset) : owner_(std::move(asset)), ref_(owner_.get()) {}

    T* get() const { return ref_.get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The shared owner, when this handle holds one.
    const std::shared_ptr<T>& shared() const { return owner_; }

    friend bool operator==(const AssetHandle& a, const AssetHandle& b) { return a.get() == b.get(); }

private:
    std::shared_ptr<T> owner_;
    Ref<T> ref_;
};
