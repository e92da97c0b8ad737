/*
 * Keeps the entries in a plain vector and finds keys by linear scan, so the cost of a lookup grows
 * with the table. The initializer list and Merge add entries through Set, which is what keeps each
 * key unique.
 */
#include "net/NetHashtable.h"

NetHashtable::NetHashtable(std::initializer_list<Entry> init) {
    for (const auto& e : init) Set(e.first, e.second);
}

void NetHashtable::Set(const std::string& key, NetValue value) {
    for (auto& e : entries) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(key, std::move(value));
}

bool NetHashtable::Remove(const std::string& key) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->first == key) {
            entries.erase(it);
            return true;
        }
    }
    return false;
}

const NetValue* NetHashtable::Find(const std::string& key) const {
    for (const auto& e : entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

// A stored null and a missing key look the same here; Contains tells them apart.
NetValue NetHashtable::Get(const std::string& key) const {
    const NetValue* v = Find(key);
    return v ? *v : NetValue();
}

void NetHashtable::Merge(const NetHashtable& changes) {
    for (const auto& e : changes) {
        if (e.second.IsNull())
            Remove(e.first);
        else
            Set(e.first, e.second);
    }
}

// Keys are unique on both sides, so equal sizes plus each key found in the other table prove the
// same key set; no reverse pass is needed.
bool NetHashtable::operator==(const NetHashtable& other) const {
    if (entries.size() != other.entries.size()) return false;
    for (const auto& e : entries) {
        const NetValue* v = other.Find(e.first);
        if (!v || *v != e.second) return false;
    }
    return true;
}

std::string NetHashtable::ToString() const {
    std::string s = "{";
    bool first = true;
    for (const auto& e : entries) {
        if (!first) s += ", ";
        first = false;
        s += e.first + "=" + e.second.ToString();
    }
    return s + "}";
}
