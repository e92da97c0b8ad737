#pragma once
// Readable names of C++ types for log lines and object names: "Orvan.BackManager" and "BackManager".
#include <string>
#include <string_view>

namespace Orvan {

namespace detail {
std::string CleanTypeName(std::string_view prettyFunction);
}

template <class T>
std::string TypeFullName() {
    return detail::CleanTypeName(__PRETTY_FUNCTION__);
}

// The name after the last namespace separator.
std::string ShortTypeName(const std::string& fullName);

}  // namespace Orvan
