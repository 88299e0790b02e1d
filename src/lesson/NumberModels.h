#pragma once

#include "lesson/NumberController.h"
#include "navigation/Numbers.h"

namespace ll {

// The lesson controller of "123 level": the numbers kind's close-up and sing-along
// (lesson/NumberController.h), its Back button marked by Numbers.
class NumberModels : public NumberController<NumberModels> {
public:
    static constexpr std::string_view kTypeName = "NumberModels";
    using BackButtonRole = Numbers;
};

}  // namespace ll
