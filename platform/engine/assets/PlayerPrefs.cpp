#include "engine/assets/PlayerPrefs.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"

namespace {

using Value = std::variant<int, float, std::string>;

// The stored value's SQLite storage class is its type: INTEGER, REAL or TEXT (the column has no declared
// type, so SQLite never converts between them).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";

constexpr const char* kMemoryNotice = ". Settings are kept in memory for this run and will not be saved.";

struct Store {
    std::unordered_map<std::string, Value> values;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    std::string path;

    ~Store() { CloseFile(); }

    void CloseFile() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(eraseAll);
        upsert = erase = eraseAll = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Drops the file and goes on in memory; the values set so far stay readable.
    void FallBackToMemory(const char* what, const std::string& reason) {
        CloseFile();
        Debug::LogError(std::string("[PlayerPrefs] ") + what + " " + path + ": " + reason + kMemoryNotice);
    }

    std::string Reason() const {
        const char* msg = db ? sqlite3_errmsg(db) : nullptr;
        return msg ? msg : "out of memory";
    }

    // Runs a finished statement; on failure the store falls back to memory.
    void Run(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            std::string reason = Reason();
            sqlite3_reset(stmt);
            FallBackToMemory("Cannot write", reason);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);  // the bound texts were borrowed from the caller
    }

    void WriteThrough(const std::string& key, const Value& value) {
        if (!db) return;
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert, 2, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_double(upsert, 2, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        Run(upsert);
    }

    void Set(const std::string& key, Value value) {
        auto it = values.find(key);
        if (it != values.end()) {
            if (it->second == value) return;  // unchanged: spare the write
            it->second = std::move(value);
        } else {
            it = values.emplace(key, std::move(value)).first;
        }
        WriteThrough(key, it->second);
    }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool Prepare(const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
    }

    bool LoadAll() {
        sqlite3_stmt* select = nullptr;
        if (!Prepare(kSelectAll, &select)) return false;
        int rc;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            if (sqlite3_column_type(select, 0) != SQLITE_TEXT) continue;
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(select, 0)));
            switch (sqlite3_column_type(select, 1)) {
                case SQLITE_INTEGER: {
                    sqlite3_int64 v = sqlite3_column_int64(select, 1);
                    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                        values[key] = static_cast<int>(v);
                    break;
                }
                case SQLITE_FLOAT:
                    values[key] = static_cast<float>(sqlite3_column_double(select, 1));
                    break;
                case SQLITE_TEXT: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                    values[key] = std::string(text, static_cast<size_t>(sqlite3_column_bytes(select, 1)));
                    break;
                }
                default:  // NULL or BLOB: not something this store wrote
                    break;
            }
        }
        sqlite3_finalize(select);
        return rc == SQLITE_DONE;
    }

    // Returns an empty string on success, else why the file cannot be used.
    std::string OpenFile() {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Reason();
        sqlite3_busy_timeout(db, 1000);

        // Reading the journal mode is the first access to the file: a file that is not a database
        // fails here, before anything is written to it.
        sqlite3_stmt* mode = nullptr;
        if (!Prepare("PRAGMA journal_mode=WAL", &mode)) return Reason();
        rc = sqlite3_step(mode);
        std::string journal;
        if (rc == SQLITE_ROW) journal = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        std::string modeError = rc == SQLITE_ROW ? "" : Reason();
        sqlite3_finalize(mode);
        if (!modeError.empty()) return modeError;
        if (sqlite3_db_readonly(db, "main") == 1) return "the file is read-only";
        if (journal != "wal") return "the write-ahead log cannot be used (journal mode " + journal + ")";

        if (!Exec("PRAGMA synchronous=NORMAL")) return Reason();
        if (!Exec(kCreateTable)) return Reason();
        if (!Prepare(kUpsert, &upsert) || !Prepare(kDelete, &erase) || !Prepare(kDeleteAll, &eraseAll))
            return Reason();
        if (!LoadAll()) return Reason();
        return {};
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

template <class T>
T GetTyped(const std::string& key, T defaultValue) {
    const Store& s = TheStore();
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}

}  // namespace

void PlayerPrefs::Install(const EngineConfig& config) {
    if (config.inMemoryPrefs || config.dataDir.empty())
        OpenInMemory();
    else
        Open(config.dataDir);
    Engine::AddShutdownHook([] { Close(); }, ShutdownPhase::Release);
}

bool PlayerPrefs::Open(const std::string& dataDir) {
    Close();
    Store& s = TheStore();
    s.path = (dataDir.empty() ? std::string(".") : dataDir) + "/prefs.sqlite3";

    std::error_code ec;
    std::filesystem::create_directories(dataDir.empty() ? "." : dataDir, ec);
    std::string reason = ec ? "cannot create the folder (" + ec.message() + ")" : s.OpenFile();
    if (!reason.empty()) {
        s.values.clear();
        s.FallBackToMemory("Cannot open", reason);
        return false;
    }
    return true;
}

void PlayerPrefs::OpenInMemory() { Close(); }

void PlayerPrefs::Close() {
    Store& s = TheStore();
    s.CloseFile();
    s.values.clear();
    s.path.clear();
}

bool PlayerPrefs::IsPersistent() { return TheStore().db != nullptr; }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return GetTyped<int>(key, defaultValue); }

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return GetTyped<float>(key, defaultValue);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return GetTyped<std::string>(key, defaultValue);
}

void PlayerPrefs::SetInt(const std::string& key, int value) { TheStore().Set(key, value); }

void PlayerPrefs::SetFloat(const std::string& key, float value) { TheStore().Set(key, value); }

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { TheStore().Set(key, value); }

bool PlayerPrefs::HasKey(const std::string& key) { return TheStore().values.count(key) != 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    if (s.values.erase(key) == 0 || !s.db) return;
    sqlite3_bind_text(s.erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    s.Run(s.erase);
}

void PlayerPrefs::DeleteAll() {
    Store& s = TheStore();
    s.values.clear();
    if (s.db) s.Run(s.eraseAll);
}
