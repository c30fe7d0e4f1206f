// Scene and template files -> live objects.
//
// A scene file: {"objects": [object, ...]}. An object:
//   {"name": "Door", "tag": "Door", "layer": 3, "active": true,
//    "transform": {"position": [x,y,z], "rotation": [pitch,yaw,roll], "scale": [x,y,z]},
//    "components": [{"type": "TextLabel", "enabled": true, "text": "..."}],
//    "children": [object, ...]}
// or a template placement (content/templates/<name>.json holds one object):
//   {"template": "House", "name": "House3", "transform": {...}, "active": true,
//    "overrides": {"Door/Lock": {"active": false, "components": {"GateScript": {"open": true}}}},
//    "children": [object, ...]}
// Object references are paths: "/A/B" from the scene's roots; "B/C" (or ".") from the
// root of the file or template instance being built. A malformed file names the file,
// the object path and the field, and builds nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/scene_file/field_reader.h"

namespace engine::scene_file {

// Parses and builds `text` (labelled `file` in messages) into `scene`, which is not live yet.
bool BuildScene(const std::string& text, const std::string& file, Scene& scene, std::string* error);
bool LoadSceneFile(const std::string& path, Scene& scene, std::string* error);
// The members of the object list of a text of exactly the shape {"objects": [m, ...]} (white
// space anywhere between), as slices of the text, which BuildScene then parses on several
// threads; nothing for any other shape or for nesting past the JSON depth limit (the text is
// then parsed whole).
std::optional<std::vector<std::string_view>> SplitObjectList(std::string_view text);

// Template trees, detached, with references resolved (absolute ones against the current
// engine's scenes).
std::unique_ptr<SceneObject> BuildTemplate(const std::string& name, std::string* error);
// Folder of content/templates; set by InstallLoaders.
void SetTemplateFolder(const std::string& folder);
void ClearTemplateCache();

// Points the engine's scene loader at <content>/scenes/<name>.json and its template
// loader at <content>/templates/<name>.json.
void InstallLoaders(Engine& engine, const std::string& content_dir);

}  // namespace engine::scene_file
