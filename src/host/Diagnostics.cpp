#include "host/Diagnostics.h"

#include "host/Object.h"

namespace ll {

void Diagnostics::add(std::string_view place, std::string_view message) {
    std::string line = file_.empty() ? std::string("<scene>") : file_;
    line += ": ";
    line += place.empty() ? std::string_view("(scene)") : place;
    line += ": ";
    line += message;
    lines_.push_back(std::move(line));
}

void Diagnostics::error(std::string_view place, std::string_view message) {
    add(place, message);
    ++errors_;
}

void Diagnostics::error(const Object& where, std::string_view message) { error(where.path(), message); }

void Diagnostics::warning(std::string_view place, std::string_view message) { add(place, message); }

void Diagnostics::warning(const Object& where, std::string_view message) { warning(where.path(), message); }

}  // namespace ll
