#pragma once

#include "host/Component.h"

namespace ll {

// Marks an example model below a lesson item.
class ExampleModelClass : public ComponentOf<ExampleModelClass> {
public:
    static constexpr std::string_view kTypeName = "ExampleModelClass";
};

}  // namespace ll
