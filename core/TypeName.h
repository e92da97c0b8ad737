#pragma once
// Readable names of C++ types for log lines and object names: "Orvan.BackManager" and "BackManager".
#include <string>
#include <string_view>

namespace Orvan {

namespace detail {
std::string CleanTypeName(std::string_view prettyFunction);
}

}  // namespace Orvan

// Outside every namespace, so the compiler spells the type with all its namespaces.
template <class T>
std::string OrvanTypeNameOf() {
    return Orvan::detail::CleanTypeName(__PRETTY_FUNCTION__);
}

namespace Orvan {

template <class T>
std::string TypeFullName() {
    return OrvanTypeNameOf<T>();
}

// The name after the last namespace separator.
std::string ShortTypeName(const std::string& fullName);

}  // namespace Orvan
