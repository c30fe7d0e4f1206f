// Save file operations on SaveData::Instance: durable writes, integrity hash, load with reset.
#include "game/state/save_load.h"

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"

namespace fs = engine::platform;

namespace {

constexpr const char* kSaveFileName = "SavedGame.json";
constexpr const char* kCorruptSuffix = ".corrupt";

// What this run knows about the save file: which one it has loaded (only that one may be
// written) and which one it must leave alone because it could not be read.
struct SaveFileStatus {
  std::string loaded_path;
  std::string blocked_path;
  std::string blocked_reason;
  // A first start's defaults not yet on disk: written at the end of the frame of the load (the
  // engine's hook below), or by the first save before that, which carries them with its change.
  bool first_start_due = false;
  // Counts loads, so the hook of an earlier load writes nothing.
  unsigned load_count = 0;
};

SaveFileStatus& Status() {
  static SaveFileStatus status;
  return status;
}

// The record the operations work on; a missing one is created so no call can crash.
SaveData& CurrentRecord() {
  if (!SaveData::Instance) SaveData::Instance = std::make_unique<SaveData>();
  return *SaveData::Instance;
}

// The file stays as it is for the rest of the run; the game goes on from memory.
void LeaveAlone(const std::string& path, const std::string& reason) {
  SaveFileStatus& status = Status();
  status.loaded_path.clear();
  status.blocked_path = path;
  status.blocked_reason = reason;
  engine::LogError("Could not read the save file " + path + ": " + reason +
                   "; this run goes on without saving, so the file is left as it was");
}

// Writes the first start's defaults at the end of the engine's current frame, once; the hook
// removes itself.
void WriteFirstStartAtFrameEnd(engine::Engine& engine, unsigned load) {
  auto id = std::make_shared<int>(0);
  *id = engine.AddPhaseHook(engine::Phase::Cleanup, [&engine, id, load] {
    if (Status().load_count == load) SaveLoad::WritePendingSave();
    engine.RemovePhaseHook(*id);
  });
}

// Progress is set back to a new game: defaults in memory and on disk.
void ResetProgress() {
  SaveData::Instance = std::make_unique<SaveData>();
  SaveLoad::DeleteProgress();
  SaveLoad::SaveProgress();
  engine::LogWarning("Save file modification detected, Resetting your progress !");
}

// The digest is fetched by name once per process: fetching costs as much as hashing the record.
const EVP_MD* Sha256() {
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return sha256;
}

}  // namespace

std::string SaveLoad::GetSavePath() { return fs::JoinPath(fs::PersistentDataPath(), kSaveFileName); }

SaveData SaveLoad::SaveObjectCreator() { return CurrentRecord().HashCopy(); }

std::string SaveLoad::SaveObjectJSON() { return SaveObjectCreator().ToJson(); }

std::string SaveLoad::HashGenerator(const std::string& saveContent) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A context is made once per thread.
  const EVP_MD* const sha256 = Sha256();
  thread_local const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(),
                                                                            &EVP_MD_CTX_free);
  if (!sha256 || !ctx || EVP_DigestInit_ex2(ctx.get(), sha256, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), saveContent.data(), saveContent.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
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

void SaveLoad::PrepareHashing() { Sha256(); }

bool SaveLoad::SaveProgress() {
  const std::string path = GetSavePath();
  const SaveFileStatus& status = Status();
  if (status.blocked_path == path) {
    engine::LogWarning("Progress is not saved: the save file " + path + " is left as it was (" +
                       status.blocked_reason + ")");
    return false;
  }
  if (!SaveData::Instance || status.loaded_path != path) {
    engine::LogWarning("Progress is not saved to " + path +
                       ": the save file has not been loaded in this run");
    return false;
  }
  Status().first_start_due = false;
  const std::string text = SaveData::Instance->StampHash(&HashGenerator);
  fs::FileError error;
  if (!fs::WriteFileAtomic(path, text, &error)) {
    engine::LogError("Could not save progress to " + path + ": " + error.reason);
    return false;
  }
  return true;
}

void SaveLoad::LoadProgress() {
  SaveData& record = CurrentRecord();
  const std::string path = GetSavePath();
  SaveFileStatus& status = Status();
  status = SaveFileStatus{.load_count = status.load_count + 1};

  // Leftovers of saves that were cut off; the save file itself is always the last complete one.
  const std::vector<std::string> stray = fs::RemoveStrayTemporaryFiles(path);
  if (!stray.empty()) {
    engine::Log("Removed " + std::to_string(stray.size()) +
                " temporary file(s) of an interrupted save beside " + path);
  }

  fs::FileError error;
  const fs::PathState state = fs::GetPathState(path, &error);
  if (state == fs::PathState::Missing) {
    engine::Log("New Game Creation Successful --> " + path);
    status.loaded_path = path;
    // In a frame the defaults wait for its end, so a first start that changes the record at once
    // (the welcome's coins) writes the file once; with no engine they are written now.
    if (engine::Engine* current = engine::Engine::Current()) {
      status.first_start_due = true;
      WriteFirstStartAtFrameEnd(*current, status.load_count);
    } else {
      SaveProgress();
    }
    engine::Log("Game Load Successful --> " + path);
    return;
  }
  if (state == fs::PathState::NotAFile) {
    LeaveAlone(path, "it is not a regular file");
    return;
  }
  std::optional<std::string> text;
  if (state == fs::PathState::RegularFile) text = fs::ReadTextFile(path, &error);
  if (!text) {
    // An I/O failure says nothing about the content: the file is kept for a later start.
    LeaveAlone(path, error.reason);
    return;
  }

  std::string problem;
  if (!record.OverwriteFromJson(*text, &problem)) {
    // The damaged file is renamed aside before anything replaces it, so nothing is lost.
    const std::optional<std::string> kept = fs::MoveAside(path, kCorruptSuffix, &error);
    if (!kept) {
      LeaveAlone(path,
                 "it cannot be used (" + problem + ") and could not be moved aside (" + error.reason + ")");
      return;
    }
    engine::LogWarning("Save file " + path + " cannot be used (" + problem + "); it is kept as " + *kept +
                       " and a new game starts");
    SaveData::Instance = std::make_unique<SaveData>();
    status.loaded_path = path;
    SaveProgress();
  } else {
    status.loaded_path = path;
    if (HashGenerator(record.HashCopy().ToJson()) != record.hashOfSaveData) ResetProgress();
  }
  engine::Log("Game Load Successful --> " + path);
}

void SaveLoad::WritePendingSave() {
  SaveFileStatus& status = Status();
  if (!status.first_start_due) return;
  SaveProgress();
}

bool SaveLoad::FirstStartPending() { return Status().first_start_due; }

bool SaveLoad::SavingBlocked() {
  return !Status().blocked_path.empty() && Status().blocked_path == GetSavePath();
}

void SaveLoad::DeleteProgress() {
  const std::string path = GetSavePath();
  if (!fs::FileExists(path)) return;
  fs::FileError error;
  if (!fs::DeleteFile(path, &error)) {
    engine::LogError("Could not delete the save file " + path + ": " + error.reason);
  }
}
