#include "engine/assets/PlayerPrefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"

namespace fs = std::filesystem;

namespace {

struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};

// The stored value's SQLite storage class is its type: INTEGER, REAL, TEXT or BLOB (the column has no
// declared type, so SQLite never converts between them). Integers and reals are held at the file's
// width: SetInt and SetFloat values fit exactly, and another program's wider ones stay as they were.
using Value = std::variant<sqlite3_int64, double, std::string, Blob>;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";
// The other way through the table: reaches the rows behind a damaged page.
constexpr const char* kSelectAllBackwards = "SELECT key, value FROM prefs ORDER BY key DESC";

constexpr const char* kPendingNotice = ". Changes are kept in memory and written as soon as the file takes them.";

using Rows = std::unordered_map<std::string, Value>;

enum class Health { Ok, Malformed, Unavailable };

struct Attempt {
    Health health = Health::Ok;
    std::string reason;
};

std::string ErrorOf(sqlite3* db) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg ? msg : "out of memory";
}

// Not a database or a damaged one: the file itself is at fault. Anything else (permissions, a full
// disk, a lock) may pass.
Health HealthOf(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Health::Malformed : Health::Unavailable;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Reads key/value rows into `rows` (rows already there are kept); false when the scan stopped early.
bool ReadRows(sqlite3* db, const char* sql, Rows& rows, std::string& error) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &select, nullptr) != SQLITE_OK) {
        error = ErrorOf(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT) continue;
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        switch (sqlite3_column_type(select, 1)) {
            case SQLITE_INTEGER: rows.emplace(std::move(key), sqlite3_column_int64(select, 1)); break;
            case SQLITE_FLOAT: rows.emplace(std::move(key), sqlite3_column_double(select, 1)); break;
            case SQLITE_TEXT: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                rows.emplace(std::move(key), std::string(text, static_cast<size_t>(sqlite3_column_bytes(select, 1))));
                break;
            }
            case SQLITE_BLOB: {
                const char* bytes = static_cast<const char*>(sqlite3_column_blob(select, 1));
                const size_t size = static_cast<size_t>(sqlite3_column_bytes(select, 1));
                rows.emplace(std::move(key), Blob{bytes ? std::string(bytes, size) : std::string()});
                break;
            }
            default:  // NULL holds nothing to keep
                break;
        }
    }
    if (rc != SQLITE_DONE) error = ErrorOf(db);
    sqlite3_finalize(select);
    return rc == SQLITE_DONE;
}

// An empty file (SQLite makes it a database) or one that starts with SQLite's header.
bool LooksLikeDatabase(const std::string& path) {
    static constexpr char kHeader[] = "SQLite format 3";  // and its NUL
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;  // not there, or not readable: SQLite tells
    char head[sizeof kHeader] = {};
    in.read(head, sizeof head);
    return in.gcount() == 0 || (in.gcount() == sizeof head && std::equal(head, head + sizeof head, kHeader));
}

bool HasPrefsTable(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1, &st,
                           nullptr) == SQLITE_OK)
        found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// Every row that can be read from the file without writing to it, added to `rows`. Ok: all of them (a
// database without the table has none); Malformed: the file is damaged or not a store, and `rows` has
// what could be read; Unavailable: it cannot be read now. `error` says why when not Ok.
Health ReadFileRows(const std::string& path, Rows& rows, std::string& error) {
    if (!LooksLikeDatabase(path)) {
        error = sqlite3_errstr(SQLITE_NOTADB);
        return Health::Malformed;
    }
    // Plain read-only first, which sees what the -wal holds; "immutable" reads the main file where the
    // companions cannot even be opened (a read-only folder without them).
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#')
            uri += c == '%' ? "%25" : c == '?' ? "%3f" : "%23";
        else
            uri += c;
    }
    uri += "?immutable=1";
    Health health = Health::Unavailable;
    bool again = true;
    for (int pass = 0; pass < 2 && again; ++pass) {
        sqlite3* db = nullptr;
        int rc = pass == 0 ? sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
                           : sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            Rows found;
            if (ReadRows(db, kSelectAll, found, error)) {
                health = Health::Ok;
            } else {
                rc = sqlite3_extended_errcode(db);
                ReadRows(db, kSelectAllBackwards, found, error);
                if (rc == SQLITE_ERROR)  // the statement did not prepare: no table, or one of another shape
                    health = HasPrefsTable(db) ? Health::Malformed : Health::Ok;
                else
                    health = HealthOf(rc);
            }
            if (health != Health::Unavailable) rows.merge(found);
        } else {
            error = ErrorOf(db);
            health = HealthOf(rc);
        }
        sqlite3_close_v2(db);
        // Only where the folder stops the companions; "immutable" also ignores locks, so a file another
        // program is writing is not read that way.
        const int primary = rc & 0xff;
        again = health == Health::Unavailable && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN);
    }
    return health;
}

struct Store {
    Rows values;
    // The file, open for writing; null in memory and while the file cannot be written.
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    std::string path;  // empty for an in-memory store
    // Changes the file does not hold yet: everything deleted first when pendingAll, then each key as
    // `values` has it now (absent: deleted). Later changes of a key replace earlier ones.
    bool pendingAll = false;
    std::unordered_set<std::string> pendingKeys;
    // What the store knows of the file at `path`. Read: its rows were read into `values` at Open (or
    // there was none), so the pending changes can be written over it. Malformed: it is damaged (why in
    // `damage`), what could be read of it is in `values`, and it is to be moved aside. Unknown: it
    // could not be read, so it is never written.
    enum class FileState { Unknown, Read, Malformed } fileState = FileState::Unknown;
    std::string damage;
    int failedAttempts = 0;
    std::string lastFailure;
    int injectedFailures = 0;

    ~Store() { CloseFile(); }

    void CloseFile() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(eraseAll);
        upsert = erase = eraseAll = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    void Reset() {
        CloseFile();
        values.clear();
        path.clear();
        pendingAll = false;
        pendingKeys.clear();
        fileState = FileState::Unknown;
        damage.clear();
        failedAttempts = 0;
        lastFailure.clear();
    }

    bool HasPending() const { return pendingAll || !pendingKeys.empty(); }

    bool Injected(std::string& reason) {
        if (injectedFailures == 0) return false;
        if (injectedFailures > 0) --injectedFailures;
        reason = sqlite3_errstr(SQLITE_FULL);
        return true;
    }

    void Failed(const char* what, const std::string& reason) {
        lastFailure = reason;
        if (++failedAttempts == 1)
            Debug::LogError(std::string("[PlayerPrefs] ") + what + " " + path + ": " + reason + kPendingNotice);
    }

    void Recovered() {
        if (failedAttempts == 0) return;
        failedAttempts = 0;
        lastFailure.clear();
        Debug::Log("[PlayerPrefs] " + path + " takes writes again; every pending change is saved.");
    }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool Prepare(const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
    }

    Attempt Fail(Health health, std::string reason) {
        CloseFile();
        return {health, std::move(reason)};
    }
    Attempt FailWithCode(int rc) { return Fail(HealthOf(rc), ErrorOf(db)); }

    // Opens the file for writing and checks that it is a usable store; on Ok `db` is ready.
    Attempt Connect() {
        std::string injected;
        if (Injected(injected)) return {Health::Unavailable, injected};
        // SQLite would take (and on closing delete) a -wal beside a file that is not a database at all;
        // such a file is never opened, so that it moves aside with its companions as they are.
        if (!LooksLikeDatabase(path)) return {Health::Malformed, sqlite3_errstr(SQLITE_NOTADB)};
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return FailWithCode(rc);
        sqlite3_busy_timeout(db, 1000);
        // Until the file is found sound, closing leaves its -wal as it is (no checkpoint into a damaged
        // file, no deleting).
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        // The check reads every page, and is the first access to the file: a file that is not a
        // database, or a damaged one, is found before anything is written to it.
        sqlite3_stmt* check = nullptr;
        if (!Prepare("PRAGMA quick_check(1)", &check)) return FailWithCode(sqlite3_extended_errcode(db));
        rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW) verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // one log line
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return FailWithCode(sqlite3_extended_errcode(db));
        if (verdict != "ok") return Fail(Health::Malformed, "the integrity check failed (" + verdict + ")");

        sqlite3_stmt* mode = nullptr;
        if (!Prepare("PRAGMA journal_mode=WAL", &mode)) return FailWithCode(sqlite3_extended_errcode(db));
        rc = sqlite3_step(mode);
        std::string journal;
        if (rc == SQLITE_ROW) journal = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        sqlite3_finalize(mode);
        if (rc != SQLITE_ROW) return FailWithCode(sqlite3_extended_errcode(db));
        if (sqlite3_db_readonly(db, "main") == 1) return Fail(Health::Unavailable, "the file is read-only");
        if (journal != "wal")
            return Fail(Health::Unavailable, "the write-ahead log cannot be used (journal mode " + journal + ")");

        if (!Exec("PRAGMA synchronous=NORMAL") || !Exec(kCreateTable))
            return FailWithCode(sqlite3_extended_errcode(db));
        // A "prefs" table of another shape is not a store this code can use.
        if (!Prepare(kUpsert, &upsert) || !Prepare(kDelete, &erase) || !Prepare(kDeleteAll, &eraseAll)) {
            const int code = sqlite3_extended_errcode(db);
            return Fail(code == SQLITE_ERROR ? Health::Malformed : HealthOf(code),
                        "the prefs table cannot be used (" + ErrorOf(db) + ")");
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

    // Renames the file and its companions to the first free "<path>.corrupt-<n>"; false (nothing moved)
    // when that fails.
    bool MoveAside(std::string& aside, std::string& error) {
        static constexpr const char* kCompanions[] = {"", "-wal", "-shm"};
        for (int n = 1;; ++n) {
            const std::string target = path + ".corrupt-" + std::to_string(n);
            bool taken = false;
            for (const char* suffix : kCompanions) taken = taken || Exists(target + suffix);
            if (taken) continue;
            std::vector<const char*> moved;
            for (const char* suffix : kCompanions) {
                if (*suffix && !Exists(path + suffix)) continue;
                std::error_code ec;
                fs::rename(path + suffix, target + suffix, ec);
                if (ec) {
                    // A new file beside the old -wal would take the old frames: all of it moves or none.
                    error = ec.message();
                    for (const char* back : moved) fs::rename(target + back, path + back, ec);
                    return false;
                }
                moved.push_back(suffix);
            }
            aside = target;
            return true;
        }
    }

    // Moves the damaged file out of the way (the store holds no connection to it) and logs where; the
    // caller starts a new one in its place. On failure `error` says why and nothing is logged.
    bool ReplaceMalformed(const std::string& reason, size_t keptRows, std::string& error) {
        std::string aside;
        if (!MoveAside(aside, error)) {
            error = reason + "; it cannot be moved aside (" + error + ")";
            return false;
        }
        Debug::LogError("[PlayerPrefs] " + path + " is damaged (" + reason + "); it was moved to " + aside +
                        " and a new file was started with the " + std::to_string(keptRows) + " values kept.");
        return true;
    }

    // Gets a file to write the pending changes to. A new file (none there, or a damaged one moved
    // aside) is given every value.
    Attempt Attach() {
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        if (ec) return {Health::Unavailable, "cannot create the folder (" + ec.message() + ")"};
        bool fresh = !Exists(path);
        if (!fresh && fileState == FileState::Unknown)
            return {Health::Unavailable, "the file could not be read when the store opened; it is left as it is"};
        Attempt a;
        std::string damaged = fileState == FileState::Malformed ? damage : "";
        if (fresh || damaged.empty()) {
            a = Connect();
            if (a.health == Health::Malformed) damaged = a.reason;
        }
        if (!fresh && !damaged.empty()) {
            std::string error;
            if (!ReplaceMalformed(damaged, values.size(), error)) return {Health::Unavailable, error};
            fresh = true;
            a = Connect();
        }
        if (fresh) {
            // Whatever file is there from now on is this store's own, and is given every value, even if
            // it is only created by a later attempt.
            fileState = FileState::Read;
            pendingAll = true;
            for (const auto& [key, value] : values) pendingKeys.insert(key);
        }
        if (a.health != Health::Ok) return a;
        fileState = FileState::Read;
        return a;
    }

    void Bind(const std::string& key, const Value& value) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const sqlite3_int64* i = std::get_if<sqlite3_int64>(&value)) {
            sqlite3_bind_int64(upsert, 2, *i);
        } else if (const double* d = std::get_if<double>(&value)) {
            sqlite3_bind_double(upsert, 2, *d);
        } else if (const std::string* s = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(upsert, 2, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        } else {
            const std::string& b = std::get<Blob>(value).bytes;
            sqlite3_bind_blob(upsert, 2, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
        }
    }

    // Runs a bound statement once.
    bool Run(sqlite3_stmt* stmt, std::string& reason) {
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        if (!done) reason = ErrorOf(db);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);  // the bound texts were borrowed
        return done;
    }

    // The key as `values` has it now.
    bool WriteKey(const std::string& key, std::string& reason) {
        auto it = values.find(key);
        if (it != values.end()) {
            Bind(key, it->second);
            return Run(upsert, reason);
        }
        sqlite3_bind_text(erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        return Run(erase, reason);
    }

    // Every pending change in one transaction: the file takes all of them or none.
    bool Flush(std::string& reason) {
        if (Injected(reason)) return false;
        bool ok = Exec("BEGIN IMMEDIATE");
        if (!ok) reason = ErrorOf(db);
        if (ok && pendingAll) ok = Run(eraseAll, reason);
        for (auto it = pendingKeys.begin(); ok && it != pendingKeys.end(); ++it) ok = WriteKey(*it, reason);
        if (ok && !Exec("COMMIT")) {
            reason = ErrorOf(db);
            ok = false;
        }
        if (!ok) {
            if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
            return false;
        }
        pendingAll = false;
        pendingKeys.clear();
        return true;
    }

    bool Retry() {
        std::string reason;
        if (!db) {
            Attempt a = Attach();
            if (a.health != Health::Ok) {
                Failed("Cannot write", a.reason);
                return false;
            }
        }
        if (!Flush(reason)) {
            Failed("Cannot write", reason);
            return false;
        }
        Recovered();
        return true;
    }

    // `key` changed in `values` (or left it).
    void Changed(const std::string& key) {
        if (path.empty()) return;
        if (db && !HasPending()) {
            std::string reason;
            if (!Injected(reason) && WriteKey(key, reason)) return;
            pendingKeys.insert(key);
            Failed("Cannot write", reason);
            return;
        }
        pendingKeys.insert(key);
        Retry();
    }

    void ChangedAll() {
        if (path.empty()) return;
        if (db && !HasPending()) {
            std::string reason;
            if (!Injected(reason) && Run(eraseAll, reason)) return;
            pendingAll = true;
            Failed("Cannot write", reason);
            return;
        }
        pendingAll = true;
        pendingKeys.clear();
        Retry();
    }

    void Set(const std::string& key, Value value) {
        auto it = values.find(key);
        if (it != values.end() && it->second == value) {
            if (HasPending()) Retry();  // unchanged: spare the write, but not the retry
            return;
        }
        values[key] = std::move(value);
        Changed(key);
    }

    // Open's work once the folder exists. True when the file is in use.
    bool OpenFile() {
        Attempt a = Connect();
        if (a.health == Health::Ok) {
            std::string error;
            if (ReadRows(db, kSelectAll, values, error)) {
                fileState = FileState::Read;
                return true;
            }
            values.clear();
            a = Fail(HealthOf(sqlite3_extended_errcode(db)), error);
        }
        // Not usable as it is: what it holds is still the player's.
        std::string readError;
        const Health read = ReadFileRows(path, values, readError);
        if (a.health == Health::Malformed || read == Health::Malformed) {
            fileState = FileState::Malformed;
            damage = a.health == Health::Malformed ? a.reason : readError;
            a = Attach();
            std::string reason = a.reason;
            if (a.health == Health::Ok && Flush(reason)) return true;
            Failed(a.health == Health::Ok ? "Cannot write" : "Cannot open", reason);
            return false;
        }
        fileState = read == Health::Ok || !Exists(path) ? FileState::Read : FileState::Unknown;
        Failed("Cannot open", a.reason);
        return false;
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

const Value* Find(const std::string& key) {
    const Store& s = TheStore();
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : &it->second;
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
    const std::string folder = dataDir.empty() ? std::string(".") : dataDir;
    s.path = folder + "/prefs.sqlite3";

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        s.fileState = Store::FileState::Read;  // no folder, no file
        s.Failed("Cannot open", "cannot create the folder (" + ec.message() + ")");
        return false;
    }
    return s.OpenFile();
}

void PlayerPrefs::OpenInMemory() { Close(); }

void PlayerPrefs::Close() {
    Store& s = TheStore();
    if (!s.path.empty() && s.HasPending() && !s.Retry())
        Debug::LogError("[PlayerPrefs] Closing " + s.path + " with changes it did not take (" + s.lastFailure +
                        "); they are lost.");
    s.Reset();
}

bool PlayerPrefs::IsPersistent() {
    const Store& s = TheStore();
    return s.db != nullptr && !s.HasPending();
}

bool PlayerPrefs::HasUnsavedWrites() { return TheStore().HasPending(); }

int PlayerPrefs::FailedWriteAttempts() { return TheStore().failedAttempts; }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const Value* v = Find(key);
    const sqlite3_int64* i = v ? std::get_if<sqlite3_int64>(v) : nullptr;
    if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(*i);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const Value* v = Find(key);
    const double* d = v ? std::get_if<double>(v) : nullptr;
    return d ? static_cast<float>(*d) : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const Value* v = Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : defaultValue;
}

PlayerPrefs::Type PlayerPrefs::GetType(const std::string& key) {
    const Value* v = Find(key);
    if (!v) return Type::None;
    static constexpr Type kTypes[] = {Type::Int, Type::Float, Type::String, Type::Blob};
    return kTypes[v->index()];
}

std::string PlayerPrefs::GetRawText(const std::string& key) {
    const Value* v = Find(key);
    if (!v) return {};
    if (const sqlite3_int64* i = std::get_if<sqlite3_int64>(v)) return std::to_string(*i);
    if (const double* d = std::get_if<double>(v)) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
        return ec == std::errc() ? std::string(buf, end) : std::string();
    }
    if (const std::string* s = std::get_if<std::string>(v)) return *s;
    return std::get<Blob>(*v).bytes;
}

void PlayerPrefs::SetInt(const std::string& key, int value) { TheStore().Set(key, static_cast<sqlite3_int64>(value)); }

void PlayerPrefs::SetFloat(const std::string& key, float value) { TheStore().Set(key, static_cast<double>(value)); }

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { TheStore().Set(key, value); }

bool PlayerPrefs::HasKey(const std::string& key) { return Find(key) != nullptr; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    if (s.values.erase(key) == 0) {
        if (s.HasPending()) s.Retry();
        return;
    }
    s.Changed(key);
}

void PlayerPrefs::DeleteAll() {
    Store& s = TheStore();
    s.values.clear();
    s.ChangedAll();
}

void PlayerPrefs::FailWritesForTest(int count) { TheStore().injectedFailures = count; }
