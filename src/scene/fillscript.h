#pragma once

#include "host/Component.h"

namespace ll {

// Marks the loading overlay's animated picture.
class fillscript : public ComponentOf<fillscript> {
public:
    static constexpr std::string_view kTypeName = "fillscript";
};

}  // namespace ll
