#include "app/Installer-f/flows/step_bodies.h"

namespace {
step_bodies* s_bodies = nullptr;
}

void set_step_bodies(step_bodies* bodies) { s_bodies = bodies; }

step_bodies* installed_step_bodies() { return s_bodies; }
