#pragma once
// String-keyed table of values (custom properties, nested tables). Keeps insertion order so the
// wire bytes of one table are the same on every run.
#include <string>
#include <utility>
#include <vector>

#include "net/NetValue.h"

class NetHashtable {
public:
    using Entry = std::pair<std::string, NetValue>;

    NetHashtable() = default;
    NetHashtable(std::initializer_list<Entry> entries);

    // Replaces the value of an existing key in place, else appends.
    void Set(const std::string& key, NetValue value);
    bool Remove(const std::string& key);
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    const NetValue* Find(const std::string& key) const;
    // Null when absent.
    NetValue Get(const std::string& key) const;

    // Property-change semantics: a null value removes the key, anything else sets it.
    void Merge(const NetHashtable& changes);

    size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    void Clear() { entries.clear(); }
    std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries.end(); }

    // Equal when both hold the same keys with equal values, in any order.
    bool operator==(const NetHashtable& other) const;
    bool operator!=(const NetHashtable& other) const { return !(*this == other); }
    std::string ToString() const;

private:
    std::vector<Entry> entries;
};
