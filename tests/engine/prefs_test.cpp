#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/object/Debug.h"
#include "engine/assets/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace {

const std::string kNotice = ". Settings are kept in memory for this run and will not be saved.";

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/brimor-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        dir = (root / "data").string();
        PlayerPrefs::Close();
    }
    void TearDown() override {
        PlayerPrefs::Close();
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(root, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Error) out.push_back(e.message);
        return out;
    }
    // The store in memory must keep working whatever happened to the file.
    static void ExpectWorksInMemory() {
        EXPECT_FALSE(PlayerPrefs::IsPersistent());
        PlayerPrefs::SetInt("mem-int", 11);
        PlayerPrefs::SetString("mem-str", "kept");
        EXPECT_EQ(PlayerPrefs::GetInt("mem-int"), 11);
        EXPECT_EQ(PlayerPrefs::GetString("mem-str"), "kept");
        EXPECT_TRUE(PlayerPrefs::HasKey("mem-str"));
    }

    fs::path root;
    std::string dir;
    LogCapture log;
};

TEST_F(PrefsTest, ValuesAndTheirTypesSurviveCloseAndOpen) {
    const std::vector<std::string> keys = {
        "plain", "it's", "say \"hi\"", "x'); DROP TABLE prefs; --", "%_*?", "", "مفتاح", "key\nwith\tspace"};
    const std::string arabic = "مرحبا بالعالم، سيارة رقم ١٢٣";

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_TRUE(PlayerPrefs::IsPersistent());
    EXPECT_TRUE(fs::exists(dir + "/prefs.sqlite3"));
    for (size_t i = 0; i < keys.size(); ++i) {
        PlayerPrefs::SetInt("i/" + keys[i], static_cast<int>(i) - 3);
        PlayerPrefs::SetFloat("f/" + keys[i], 0.1f * static_cast<float>(i));
        PlayerPrefs::SetString("s/" + keys[i], arabic + keys[i]);
    }
    PlayerPrefs::SetInt("min", INT32_MIN);
    PlayerPrefs::SetFloat("whole", 1.0f);
    PlayerPrefs::SetFloat("tiny", 1e-38f);
    PlayerPrefs::SetString("nul", std::string("a\0b", 3));
    PlayerPrefs::SetInt("overwritten", 1);
    PlayerPrefs::SetString("overwritten", "now a string");
    PlayerPrefs::Close();

    EXPECT_FALSE(PlayerPrefs::HasKey("min"));  // Close empties the store

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(PlayerPrefs::GetInt("i/" + keys[i], 99), static_cast<int>(i) - 3);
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
    PlayerPrefs::SetInt("after", 9);
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 9);
}

// A killed process has no chance to close the file: what was set must already be on disk.
TEST_F(PrefsTest, KilledProcessLosesNothingThatWasSet) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!PlayerPrefs::Open(dir)) _exit(3);
        PlayerPrefs::SetInt("coins", 5000);
        PlayerPrefs::SetString("PPR", "profile text");
        PlayerPrefs::SetFloat("volume", 0.75f);
        PlayerPrefs::DeleteKey("coins");
        PlayerPrefs::SetInt("coins", 5001);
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

TEST_F(PrefsTest, UnwritableFolderLogsOnceAndRunsInMemory) {
    struct Case {
        const char* what;
        std::string folder;
    };
    std::vector<Case> cases;

    // A folder below a regular file cannot be created, even by root.
    std::ofstream(root / "plain-file") << "x";
    cases.push_back({"parent is a file", (root / "plain-file" / "data").string()});

    // A read-only folder stops writes only when the tests do not run as root.
    fs::create_directories(root / "ro");
    chmod((root / "ro").c_str(), 0555);
    bool readOnlyHolds = !std::ofstream(root / "ro" / "probe").is_open();
    if (readOnlyHolds) cases.push_back({"read-only folder", (root / "ro").string()});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EXPECT_FALSE(PlayerPrefs::Open(c.folder));
        ExpectWorksInMemory();
        PlayerPrefs::SetInt("more", 1);
        PlayerPrefs::DeleteKey("more");
        std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        const std::string head = "[PlayerPrefs] Cannot open " + c.folder + "/prefs.sqlite3: ";
        EXPECT_EQ(errors[0].rfind(head, 0), 0u) << errors[0];
        EXPECT_GT(errors[0].size(), head.size() + kNotice.size()) << "no reason given: " << errors[0];
        EXPECT_EQ(errors[0].substr(errors[0].size() - kNotice.size()), kNotice);
    }
    EXPECT_FALSE(fs::exists(root / "ro" / "prefs.sqlite3"));
}

TEST_F(PrefsTest, CorruptFileIsLeftUntouched) {
    fs::create_directories(dir);
    const fs::path file = fs::path(dir) / "prefs.sqlite3";
    std::string garbage(4096, '\0');
    std::mt19937 rng(1234);
    for (char& ch : garbage) ch = static_cast<char>(rng());
    std::ofstream(file, std::ios::binary) << garbage;

    EXPECT_FALSE(PlayerPrefs::Open(dir));
    ExpectWorksInMemory();
    PlayerPrefs::Close();

    EXPECT_EQ(Errors(), std::vector<std::string>{"[PlayerPrefs] Cannot open " + file.string() +
                                                 ": file is not a database" + kNotice});
    EXPECT_EQ(ReadBytes(file), garbage);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
}

TEST_F(PrefsTest, UnusableTableIsRefusedWithoutTouchingIt) {
    fs::create_directories(dir);
    const std::string file = dir + "/prefs.sqlite3";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE prefs (name TEXT); INSERT INTO prefs VALUES ('mine');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    EXPECT_FALSE(PlayerPrefs::Open(dir));
    ExpectWorksInMemory();
    PlayerPrefs::Close();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("[PlayerPrefs] Cannot open " + file + ": ", 0), 0u) << Errors()[0];

    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT name FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "mine");
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(other);
}

TEST_F(PrefsTest, WriteFailureSwitchesToMemoryKeepingValues) {
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetInt("before", 1);

    // Another hand removes the table under the open store.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE prefs", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    PlayerPrefs::SetInt("during", 2);
    PlayerPrefs::SetString("after", "three");
    PlayerPrefs::DeleteKey("before");
    PlayerPrefs::SetInt("before", 4);

    EXPECT_FALSE(PlayerPrefs::IsPersistent());
    EXPECT_EQ(PlayerPrefs::GetInt("before"), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("during"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("after"), "three");
    EXPECT_EQ(Errors(), std::vector<std::string>{"[PlayerPrefs] Cannot write " + dir +
                                                 "/prefs.sqlite3: no such table: prefs" + kNotice});
}

TEST_F(PrefsTest, BeforeOpenTheStoreIsInMemory) {
    ExpectWorksInMemory();
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
