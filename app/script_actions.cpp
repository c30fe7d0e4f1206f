/*
 * Adds the actions that need the input, physics or UI modules, so that the script runner itself
 * does not depend on them. Each handler runs inside Tick, and returning false with a message ends
 * the script at that line. The handlers keep references to the runner and the engine, so both must
 * outlive their use.
 */
#include "app/script_actions.h"

#include "engine/input/input_module.h"
#include "engine/physics/first_person_controller.h"
#include "engine/ui/graphic.h"

namespace app {

void AddCommonScriptActions(ScriptRunner& runner, engine::Engine& engine) {
  runner.SetHandler("key", [](const ScriptLine& line, std::string* error) {
    if (line.args.size() != 2 || (line.args[1] != "down" && line.args[1] != "up")) {
      *error = "key takes a key name and down or up";
      return false;
    }
    // Press and release are separate lines, so a script holds a key by putting a waiting action
    // between them.
    if (!engine::input::GetInput().InjectKey(line.args[0], line.args[1] == "down")) {
      *error = "no key named " + line.args[0];
      return false;
    }
    return true;
  });
  runner.SetHandler("aim", [&runner, &engine](const ScriptLine& line, std::string* error) {
    if (line.args.size() != 1) {
      *error = "aim takes a target";
      return false;
    }
    engine::SceneObject* target = runner.FindTarget(line.args[0]);
    if (!target) {
      *error = "no object " + line.args[0];
      return false;
    }
    auto* player = engine.FindComponent<engine::physics::FirstPersonController>();
    if (!player) {
      *error = "aim needs an active walking player";
      return false;
    }
    player->LookAtObject(target);
    return true;
  });
  runner.SetHandler("expect-text", [&runner](const ScriptLine& line, std::string* error) {
    // LoadText has already made sure that a target is given.
    engine::SceneObject* target = runner.FindTarget(line.args[0]);
    if (!target) {
      *error = "no object " + line.args[0];
      return false;
    }
    auto* label = target->GetComponent<engine::ui::TextLabel>();
    if (!label) {
      *error = line.args[0] + " has no text label";
      return false;
    }
    // The text is everything after the target, as written.
    std::string want = line.rest.substr(line.args[0].size());
    // For "/Title Game over" this leaves "Game over". With nothing after the target the search
    // finds no character and everything is erased, so the label is expected to be empty.
    want.erase(0, want.find_first_not_of(' '));
    if (label->text != want) {
      *error = line.args[0] + " shows \"" + label->text + "\", expected \"" + want + "\"";
      return false;
    }
    return true;
  });
}

}  // namespace app
