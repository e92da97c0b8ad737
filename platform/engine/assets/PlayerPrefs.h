#pragma once
// Key-value preferences: int, float and string values that survive restarts.
//
// Every value lives in memory; when a file store is open each Set/Delete is also written through at once
// (SQLite, WAL, synchronous=NORMAL), so a crash of the process loses nothing that was set. Save() exists
// for callers that expect it and does nothing.
//
// A value keeps the type it was set with: GetInt on a key holding a float or a string returns the
// default, and so on for the other getters. Values another program put in the file keep their own type
// too: a wider integer or a double stays exact, and a blob stays a blob (GetType tells it apart, only
// GetRawText reads it).
//
// A write the file refuses (disk full, folder read-only, table gone) is not lost: the value stays in
// memory and the change is pending. Pending changes are written again, in one transaction, at the next
// change and at Close; the first one the file accepts brings the store back to the file. One error
// line is logged when writing starts to fail and one line when it works again.
//
// Opening: a file that is not a usable SQLite store (not a database, damaged, failing its integrity
// check, a foreign "prefs" table) is moved aside whole to prefs.sqlite3.corrupt-<n> (the first n free
// for the file and its -wal/-shm companions, which move with it; nothing is overwritten) after every row
// that can still be read is copied out; a new file starts with those rows, and one error line says where
// the old file went. A file that cannot be opened for writing is read if it can be, and the store goes
// on as after a failed write. A file that exists but could not be read at Open is never written in that
// run (its rows are unknown).
//
// Before Open, and after Close, the store is an empty in-memory one that writes nowhere. Main thread only.
#include <string>

struct EngineConfig;

class PlayerPrefs {
public:
    enum class Type { None, Int, Float, String, Blob };

    // Called by Engine::Init: opens the store the config names (in memory without a data folder) and
    // closes it when the engine shuts down.
    static void Install(const EngineConfig& config);
    // Opens (or creates) dataDir + "/prefs.sqlite3", creating the folder if needed, and loads its values
    // in place of whatever the store held. Returns false when the file cannot be written now (the
    // changes are then pending, see above).
    static bool Open(const std::string& dataDir);
    // A fresh empty store that is never written anywhere (tests, headless runs).
    static void OpenInMemory();
    // Writes the pending changes if the file takes them (logs an error if not: they are lost), closes the
    // file and empties the store.
    static void Close();
    // True while a file is open and holds every value.
    static bool IsPersistent();
    // True while some change of this run is not in the file (a write failed and no retry worked yet).
    static bool HasUnsavedWrites();
    // Attempts to write that failed since the file last took every change: the first failed write (or a
    // failed Open) counts one, each failed retry one more. 0 while nothing is pending.
    static int FailedWriteAttempts();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    // Int for every stored integer (GetInt gives the default for one outside int's range), Float for
    // every real number.
    static Type GetType(const std::string& key);
    // The value as stored, for keeping a value of an unexpected type: an integer's decimal digits, a real
    // number's shortest text that reads back to the same double, a string as it is, a blob's bytes.
    // Empty for a missing key.
    static std::string GetRawText(const std::string& key);

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Every change is already written; kept so callers can say where a save belongs.
    static void Save() {}

    // Test seam: the next `count` attempts to write to the file (a write-through, a retry of the pending
    // changes, opening the file for writing) fail as on a full disk; a negative count fails every attempt
    // until this is called again. The count outlives Open and Close.
    static void FailWritesForTest(int count);
};
