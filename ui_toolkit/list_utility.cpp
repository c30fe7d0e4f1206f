/*
 * Registers ListUtility so that scene files can hold it.
 */
#include "ui_toolkit/list_utility.h"

#include "engine/scene_file/field_reader.h"

void RegisterSingletonTypes() { engine::scene_file::RegisterComponent<ListUtility>(); }
