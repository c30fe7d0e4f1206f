// Everything game code needs to put physics into scenes: the module and its components.
#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/first_person_controller.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/screen_ray.h"
#include "engine/physics/vehicle_controller.h"
