/*
 * Forwards a component's requests to its object's world, which requires addComponent to have set
 * object_.
 */
#include "host/Component.h"

#include "host/Object.h"
#include "host/World.h"

namespace ll {

Component::~Component() = default;

World& Component::world() const { return object_->world(); }

void Component::StartRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }

}  // namespace ll
