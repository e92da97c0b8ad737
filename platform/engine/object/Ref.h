/*
 * Pairs a raw pointer with the life record of its object and checks that record on each read, so a
 * handle may outlive what it points to.
 */
#pragma once
// A weak handle to an Object: reads as null once the object is destroyed.
#include <cstddef>
#include <memory>

#include "engine/object/Object.h"

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->Life() : nullptr) {}

    T* get() const { return (life_ && life_->object) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    // Needs a live object, since get() returns null for an empty or dead handle.
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    // Compares through get(), so handles to two different destroyed objects are equal.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};
