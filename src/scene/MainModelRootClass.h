#pragma once

#include "host/Component.h"

namespace ll {

// Marks the object that holds a lesson's models; nothing looks it up.
class MainModelRootClass : public ComponentOf<MainModelRootClass> {
public:
    static constexpr std::string_view kTypeName = "MainModelRootClass";
};

}  // namespace ll
