#pragma once
// A list of listeners called in the order they were added. Listeners may be tied to an owner Object:
// once the owner is destroyed the listener is dropped, so a destroyed component is never called back.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object/Object.h"

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn, const Object* owner = nullptr) {
        Entry e{nextId_++, std::move(fn), owner ? owner->Life() : nullptr, owner != nullptr};
        entries_.push_back(std::move(e));
        return entries_.back().id;
    }
    void RemoveListener(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.fn = nullptr;
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) e.fn = nullptr;
    }
    int Count() const {
        int n = 0;
        for (auto& e : entries_)
            if (Live(e)) ++n;
        return n;
    }
    // Listeners added while invoking are called from the next Invoke on.
    void Invoke(Args... args) {
        const size_t n = entries_.size();
        ++depth_;
        for (size_t i = 0; i < n && i < entries_.size(); ++i) {
            if (!Live(entries_[i])) continue;
            Listener fn = entries_[i].fn;  // copy: the listener may remove itself
            fn(args...);
        }
        if (--depth_ == 0) Compact();
    }

private:
    struct Entry {
        int id;
        Listener fn;
        std::shared_ptr<ObjectLife> owner;
        bool owned;
    };
    static bool Live(const Entry& e) { return e.fn && (!e.owned || (e.owner && e.owner->object)); }
    void Compact() {
        size_t w = 0;
        for (size_t r = 0; r < entries_.size(); ++r)
            if (Live(entries_[r])) entries_[w++] = std::move(entries_[r]);
        entries_.resize(w);
    }
    std::vector<Entry> entries_;
    int nextId_ = 1;
    int depth_ = 0;
};

using VoidEvent = Event<>;
