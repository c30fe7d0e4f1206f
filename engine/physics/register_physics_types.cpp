// Scene-file registration of the physics components: their fields and the operations that
// scene data, buttons and scripts may call.
#include "engine/physics/physics_components.h"
#include "engine/scene_file/field_reader.h"

namespace engine::physics {

// Makes four component types known to the scene-file system and binds selected methods of each to
// string names. RegisterComponent gives back an object on which the Op calls are chained, one name
// and one member pointer per call.
void RegisterPhysicsTypes() {
  using scene_file::RegisterComponent;
  RegisterComponent<Collider>().Op("Refresh", &Collider::Refresh);
  RegisterComponent<RigidBody>()
      .Op("SetDrag", &RigidBody::SetDrag)
      .Op("SetUseGravity", &RigidBody::SetUseGravity)
      .Op("SetKinematic", &RigidBody::SetKinematic)
      .Op("SetMass", &RigidBody::SetMass);
  RegisterComponent<VehicleController>()
      .Op("StartEngine", &VehicleController::StartEngine)
      .Op("StopEngine", &VehicleController::StopEngine)
      .Op("SetControllerEnabled", &VehicleController::SetControllerEnabled)
      .Op("SetAcceptInput", &VehicleController::SetAcceptInput)
      .Op("SetDrag", &VehicleController::SetDrag)
      .Op("SetSteeringMode", &VehicleController::SetSteeringMode);
  // The string is what scene data stores, and it need not equal the method name: "LookAt" reaches
  // LookAtObject. Renaming a method is harmless here, while changing a string breaks data that
  // uses it.
  RegisterComponent<FirstPersonController>()
      .Op("SetFootSoundMute", &FirstPersonController::SetFootSoundMute)
      .Op("SetWalkSpeed", &FirstPersonController::SetWalkSpeed)
      .Op("LookAt", &FirstPersonController::LookAtObject);
}

}  // namespace engine::physics
