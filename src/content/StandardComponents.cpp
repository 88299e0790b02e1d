#include "content/ComponentRegistry.h"

namespace ll {

ComponentRegistry makeStandardRegistry() {
    ComponentRegistry registry;
    registerHostComponents(registry);
    return registry;
}

}  // namespace ll
