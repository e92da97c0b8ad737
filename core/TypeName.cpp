#include "core/TypeName.h"

namespace Orvan {

std::string detail::CleanTypeName(std::string_view pf) {
    // g++: "std::string Orvan::TypeFullName() [with T = Orvan::BackManager; std::string = ...]"
    const auto start = pf.find("T = ");
    if (start == std::string_view::npos) return std::string(pf);
    auto rest = pf.substr(start + 4);
    const auto end = rest.find_first_of(";]");
    std::string name(rest.substr(0, end));
    // Namespaces are written with dots, as the game's logs always have.
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string ShortTypeName(const std::string& fullName) {
    const auto dot = fullName.rfind('.');
    return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

}  // namespace Orvan
