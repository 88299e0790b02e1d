#pragma once

#include "host/Component.h"

namespace ll {

// Marks the loading overlay's picture.
class Loadingscript : public ComponentOf<Loadingscript> {
public:
    static constexpr std::string_view kTypeName = "Loadingscript";
};

}  // namespace ll
