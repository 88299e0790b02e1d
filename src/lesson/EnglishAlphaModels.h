#pragma once

#include "lesson/AlphabetController.h"
#include "navigation/ABClevel.h"

namespace ll {

// The lesson controller of "ABC Level": the alphabet kind's close-up and sing-along
// (lesson/AlphabetController.h), its Back button marked by ABClevel.
class EnglishAlphaModels : public AlphabetController<EnglishAlphaModels> {
public:
    static constexpr std::string_view kTypeName = "EnglishAlphaModels";
    using BackButtonRole = ABClevel;
};

}  // namespace ll
