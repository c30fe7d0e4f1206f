// Saving and loading of the progress record SaveData::Instance as one JSON file in the
// persistent data folder, with a SHA-256 integrity hash over its economy fields.
#pragma once

#include <string>

#include "game/state/save_data.h"

class SaveLoad {
 public:
  SaveLoad() = delete;

  // The persistent data folder joined with "SavedGame.json".
  static std::string GetSavePath();
  // The hash copy of SaveData::Instance (economy fields only, the rest at defaults).
  static SaveData SaveObjectCreator();
  // Indented JSON text of SaveObjectCreator().
  static std::string SaveObjectJSON();
  // SHA-256 of the UTF-8 bytes of `saveContent` as 64 lower-case hexadecimal digits.
  static std::string HashGenerator(const std::string& saveContent);
  // Stamps the record's hash and durably replaces the save file with it. A failed write is
  // logged as an error naming the path and the reason; the previous file stays as it was.
  static void SaveProgress();
  // Reads the save file into SaveData::Instance; writes the current record when there is no
  // file. A file that was edited (hash mismatch) or cannot be understood resets progress to
  // the defaults; a file that cannot be understood is first kept beside as
  // "SavedGame.json.corrupt".
  static void LoadProgress();
  // Deletes the save file when it exists.
  static void DeleteProgress();
};
