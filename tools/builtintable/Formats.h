#pragma once
// The texts made from the registration: the builder's table of built-ins (a
// C++ source compiled into it) and the game maker's reference (Markdown).
#include <string>

#include "tools/builtintable/Registration.h"

namespace builtintable {

std::string BuilderSource(const Registration& registration);
std::string ReferenceMarkdown(const Registration& registration);

} // namespace builtintable
