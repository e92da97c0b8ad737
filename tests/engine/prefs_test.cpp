/*
 * Exercises the PlayerPrefs store against real SQLite files in a temporary folder. A typical test
 * opens the store, changes values, then checks three views of the result: what the getters return,
 * what a separate SQLite connection reads from the file, and which log messages were captured. The
 * store is static and shared by the whole process, so the fixture closes it before and after each
 * test. Failures come either from FailWritesForTest, which makes the store's writes fail, or from
 * real causes such as locks, read-only folders, dropped tables and damaged pages. Log texts are
 * mostly compared word for word, so a changed message breaks tests here.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/PlayerPrefs.h"
#include "engine/object/Debug.h"

namespace fs = std::filesystem;

namespace {

// Ends each message about a refused write or a failed open. It starts with the full stop because
// it is appended directly to the reason.
const std::string kNotice = ". Changes are kept in memory and written as soon as the file takes them.";
// The reason the store reports when FailWritesForTest refuses a write, so it appears in the
// expected messages of the tests that use that switch.
const std::string kDiskFull = "database or disk is full";

// Another program's view of the file: key -> value as SQLite gives it as text, a blob's bytes as they are.
// A folder it cannot write (no -shm can be made there) is read as an unchanging file.
std::map<std::string, std::string> FileRows(const std::string& file, bool immutable = false) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // The "file:" form is parsed as a URI because of SQLITE_OPEN_URI, and immutable=1 tells SQLite
    // the file cannot change, so it needs neither locks nor a -shm file.
    const std::string name = immutable ? "file:" + file + "?immutable=1" : file;
    // Set once the SELECT compiles, even if no row follows. It separates an empty table from a
    // file that could not be read; the caller gets an empty map for both.
    bool read = false;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
            read = true;
            while (sqlite3_step(st) == SQLITE_ROW) {
                // Asking for a blob makes SQLite turn numbers into text first, so integer 7
                // arrives as "7" and real 0.5 as "0.5". The pointer is null for NULL and for an
                // empty blob, and both become "". The size is asked for afterwards, so it belongs
                // to the converted value.
                const char* v = static_cast<const char*>(sqlite3_column_blob(st, 1));
                rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    v ? std::string(v, static_cast<size_t>(sqlite3_column_bytes(st, 1))) : "";
            }
        }
        // Finalizing a null statement does nothing, so this also holds when the prepare failed.
        sqlite3_finalize(st);
    }
    // The error code lives in the connection and must be taken before the close. The !immutable
    // condition below limits the fallback to a single retry, so the recursion ends.
    const int rc = sqlite3_extended_errcode(db);
    sqlite3_close(db);
    if (!read && !immutable && rc == SQLITE_READONLY_DIRECTORY) return FileRows(file, true);
    return rows;
}

// Runs SQL on the file as another program would; true when it worked.
bool ExecOn(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // SQLite normally hands out a connection even when opening fails, so it is closed on both
    // paths.
    sqlite3_close(db);
    return ok;
}

using Rows = std::map<std::string, std::string>;

// Reads the whole file with no newline translation. A file that cannot be opened gives an empty
// string instead of an error, so a comparison with non-empty bytes then fails.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own temporary folder, an empty store and a fresh log capture, and holds the
// checks for the store's states: saved to the file, changes pending, or purely in memory.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/brimor-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // The folder is only named here, not created. Most tests rely on Open to make it; those
        // that plant a file first create it themselves.
        dir = (root / "data").string();
        PlayerPrefs::Close();
        file = dir + "/prefs.sqlite3";
    }
    // Runs even after a failed ASSERT, so it has to undo whatever a test left half done. Refusals
    // are switched off before Close; otherwise changes still pending could not be written and the
    // setting would carry over into the next test.
    void TearDown() override {
        PlayerPrefs::FailWritesForTest(0);
        PlayerPrefs::Close();
        std::error_code ec;
        // A test that stopped early may leave a read-only folder, whose entries could not be
        // removed. The root gets its rights back first because the walk below has to read it.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(root, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    std::vector<std::string> Errors() const { return Lines(LogLevel::Error); }
    // Keeps only messages of exactly this level, in the order the capture lists them, so a test
    // can compare the whole list and notice an extra message as well as a missing one.
    std::vector<std::string> Lines(LogLevel level) const {
        std::vector<std::string> out;
        for (const LogEntry& e : log.Entries())
            if (e.level == level) out.push_back(e.message);
        return out;
    }
    // The message for a store whose file took its pending changes, for the default path only. The
    // folder tests build the same text with their own path.
    std::string Recovered() const {
        return "[PlayerPrefs] " + file + " takes writes again; every pending change is saved.";
    }
    // The store after a write failed: every value readable, the change not in the file.
    static void ExpectPending() {
        // Only a lower bound is checked, because the count grows with each failed try and differs
        // between the callers. Tests that need the exact number check it themselves.
        EXPECT_FALSE(PlayerPrefs::IsPersistent());
        EXPECT_TRUE(PlayerPrefs::HasUnsavedWrites());
        EXPECT_GE(PlayerPrefs::FailedWriteAttempts(), 1);
    }
    // Being saved includes the failure counter returning to zero, so a later failure starts
    // counting afresh.
    static void ExpectSaved() {
        EXPECT_TRUE(PlayerPrefs::IsPersistent());
        EXPECT_FALSE(PlayerPrefs::HasUnsavedWrites());
        EXPECT_EQ(PlayerPrefs::FailedWriteAttempts(), 0);
    }
    // The store in memory must keep working whatever happened to the file.
    static void ExpectWorksInMemory() {
        // An in-memory store is not persistent, yet it has no unsaved writes, since no file is
        // waiting for them. That is what sets it apart from the state ExpectPending checks.
        EXPECT_FALSE(PlayerPrefs::IsPersistent());
        PlayerPrefs::SetInt("mem-int", 11);
        PlayerPrefs::SetString("mem-str", "kept");
        EXPECT_EQ(PlayerPrefs::GetInt("mem-int"), 11);
        EXPECT_EQ(PlayerPrefs::GetString("mem-str"), "kept");
        EXPECT_TRUE(PlayerPrefs::HasKey("mem-str"));
        EXPECT_FALSE(PlayerPrefs::HasUnsavedWrites());
    }

    // Zero padding makes text order match number order: 7 gives "row-007", which sorts before
    // "row-010". Rows with close numbers therefore lie close together in the table, which is
    // ordered by key.
    static std::string RowKey(int i) {
        char key[16];
        std::snprintf(key, sizeof key, "row-%03d", i);
        return key;
    }
    // The dash after the number keeps a search for one value from matching another: "value-15-" is
    // not found inside "value-150-". The 200 letters spread 300 rows, roughly 65,000 bytes, over
    // at least 16 pages of 4096 bytes.
    static std::string RowValue(int i) { return "value-" + std::to_string(i) + "-" + std::string(200, 'v'); }

    // A closed store of "PPR" and 300 rows whose leaf page holding row 150 is overwritten; the bytes.
    std::string DamageStore() {
        EXPECT_TRUE(PlayerPrefs::Open(dir));
        PlayerPrefs::SetString("PPR", kProfile);
        for (int i = 0; i < 300; ++i) PlayerPrefs::SetString(RowKey(i), RowValue(i));
        PlayerPrefs::Close();
        // All rows must be in the main file before its bytes are edited. With a -wal left over,
        // rows could be missing here, or intact page copies in it could hide the damage.
        EXPECT_FALSE(fs::exists(file + "-wal"));

        // An index b-tree: interior pages (type 0x02) hold copies of some keys too; leaves are 0x0a.
        std::string bytes = ReadBytes(file);
        // Must equal the page size of the store's file, since every offset below is computed from
        // it.
        const size_t pageSize = 4096;
        size_t damaged = 0;
        const std::string value = RowValue(150);
        // Integer division finds the page of a match and the multiplication its first byte, which
        // holds the page type: a match at 9000 is on page 2, starting at 8192. Only leaf pages are
        // accepted, and the last one found is used.
        for (size_t at = bytes.find(value); at != std::string::npos; at = bytes.find(value, at + 1))
            if (bytes[at / pageSize * pageSize] == 0x0a) damaged = at / pageSize;
        // Pages are counted from 0 here, and 0 also means that no leaf was found. The file's first
        // page holds the header and the schema, so overwriting it would make the whole file
        // unreadable instead of losing some rows.
        EXPECT_GT(damaged, 1u);
        EXPECT_NE(bytes.find(kProfile) / pageSize, damaged);
        // 0xa5 is not a valid b-tree page type, so SQLite reports corruption when it reaches this
        // page instead of reading wrong rows from it.
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(damaged * pageSize), pageSize, '\xa5');
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        // Drops the messages of the setup, so Errors() later holds only what opening the damaged
        // file reports.
        log.Clear();
        return bytes;
    }
    // After DamageStore: "PPR", rows from both ends, row 150 lost. Returns the values kept.
    static int ExpectRowsKept() {
        EXPECT_EQ(PlayerPrefs::GetString("PPR"), kProfile);
        EXPECT_FALSE(PlayerPrefs::HasKey(RowKey(150)));
        EXPECT_TRUE(PlayerPrefs::HasKey(RowKey(0)));
        EXPECT_TRUE(PlayerPrefs::HasKey(RowKey(299)));  // read from the other end
        // Starts at 1 for "PPR", which was checked above, so the result can be compared with the
        // number of values named in the log message.
        int kept = 1;
        for (int i = 0; i < 300; ++i) {
            // Neighbours of row 150 on the same page are lost with it, and which ones depends on
            // the page layout. Missing rows are therefore skipped, but each one that is present
            // must have its exact value.
            if (!PlayerPrefs::HasKey(RowKey(i))) continue;
            ++kept;
            EXPECT_EQ(PlayerPrefs::GetString(RowKey(i)), RowValue(i));
        }
        // A 4096-byte page has room for at most 18 rows of about 217 bytes, so losing one page
        // leaves at least 283 of the 301 values. A result near 250 would mean that readable pages
        // were given up too.
        EXPECT_GT(kept, 250);
        return kept;
    }

    // Static so that the static ExpectRowsKept can use it as well.
    inline static const std::string kProfile = std::string(1500, 'P');
    fs::path root;
    std::string dir;
    std::string file;
    // gtest builds a new fixture object for each test, so messages from one test do not show up in
    // the next.
    LogCapture log;
};

TEST_F(PrefsTest, ValuesAndTheirTypesSurviveCloseAndOpen) {
    // Keys that would break SQL built by joining strings, that act as wildcards in patterns, or
    // that hold non-ASCII text and control characters. They are stored behind a prefix, so the
    // empty one becomes "i/", "f/" or "s/".
    const std::vector<std::string> keys = {"plain", "it's", "say \"hi\"", "x'); DROP TABLE prefs; --",
                                           "%_*?",  "",     "مفتاح",      "key\nwith\tspace"};
    const std::string arabic = "مرحبا بالعالم، سيارة رقم ١٢٣";

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_TRUE(PlayerPrefs::IsPersistent());
    EXPECT_TRUE(fs::exists(dir + "/prefs.sqlite3"));
    for (size_t i = 0; i < keys.size(); ++i) {
        // The eight keys get the integers -3 to 4, so negative numbers and zero are covered too.
        PlayerPrefs::SetInt("i/" + keys[i], static_cast<int>(i) - 3);
        PlayerPrefs::SetFloat("f/" + keys[i], 0.1f * static_cast<float>(i));
        PlayerPrefs::SetString("s/" + keys[i], arabic + keys[i]);
    }
    PlayerPrefs::SetInt("min", INT32_MIN);
    PlayerPrefs::SetFloat("whole", 1.0f);
    // Smaller than the smallest normal float, so it would come back as 0 if subnormal values were
    // flushed on the way.
    PlayerPrefs::SetFloat("tiny", 1e-38f);
    // The explicit length of 3 keeps the zero byte and the "b" after it. Storing the value as a C
    // string would cut it down to "a".
    PlayerPrefs::SetString("nul", std::string("a\0b", 3));
    PlayerPrefs::SetInt("overwritten", 1);
    // Replaces an integer by a string under the same key. After reopening, GetInt must give its
    // default, which shows that the old type did not survive beside the new value.
    PlayerPrefs::SetString("overwritten", "now a string");
    PlayerPrefs::Close();

    EXPECT_FALSE(PlayerPrefs::HasKey("min"));  // Close empties the store

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(PlayerPrefs::GetInt("i/" + keys[i], 99), static_cast<int>(i) - 3);
        // Exact comparison is right here: a float widens to SQLite's 8-byte real without loss and
        // narrows back to the same float.
        EXPECT_EQ(PlayerPrefs::GetFloat("f/" + keys[i], 99.0f), 0.1f * static_cast<float>(i));
        EXPECT_EQ(PlayerPrefs::GetString("s/" + keys[i]), arabic + keys[i]);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("min"), INT32_MIN);
    EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("whole", -1), -1);  // a whole float is still a float
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), 1e-38f);
    EXPECT_EQ(PlayerPrefs::GetString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(PlayerPrefs::GetString("overwritten"), "now a string");
    EXPECT_EQ(PlayerPrefs::GetInt("overwritten", -5), -5);
    EXPECT_TRUE(Errors().empty());
}

// Getters do not convert between types: an integer is not read as a float, and the string "12" is
// not parsed as a number. The default is returned, which is 0 or "" when the caller gives none.
TEST_F(PrefsTest, TypeMismatchReturnsTheDefault) {
    PlayerPrefs::OpenInMemory();
    PlayerPrefs::SetInt("i", 4);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "12");

    EXPECT_EQ(PlayerPrefs::GetFloat("i", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("f", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("f", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("s", 3), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
}

// Each delete is checked again after a close and reopen, because the copy in memory alone would
// show the key gone even if the file still had it. Deleting a key that was never set must change
// nothing.
TEST_F(PrefsTest, DeletesAreWrittenThrough) {
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetInt("c", 3);
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::DeleteKey("never-set");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    // Set after DeleteAll and expected in the file, so the deletion must neither be applied later
    // than this nor leave the store unable to write.
    PlayerPrefs::SetInt("after", 9);
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 9);
}

// A killed process has no chance to close the file: what was set must already be on disk.
TEST_F(PrefsTest, KilledProcessLosesNothingThatWasSet) {
    // SetUp closed the store, so no SQLite connection is open across the fork; a connection must
    // not be carried into a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit and not through an ASSERT, so it cannot go on to run
        // TearDown and delete the folder the parent still needs. Code 3 means Open failed, code 4
        // that the kill did not end the process.
        if (!PlayerPrefs::Open(dir)) _exit(3);
        PlayerPrefs::SetInt("coins", 5000);
        PlayerPrefs::SetString("PPR", "profile text");
        PlayerPrefs::SetFloat("volume", 0.75f);
        // Deleting and setting the same key again makes the result depend on order: only 5001
        // shows that all three changes to "coins" reached the file in sequence.
        PlayerPrefs::DeleteKey("coins");
        PlayerPrefs::SetInt("coins", 5001);
        // SIGKILL cannot be caught, so no destructor, exit handler or SQLite close gets to run.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << WEXITSTATUS(status);

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5001);
    EXPECT_EQ(PlayerPrefs::GetString("PPR"), "profile text");
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
}

// Values another program put in the file keep their own type, exactly, and are not rewritten.
TEST_F(PrefsTest, ForeignValuesKeepTheirTypeExactly) {
    // Opening and closing once creates the file with its table, so the foreign rows can be
    // inserted with plain SQL.
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::Close();
    ASSERT_TRUE(ExecOn(file,
                       "INSERT INTO prefs VALUES ('wide', 1099511627776), ('real', 0.1), ('pi', 3.14159265358979),"
                       " ('blob', x'00ff41'), ('empty-blob', x''), ('null', NULL), ('text', '12')"));

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    // raw is the exact text GetRawText has to return. A NULL value counts as no value at all: its
    // type is None and HasKey is false, although the row stays in the file.
    struct Case {
        const char* key;
        PlayerPrefs::Type type;
        std::string raw;
    };
    for (const Case& c :
         {Case{"wide", PlayerPrefs::Type::Int, "1099511627776"}, Case{"real", PlayerPrefs::Type::Float, "0.1"},
          Case{"pi", PlayerPrefs::Type::Float, "3.14159265358979"},
          Case{"blob", PlayerPrefs::Type::Blob, std::string{'\0', '\xff', 'A'}},
          Case{"empty-blob", PlayerPrefs::Type::Blob, ""}, Case{"text", PlayerPrefs::Type::String, "12"},
          Case{"null", PlayerPrefs::Type::None, ""}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetType(c.key), c.type);
        EXPECT_EQ(PlayerPrefs::GetRawText(c.key), c.raw);
        EXPECT_EQ(PlayerPrefs::HasKey(c.key), c.type != PlayerPrefs::Type::None);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("wide", -1), -1);  // outside int
    EXPECT_EQ(PlayerPrefs::GetFloat("real"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("blob", "d"), "d");
    // New values are written next to the foreign ones, so the query below can show that writing
    // some keys leaves the other rows as they were.
    PlayerPrefs::SetInt("mine", 1);
    PlayerPrefs::SetFloat("mine-float", 0.1f);
    EXPECT_EQ(PlayerPrefs::GetType("mine-float"), PlayerPrefs::Type::Float);
    PlayerPrefs::Close();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // typeof shows the storage class, which the value's text alone may not. SQLite's printf stops
    // at 16 significant digits here, so the foreign 0.1 prints as 0.1, while the float 0.1f,
    // widened to a real, prints as 0.1000000014901161.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT key || ':' || typeof(value) || ':' || "
                                 "CASE typeof(value) WHEN 'real' THEN printf('%.17g', value) ELSE quote(value) END "
                                 "FROM prefs ORDER BY key",
                                 -1, &st, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW) rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"blob:blob:X'00FF41'", "empty-blob:blob:X''", "mine:integer:1",
                                              "mine-float:real:0.1000000014901161", "null:null:NULL",
                                              "pi:real:3.14159265358979", "real:real:0.1", "text:text:'12'",
                                              "wide:integer:1099511627776"}));
}

// A write the file refuses stays readable and pending; the next change writes every pending one, in
// order, and the store is back on the file.
TEST_F(PrefsTest, FailedWritesAreWrittenAtTheNextChangeInOrder) {
    // One scenario: before runs normally, then failures writes are refused while during runs, and
    // file is what must be on disk at the end.
    struct Case {
        const char* what;
        std::function<void()> before;  // written while the file takes writes
        int failures;
        std::function<void()> during;  // the last step is the change whose retry works
        Rows file;
    };
    const std::vector<Case> cases = {
        {"a later set of the key wins",
         [] { PlayerPrefs::SetInt("a", 1); },
         1,
         [] {
             // With one refusal, this set stays pending and the next one carries both to the file.
             // Written in the wrong order, the file would end up with 2 instead of 3.
             PlayerPrefs::SetInt("a", 2);
             PlayerPrefs::SetInt("a", 3);
         },
         {{"a", "3"}}},
        {"a pending delete",
         [] {
             PlayerPrefs::SetInt("a", 1);
             PlayerPrefs::SetInt("b", 2);
         },
         1,
         [] {
             PlayerPrefs::DeleteKey("a");
             PlayerPrefs::SetString("c", "three");
         },
         {{"b", "2"}, {"c", "three"}}},
        {"set after a pending delete",
         [] { PlayerPrefs::SetInt("a", 1); },
         1,
         [] {
             PlayerPrefs::DeleteKey("a");
             PlayerPrefs::SetInt("a", 4);
         },
         {{"a", "4"}}},
        {"a pending delete-all, then a set",
         [] {
             PlayerPrefs::SetInt("a", 1);
             PlayerPrefs::SetInt("b", 2);
         },
         1,
         [] {
             PlayerPrefs::DeleteAll();
             PlayerPrefs::SetInt("z", 9);
         },
         {{"z", "9"}}},
        {"a pending set, then delete-all",
         [] { PlayerPrefs::SetInt("a", 1); },
         1,
         [] {
             PlayerPrefs::SetInt("b", 5);
             PlayerPrefs::DeleteAll();
         },
         {}},
        {"retries fail too, until the third",
         [] { PlayerPrefs::SetInt("a", 1); },
         3,
         [] {
             // Three refusals are used up by "b", "c" and the first "d", hence the counts 2 and 3.
             // The fourth call finds the file writable again and flushes everything. In the second
             // run all writes are refused, and the counts are still 2 and 3 at these points.
             PlayerPrefs::SetInt("b", 2);
             PlayerPrefs::SetFloat("c", 0.5f);
             EXPECT_EQ(PlayerPrefs::FailedWriteAttempts(), 2);
             PlayerPrefs::SetString("d", "x");
             EXPECT_EQ(PlayerPrefs::FailedWriteAttempts(), 3);
             PlayerPrefs::SetString("d", "x");  // unchanged, but it retries
         },
         {{"a", "1"}, {"b", "2"}, {"c", "0.5"}, {"d", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store must let go of the file before its folder is deleted, and each case needs to
        // start without rows from the one before.
        PlayerPrefs::Close();
        fs::remove_all(dir);
        ASSERT_TRUE(PlayerPrefs::Open(dir));
        c.before();
        // Read through a second connection while the store is open, so it shows what has really
        // reached the file.
        const Rows before = FileRows(file);
        log.Clear();

        PlayerPrefs::FailWritesForTest(c.failures);
        c.during();
        EXPECT_EQ(FileRows(file), c.file);
        ExpectSaved();
        // One error and one recovery message are expected however many tries failed: the case with
        // three refusals still logs a single error.
        EXPECT_EQ(Errors(),
                  std::vector<std::string>{"[PlayerPrefs] Cannot write " + file + ": " + kDiskFull + kNotice});
        EXPECT_EQ(Lines(LogLevel::Info), std::vector<std::string>{Recovered()});

        // The same again, stopped before the last step: the file has not changed, the store shows it all.
        PlayerPrefs::Close();
        fs::remove_all(dir);
        ASSERT_TRUE(PlayerPrefs::Open(dir));
        c.before();
        // -1 refuses every write until the setting is changed, so all of during runs, its last
        // step included, and nothing reaches the file.
        PlayerPrefs::FailWritesForTest(-1);
        c.during();
        ExpectPending();
        EXPECT_EQ(FileRows(file), before);
        for (const auto& [key, value] : c.file) EXPECT_EQ(PlayerPrefs::GetRawText(key), value) << key;
        // Lifted before Close, whose own final try is what has to write the pending changes.
        PlayerPrefs::FailWritesForTest(0);
        PlayerPrefs::Close();  // writes them
        EXPECT_EQ(FileRows(file), c.file);
    }
}

TEST_F(PrefsTest, CloseWritesWhatIsPendingOrSaysItIsLost) {
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetInt("kept", 1);
    // The single refusal hits the set of "coins". No further change follows, so only the try made
    // by Close can bring 7 into the file.
    PlayerPrefs::FailWritesForTest(1);
    PlayerPrefs::SetInt("coins", 7);
    PlayerPrefs::Close();
    EXPECT_EQ(FileRows(file), (Rows{{"coins", "7"}, {"kept", "1"}}));
    EXPECT_TRUE(log.Contains(Recovered()));

    log.Clear();
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    // Set after Open, because opening needs to write as well and would fail under this setting.
    // Now the last try in Close is refused too: a second error says the changes are lost, and the
    // file keeps 7.
    PlayerPrefs::FailWritesForTest(-1);
    PlayerPrefs::SetInt("coins", 8);
    PlayerPrefs::Close();
    EXPECT_EQ(FileRows(file), (Rows{{"coins", "7"}, {"kept", "1"}}));
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  "[PlayerPrefs] Cannot write " + file + ": " + kDiskFull + kNotice,
                  "[PlayerPrefs] Closing " + file + " with changes it did not take (" + kDiskFull + "); they are lost.",
              }));
    EXPECT_FALSE(PlayerPrefs::HasUnsavedWrites());  // an empty in-memory store again
}

// A real refusal from SQLite: the table removed under the open store by another hand, then put back.
TEST_F(PrefsTest, RealWriteErrorIsKeptUntilTheFileTakesIt) {
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetInt("before", 1);
    ASSERT_TRUE(ExecOn(file, "DROP TABLE prefs"));

    PlayerPrefs::SetInt("during", 2);
    PlayerPrefs::SetString("after", "three");
    PlayerPrefs::DeleteKey("before");
    PlayerPrefs::SetInt("before", 4);
    // All four changes above were refused. Deleting "before" and setting it again must stay in
    // that order, so that it ends as 4 and not as missing.
    ExpectPending();
    EXPECT_EQ(PlayerPrefs::GetInt("before"), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("during"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("after"), "three");
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"[PlayerPrefs] Cannot write " + file + ": no such table: prefs" + kNotice});

    // The new table is empty, so every row found afterwards comes from the pending changes,
    // including "before", whose first value went away with the old table.
    ASSERT_TRUE(ExecOn(file, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"));
    PlayerPrefs::SetInt("later", 5);
    ExpectSaved();
    EXPECT_EQ(FileRows(file), (Rows{{"after", "three"}, {"before", "4"}, {"during", "2"}, {"later", "5"}}));
    EXPECT_EQ(Errors().size(), 1u);
}

// A folder that cannot be written: the store runs on what it could read, keeps every change pending,
// and writes them all once the folder takes them.
TEST_F(PrefsTest, UnwritableFolderKeepsChangesUntilItCanBeWritten) {
    // block makes the folder or file refuse writes and unblock undoes exactly that, so every case
    // can run through the same steps below.
    struct Case {
        const char* what;
        std::string folder;
        bool earlierRun;  // a file from an earlier run is there
        std::function<void()> block, unblock;
        std::string reason;  // empty: whatever the system says
    };
    std::vector<Case> cases;
    // A folder below a regular file cannot be created, even by root.
    const fs::path plain = root / "plain-file";
    cases.push_back({"parent is a file", (plain / "data").string(), false, [plain] { std::ofstream(plain) << "x"; },
                     [plain] { fs::remove(plain); }, ""});
    // A read-only folder stops writes only when the tests do not run as root; the seam stands in.
    const fs::path ro = root / "ro";
    fs::create_directories(ro);
    chmod(ro.c_str(), 0555);
    // Tries to create a file in the read-only folder. Root ignores the permission bits, the probe
    // then opens, and the case is left out because nothing would be blocked.
    const bool readOnlyHolds = !std::ofstream(ro / "probe").is_open();
    chmod(ro.c_str(), 0755);
    if (readOnlyHolds)
        cases.push_back({"read-only folder", ro.string(), true, [ro] { chmod(ro.c_str(), 0555); },
                         [ro] { chmod(ro.c_str(), 0755); }, ""});
    cases.push_back({"writes refused", (root / "refused").string(), true, [] { PlayerPrefs::FailWritesForTest(-1); },
                     [] { PlayerPrefs::FailWritesForTest(0); }, kDiskFull});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.folder + "/prefs.sqlite3";
        // What an earlier run stored, where there can be a file.
        const bool hadFile = c.earlierRun;
        if (hadFile) {
            // The earlier run has to be finished before block, while the file can still be
            // written.
            ASSERT_TRUE(PlayerPrefs::Open(c.folder));
            PlayerPrefs::SetInt("coins", 100);
            PlayerPrefs::SetString("name", "Sami");
            PlayerPrefs::Close();
        }
        c.block();
        log.Clear();

        EXPECT_FALSE(PlayerPrefs::Open(c.folder));
        EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), hadFile ? 100 : -1);  // still read
        EXPECT_FALSE(PlayerPrefs::HasUnsavedWrites());
        // The failed Open counts as the first try. The two sets and the delete below each try
        // again and fail, which gives 4.
        EXPECT_EQ(PlayerPrefs::FailedWriteAttempts(), 1);
        PlayerPrefs::SetInt("coins", 200);
        // Set and deleted while nothing can be written. It must not turn up in the file once the
        // pending changes go through.
        PlayerPrefs::SetInt("gone", 1);
        PlayerPrefs::DeleteKey("gone");
        ExpectPending();
        EXPECT_EQ(PlayerPrefs::FailedWriteAttempts(), 4);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 200);
        std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        const std::string head = "[PlayerPrefs] Cannot open " + path + ": ";
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with head.
        EXPECT_EQ(errors[0].rfind(head, 0), 0u) << errors[0];
        if (!c.reason.empty()) {
            EXPECT_EQ(errors[0], head + c.reason + kNotice);
        }
        // The message must be longer than its fixed parts together, so some reason stands between
        // them even where its wording depends on the system.
        EXPECT_GT(errors[0].size(), head.size() + kNotice.size()) << "no reason given: " << errors[0];
        EXPECT_EQ(errors[0].substr(errors[0].size() - kNotice.size()), kNotice);
        EXPECT_EQ(FileRows(path), hadFile ? (Rows{{"coins", "100"}, {"name", "Sami"}}) : Rows{});

        c.unblock();
        // No reopening is needed: the next change tries the file again and takes the pending ones
        // along. In the first case this also has to create the folder.
        PlayerPrefs::SetFloat("volume", 0.5f);
        EXPECT_TRUE(PlayerPrefs::IsPersistent());
        EXPECT_TRUE(log.Contains("[PlayerPrefs] " + path + " takes writes again; every pending change is saved."));
        Rows expected = {{"coins", "200"}, {"volume", "0.5"}};
        if (hadFile) expected["name"] = "Sami";
        EXPECT_EQ(FileRows(path), expected);
        PlayerPrefs::Close();
    }
}

// A file that could not be read at Open (another program holds it locked) is never written in that run:
// what it holds is unknown, and the changes would overwrite it.
TEST_F(PrefsTest, FileUnreadableAtOpenIsNeverWritten) {
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetInt("coins", 100);
    PlayerPrefs::Close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In WAL mode an exclusive transaction still lets others read, so the file is first switched
    // to a rollback journal. There BEGIN EXCLUSIVE shuts out readers too, and Open cannot see what
    // the file holds.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 101", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);

    EXPECT_FALSE(PlayerPrefs::Open(dir));
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    // From here on the file could be read and written again, so only the store's own rule keeps it
    // from being changed.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const std::string bytes = ReadBytes(file);

    PlayerPrefs::SetInt("coins", 5000);
    ExpectPending();
    PlayerPrefs::Close();
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file. Had the
    // pending change been written, "coins" would be 5000 and the other program's 101 gone.
    EXPECT_TRUE(ReadBytes(file) == bytes);
    EXPECT_EQ(FileRows(file), (Rows{{"coins", "101"}}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "[PlayerPrefs] Cannot open " + file + ": database is locked" + kNotice,
                            "[PlayerPrefs] Closing " + file +
                                " with changes it did not take (the file could not be read when the store opened; "
                                "it is left as it is); they are lost.",
                        }));
}

TEST_F(PrefsTest, MalformedFileIsMovedAsideWholeWithItsCompanions) {
    std::string garbage(4096, '\0');
    // The fixed seed produces the same garbage on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (char& ch : garbage) ch = static_cast<char>(rng());
    std::string header = "SQLite format 3";
    // SQLite's file signature is 16 bytes: these 15 characters and a zero byte, which the string
    // built from the literal leaves out.
    header.push_back('\0');
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"random bytes", garbage}, Case{"a text file", "coins=5000\n"},
                          Case{"a database header, then garbage", header + garbage}}) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::Close();
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::ofstream(file + "-wal", std::ios::binary) << "old wal";
        std::ofstream(file + "-shm", std::ios::binary) << "old shm";
        // Taken names: the file itself, or only a companion of it.
        std::ofstream(file + ".corrupt-1") << "an older one";
        // The name ending in 2 is free itself, but a file moved there would sit next to a -wal
        // that is not its own. The number must be skipped, so the damaged file goes to 3.
        std::ofstream(file + ".corrupt-2-wal") << "an older wal";
        log.Clear();

        EXPECT_TRUE(PlayerPrefs::Open(dir));
        ExpectSaved();
        const std::string aside = file + ".corrupt-3";
        EXPECT_TRUE(ReadBytes(aside) == c.bytes);
        EXPECT_EQ(ReadBytes(aside + "-wal"), "old wal");
        EXPECT_TRUE(fs::exists(aside + "-shm"));  // an index SQLite may rebuild on reading
        EXPECT_EQ(ReadBytes(file + ".corrupt-1"), "an older one");
        EXPECT_EQ(ReadBytes(file + ".corrupt-2-wal"), "an older wal");
        EXPECT_FALSE(fs::exists(file + ".corrupt-2"));
        std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        // Only the start and end of the message are fixed here, since the reason in brackets may
        // differ with the kind of damage.
        EXPECT_EQ(errors[0].rfind("[PlayerPrefs] " + file + " is damaged (", 0), 0u) << errors[0];
        EXPECT_TRUE(
            errors[0].ends_with("); it was moved to " + aside + " and a new file was started with the 0 values kept."))
            << errors[0];

        PlayerPrefs::SetInt("coins", 5000);
        EXPECT_EQ(FileRows(file), (Rows{{"coins", "5000"}}));
    }
    // The log is cleared at the start of each round, so this checks the full message of the last
    // case, the header followed by garbage.
    EXPECT_TRUE(log.Contains("[PlayerPrefs] " + file + " is damaged (file is not a database); it was moved to " + file +
                             ".corrupt-3 and a new file was started with the 0 values kept."));
}

// A store with a damaged page: every row on the other pages, "PPR" among them, goes on in a new file.
TEST_F(PrefsTest, DamagedStoreKeepsEveryRowThatCanBeRead) {
    const std::string bytes = DamageStore();

    EXPECT_TRUE(PlayerPrefs::Open(dir));
    ExpectSaved();
    // The file set aside must be identical to the damaged one, so reading rows out of it may not
    // alter or repair it.
    EXPECT_TRUE(ReadBytes(file + ".corrupt-1") == bytes);
    const int kept = ExpectRowsKept();
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].ends_with("); it was moved to " + file + ".corrupt-1 and a new file was started with the " +
                                    std::to_string(kept) + " values kept."))
        << errors[0];

    // The new file holds them.
    PlayerPrefs::Close();
    Rows rows = FileRows(file);
    // Equal sizes show that the new file holds all the values the store shows and nothing besides.
    EXPECT_EQ(rows.size(), static_cast<size_t>(kept));
    EXPECT_EQ(rows["PPR"], kProfile);
}

// The same where the new file cannot be written yet: the rows are read all the same, the damaged file is
// moved aside, and the new file is written once it can be.
TEST_F(PrefsTest, DamagedStoreThatRefusesWritesKeepsItsRowsPending) {
    const std::string bytes = DamageStore();
    // Set before Open, so the store can read the damaged file and move it aside but cannot write
    // the new one.
    PlayerPrefs::FailWritesForTest(-1);

    EXPECT_FALSE(PlayerPrefs::Open(dir));
    EXPECT_TRUE(ReadBytes(file + ".corrupt-1") == bytes);
    const int kept = ExpectRowsKept();
    PlayerPrefs::SetInt("coins", 5000);
    ExpectPending();
    std::vector<std::string> errors = Errors();
    // The first error reports the damage and the move, the second that the new file could not be
    // written.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "[PlayerPrefs] Cannot open " + file + ": " + kDiskFull + kNotice);

    PlayerPrefs::FailWritesForTest(0);
    PlayerPrefs::SetInt("coins", 5001);
    ExpectSaved();
    Rows rows = FileRows(file);
    // One more than the rows kept, because 5000 and 5001 were set under the same key. This single
    // change also brings all the rescued rows into the file.
    EXPECT_EQ(rows.size(), static_cast<size_t>(kept + 1));
    EXPECT_EQ(rows["PPR"], kProfile);
    EXPECT_EQ(rows["coins"], "5001");
}

// Another program's table named "prefs": not a store this code can use, so it is kept whole aside.
TEST_F(PrefsTest, ForeignPrefsTableIsMovedAsideWhole) {
    // SQLite creates a missing file but not a missing folder, so the folder must exist before
    // ExecOn.
    fs::create_directories(dir);
    ASSERT_TRUE(ExecOn(file, "CREATE TABLE prefs (name TEXT); INSERT INTO prefs VALUES ('mine');"));

    EXPECT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetInt("coins", 1);
    ExpectSaved();
    EXPECT_EQ(FileRows(file), (Rows{{"coins", "1"}}));
    PlayerPrefs::Close();
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "[PlayerPrefs] " + file +
                            " is damaged (the prefs table cannot be used (table prefs has no column named key)); it "
                            "was moved to " +
                            file + ".corrupt-1 and a new file was started with the 0 values kept."});

    // Looks into the file set aside: exactly one row, "mine", has to be there, and SQLITE_DONE on
    // the second step shows that nothing follows it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((file + ".corrupt-1").c_str(), &other), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT name FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "mine");
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(other);
}

// No Open is called here; SetUp has only closed the store, so this also covers its state after
// Close. Working without a file must not log an error.
TEST_F(PrefsTest, BeforeOpenTheStoreIsInMemory) {
    ExpectWorksInMemory();
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
