// SPDX-License-Identifier: MIT
// A store that cannot be written: one message, measuring goes on, the user's file is never
// changed or lost, and once the store can be written every reading held meanwhile goes in.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "tests/history/history_fixture.h"

namespace {

void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A store with `count` readings written and closed.
void MakeStore(const std::string& path, int count) {
    CHistorySink sink(path, {});
    SessionDriver session(sink);
    for (int i = 0; i < count; ++i) {
        session.Reading();
    }
}

// Six readings and a tick, then one attempt of the writer.
bool TickOnce(CHistorySink& sink, SessionDriver& session) {
    for (int i = 0; i < 6; ++i) {
        session.Reading();
    }
    session.Tick();
    return sink.Sync();
}

struct Blocker {
    const char* name;
    // Puts something in the store's place; returns what the user's file holds.
    std::function<std::string(const std::string& path)> block;
    std::function<void(const std::string& path)> unblock;
    const char* said;
};

const Blocker kBlockers[] = {
    {"TextFile",
     [](const std::string& path) {
         Put(path, "voltage;current\n12.0;0.5\n");
         return Contents(path);
     },
     [](const std::string& path) { fs::rename(path, path + ".mine"); },
     "is not a history store of TolvexUSB; it is left as it is"},
    {"AnotherProgramsDatabase",
     [](const std::string& path) {
         Sql(path, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me')");
         return Contents(path);
     },
     [](const std::string& path) { fs::rename(path, path + ".mine"); },
     "is not a history store of TolvexUSB"},
    {"NewerSchema",
     [](const std::string& path) {
         MakeStore(path, 3);
         Sql(path, "PRAGMA user_version = 99");
         return Contents(path);
     },
     [](const std::string& path) { fs::rename(path, path + ".mine"); },
     "was written by a newer version of TolvexUSB; it is left as it is (schema 99)"},
    {"Folder",
     [](const std::string& path) {
         fs::create_directory(path);
         Put(fs::path(path) / "inside.txt", "mine");
         return Contents(fs::path(path) / "inside.txt");
     },
     [](const std::string& path) { fs::rename(path, path + ".mine"); },
     "is a folder, not a history store"},
};

class BlockerTest : public ::testing::TestWithParam<Blocker> {};

TEST_P(BlockerTest, NothingIsLostAndTheUsersFileIsLeftAsItIs) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    const std::string before = GetParam().block(path);
    Messages messages;
    CHistorySink sink(path, messages.Handler());
    SessionDriver session(sink);
    EXPECT_FALSE(TickOnce(sink, session));
    EXPECT_FALSE(TickOnce(sink, session));
    ASSERT_EQ(messages.said.size(), 1u) << messages.All();
    EXPECT_NE(messages.said[0].find(path + " " + GetParam().said), std::string::npos)
        << messages.said[0];
    EXPECT_EQ(sink.GetCounts().held, 12);

    GetParam().unblock(path);
    EXPECT_TRUE(TickOnce(sink, session));
    sink.Close();
    ASSERT_EQ(messages.said.size(), 2u) << messages.All();
    EXPECT_EQ(messages.said[1], "history store " + path + " is written again; no reading was lost");
    EXPECT_EQ(AllReadings(path).size(), 18u);
    const fs::path kept = fs::path(path + ".mine");
    EXPECT_EQ(fs::is_directory(kept) ? Contents(kept / "inside.txt") : Contents(kept), before);
}

INSTANTIATE_TEST_SUITE_P(Blockers, BlockerTest, ::testing::ValuesIn(kBlockers),
                         [](const auto& info) { return std::string(info.param.name); });

// Its schema page overwritten: SQLite's header is there, the rest is not a store.
std::string Damage(const std::string& path) {
    std::string bytes = Contents(path);
    for (std::size_t i = 100; i < 4096 && i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(0xA5 ^ i);
    }
    Put(path, bytes);
    return bytes;
}

TEST(HistoryFaults, ADamagedStoreIsKeptAsideAndAFreshOneStarts) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    MakeStore(path, 40);
    const std::string damaged = Damage(path);
    Messages messages;
    {
        CHistorySink sink(path, messages.Handler());
        SessionDriver session(sink);
        EXPECT_TRUE(TickOnce(sink, session));
    }
    ASSERT_EQ(messages.said.size(), 1u) << messages.All();
    const std::string& said = messages.said[0];
    const std::string prefix = "history store " + path + " was damaged; it is kept as ";
    ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
    const std::string keptAs =
        said.substr(prefix.size(), said.find(' ', prefix.size()) - prefix.size());
    EXPECT_EQ(said, prefix + keptAs + " and a fresh store has started");
    EXPECT_EQ(keptAs.rfind(path + ".damaged-", 0), 0u);
    EXPECT_EQ(Contents(keptAs), damaged);
    EXPECT_EQ(AllReadings(path).size(), 6u);

    // Damaged again: the first one kept stays, the second gets a name of its own.
    Damage(path);
    Messages again;
    {
        CHistorySink sink(path, again.Handler());
        SessionDriver session(sink);
        EXPECT_TRUE(TickOnce(sink, session));
    }
    EXPECT_TRUE(again.Any("was damaged; it is kept as")) << again.All();
    EXPECT_EQ(Contents(keptAs), damaged);
    int keptCount = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
        keptCount += name.find(".damaged-") != std::string::npos && !companion ? 1 : 0;
    }
    EXPECT_EQ(keptCount, 2);
}

TEST(HistoryFaults, ALockedStoreIsWrittenOnceTheLockGoes) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    MakeStore(path, 6);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    Messages messages;
    CHistorySink sink(path, messages.Handler());
    SessionDriver session(sink);
    EXPECT_FALSE(TickOnce(sink, session));
    ASSERT_EQ(messages.said.size(), 1u) << messages.All();
    EXPECT_EQ(messages.said[0], "history store " + path +
                                    " is locked by another program; measuring goes on and "
                                    "readings are held until it can be written");
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(TickOnce(sink, session));
    sink.Close();
    EXPECT_EQ(AllReadings(path).size(), 18u);
    EXPECT_TRUE(messages.Any("is written again; no reading was lost")) << messages.All();
}

TEST(HistoryFaults, AReaderSaysWhatIsWrongWithoutTouchingTheFile) {
    TempFolder folder;
    const struct {
        const char* name;
        const char* content;
        const char* said;
    } cases[] = {
        {"missing.sqlite", nullptr, "does not exist"},
        {"text.sqlite", "just text\n", "is not a history store of TolvexUSB"},
        {"empty.sqlite", "", "is not a history store of TolvexUSB"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.File(c.name);
        if (c.content != nullptr) {
            Put(path, c.content);
        }
        CHistoryStore store;
        const StoreStatus status = store.Open(path, CHistoryStore::Mode::kRead);
        EXPECT_FALSE(store.IsOpen()) << c.name;
        EXPECT_NE(status.message.find(c.said), std::string::npos) << status.message;
        EXPECT_EQ(fs::exists(path), c.content != nullptr);
        if (c.content != nullptr) {
            EXPECT_EQ(Contents(path), c.content);
        }
    }
}

}  // namespace
