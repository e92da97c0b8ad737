#pragma once
#include <functional>

namespace Orvan {
// A callback with no arguments and no result; an empty one means "nothing to do".
using VoidCallback = std::function<void()>;
}  // namespace Orvan
