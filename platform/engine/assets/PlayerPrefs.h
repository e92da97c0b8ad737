#pragma once
// Key-value preferences: int, float and string values that survive restarts.
//
// Every value lives in memory; when a file store is open each Set/Delete is also written through at once
// (SQLite, WAL, synchronous=NORMAL), so a crash of the process loses nothing that was set. Save() exists
// for callers that expect it and does nothing.
//
// A value keeps the type it was set with: GetInt on a key holding a float or a string returns the
// default, and so on for the other getters.
//
// When the file cannot be opened or written (folder not creatable, read-only, not a database, unusable
// table), one error line is logged and the store carries on in memory for the rest of the run with every
// value set so far; the user's file is never deleted or overwritten. Before Open, and after Close, the
// store is an empty in-memory one.
//
// Main thread only.
#include <string>

struct EngineConfig;

class PlayerPrefs {
public:
    // Called by Engine::Init: opens the store the config names (in memory without a data folder) and
    // closes it when the engine shuts down.
    static void Install(const EngineConfig& config);
    // Opens (or creates) dataDir + "/prefs.sqlite3", creating the folder if needed, and loads its values
    // in place of whatever the store held. Returns false (and runs in memory) when that fails.
    static bool Open(const std::string& dataDir);
    // A fresh empty store that is never written anywhere (tests, headless runs).
    static void OpenInMemory();
    // Closes the file and empties the store.
    static void Close();
    // True while values are being written to a file.
    static bool IsPersistent();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Every change is already written; kept so callers can say where a save belongs.
    static void Save() {}
};
