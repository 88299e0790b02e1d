#pragma once

#include "host/Component.h"

namespace ll {

// Marks a model's picture object; nothing looks it up.
class ModelItem : public ComponentOf<ModelItem> {
public:
    static constexpr std::string_view kTypeName = "ModelItem";
};

}  // namespace ll
