#pragma once
// A list wrapped in an object so it can be saved as JSON: {"List":[...]}.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"

namespace Orvan {

template <class T>
class ListContainer {
public:
    std::vector<T> List;

    ListContainer() = default;
    // Malformed text throws JsonException, as the serializer does; callers catch it.
    explicit ListContainer(const std::string& json) { JsonUtility::FromJsonOverwrite(json, *this); }

    void Add(const T& item) { List.push_back(item); }
    bool Remove(const T& item) {
        auto it = std::find(List.begin(), List.end(), item);
        if (it == List.end()) return false;
        List.erase(it);
        return true;
    }
    bool Contains(const T& item) const { return std::find(List.begin(), List.end(), item) != List.end(); }
    T& operator[](int index) { return List.at(static_cast<size_t>(index)); }
    const T& operator[](int index) const { return List.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(List.size()); }
    std::string ToJson() const { return JsonUtility::ToJson(*this); }
    std::string ToString() const { return ToJson(); }

    BRIMOR_FIELDS(ListContainer, List)
};

}  // namespace Orvan
