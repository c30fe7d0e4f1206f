// Save file operations on SaveData::Instance: durable writes, integrity hash, load with reset.
#include "game/state/save_load.h"

#include <openssl/evp.h>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"

namespace fs = engine::platform;

namespace {

constexpr const char* kSaveFileName = "SavedGame.json";
constexpr const char* kCorruptSuffix = ".corrupt";

// The record the operations work on; a missing one is created so no call can crash.
SaveData& CurrentRecord() {
  if (!SaveData::Instance) SaveData::Instance = std::make_unique<SaveData>();
  return *SaveData::Instance;
}

// Progress is set back to a new game: defaults in memory and on disk.
void ResetProgress() {
  SaveData::Instance = std::make_unique<SaveData>();
  SaveLoad::DeleteProgress();
  SaveLoad::SaveProgress();
  engine::LogWarning("Save file modification detected, Resetting your progress !");
}

}  // namespace

std::string SaveLoad::GetSavePath() { return fs::JoinPath(fs::PersistentDataPath(), kSaveFileName); }

SaveData SaveLoad::SaveObjectCreator() { return CurrentRecord().HashCopy(); }

std::string SaveLoad::SaveObjectJSON() { return SaveObjectCreator().ToJson(); }

std::string SaveLoad::HashGenerator(const std::string& saveContent) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(saveContent.data(), saveContent.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    engine::LogError("SHA-256 digest could not be computed");
    return std::string();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0f]);
  }
  return text;
}

void SaveLoad::SaveProgress() {
  const std::string text = CurrentRecord().StampHash(&HashGenerator);
  const std::string path = GetSavePath();
  fs::FileError error;
  if (!fs::WriteFileAtomic(path, text, &error)) {
    engine::LogError("Could not save progress to " + path + ": " + error.reason);
  }
}

void SaveLoad::LoadProgress() {
  SaveData& record = CurrentRecord();
  const std::string path = GetSavePath();
  if (!fs::FileExists(path)) {
    engine::Log("New Game Creation Successful --> " + path);
    SaveProgress();
    engine::Log("Game Load Successful --> " + path);
    return;
  }

  fs::FileError error;
  const std::optional<std::string> text = fs::ReadTextFile(path, &error);
  if (!text) {
    // An I/O failure says nothing about the content: the file is left for a later start.
    engine::LogError("Could not read the save file " + path + ": " + error.reason);
    return;
  }

  std::string problem;
  if (!record.OverwriteFromJson(*text, &problem)) {
    const std::string kept = path + kCorruptSuffix;
    engine::LogWarning("Save file " + path + " cannot be used (" + problem + "); it is kept as " + kept);
    if (!fs::CopyFile(path, kept, &error)) {
      engine::LogError("Could not keep the damaged save file as " + kept + ": " + error.reason);
    }
    ResetProgress();
  } else if (HashGenerator(record.HashCopy().ToJson()) != record.hashOfSaveData) {
    ResetProgress();
  }
  engine::Log("Game Load Successful --> " + path);
}

void SaveLoad::DeleteProgress() {
  const std::string path = GetSavePath();
  if (!fs::FileExists(path)) return;
  fs::FileError error;
  if (!fs::DeleteFile(path, &error)) {
    engine::LogError("Could not delete the save file " + path + ": " + error.reason);
  }
}
