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
  // Sets up the digest HashGenerator uses, which the first time in a process costs milliseconds
  // (the crypto library reads its configuration and loads its providers). The program calls it
  // on a helper thread while the first scene loads, so the first start's save does not wait.
  // Safe on any thread at any time; HashGenerator does the same itself when it comes first.
  static void PrepareHashing();
  // Stamps the record's hash and durably replaces the save file with it. A failed write is
  // logged as an error naming the path and the reason; the previous file stays as it was.
  // Writes only the file this run has loaded with LoadProgress(): before that, or when the load
  // found the file unreadable, it logs one warning and leaves the file alone. True when the
  // file now holds the record.
  static bool SaveProgress();
  // Reads the save file into SaveData::Instance; writes the current record when there is no
  // file: at once without an engine, else at the end of the engine's current frame or at the
  // first SaveProgress() before it, so a first start that changes the record in its first frame
  // writes the file once (WritePendingSave() writes it sooner, as the program does on its way
  // out). Removes temporary files of interrupted saves first (they never replace the save).
  // A file that was edited (hash mismatch) resets progress to the defaults. A file that cannot
  // be understood is renamed aside as "SavedGame.json.corrupt" (".corrupt.1", ... when earlier
  // copies exist) before a new game starts. A file that cannot be read (an I/O error, a folder
  // in its place), or a damaged one that cannot be moved aside, is left alone: the record stays
  // as it was and SaveProgress() writes nothing for the rest of the run (see SavingBlocked()).
  static void LoadProgress();
  // Writes a first start's defaults that LoadProgress() left for the end of the frame; does
  // nothing when none wait.
  static void WritePendingSave();
  // True while a first start's write waits (the end of the frame, or the next save, writes it).
  static bool FirstStartPending();
  // True when this run found the save file but could not read it: progress lives in memory
  // only and the player should be told. Screens poll this to show their notice.
  static bool SavingBlocked();
  // Deletes the save file when it exists.
  static void DeleteProgress();
};
