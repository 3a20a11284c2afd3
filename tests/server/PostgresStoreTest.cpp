// What only the PostgreSQL store has: its migrations, its connections and their failures, and
// the database's name in the log.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServerTestSupport.h"
#include "server/Database.h"
#include "server/pg/PostgresDatabase.h"
#include "server/pg/PostgresStore.h"
#include "tests/support/PostgresServer.h"

namespace {

using server::pg::PostgresStore;

TEST(DatabaseUrlTest, ThePasswordIsMaskedWhereverTheUrlHoldsOne) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"postgresql://zumi:s3cr3t@db.example:5432/zumi", "postgresql://zumi:***@db.example:5432/zumi"},
      {"postgresql://zumi:p%40ss@10.0.0.5/zumi?sslmode=require",
       "postgresql://zumi:***@10.0.0.5/zumi?sslmode=require"},
      {"postgresql://zumi:raw@pass@host/db", "postgresql://zumi:***@host/db"},
      {"postgresql://host/db?user=zumi&password=s3cr3t&sslmode=verify-full",
       "postgresql://host/db?user=zumi&password=***&sslmode=verify-full"},
      {"postgresql://zumi@host:5432/db", "postgresql://zumi@host:5432/db"},
      {"postgres://host/db", "postgres://host/db"},
      {"/var/lib/zumi/rating.db", "/var/lib/zumi/rating.db"},
      {"rating.db", "rating.db"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(server::MaskDatabaseUrl(url), shown) << url;
  EXPECT_TRUE(server::IsDatabaseUrl("postgresql://h/d"));
  EXPECT_FALSE(server::IsDatabaseUrl("C:/rating.db"));
  EXPECT_FALSE(server::IsDatabaseUrl("./rating.db"));
}

TEST(DatabaseUrlTest, AUrlNoStoreTakesIsRefusedByName) {
  server::Settings settings;
  settings.databasePath = "mysql://zumi:s3cr3t@host/db";
  try {
    server::OpenDatabase(settings, server::pg::OpenPostgresDatabase);
    FAIL() << "opened";
  } catch (const server::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("mysql://zumi:***@host/db"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();
  }
  // Without the PostgreSQL library (the game's own server) a postgresql:// URL is refused too.
  settings.databasePath = "postgresql://zumi:s3cr3t@host/db";
  EXPECT_THROW(server::OpenDatabase(settings), server::StoreError);
  EXPECT_NE(server::OpenDatabase(settings, server::pg::OpenPostgresDatabase), nullptr);
}

class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZUMI_SKIP_WITHOUT_POSTGRES();
    pg = std::make_unique<testsupport::PostgresServer>(testsupport::PostgresOptions{.fsync = false});
    url = pg->CreateDatabase("zumi");
  }
  std::unique_ptr<testsupport::PostgresServer> pg;
  std::string url;
};

TEST_F(PostgresStoreTest, MigrationsRunOnceEvenForServersStartingTogether) {
  constexpr int kServers = 6;
  std::atomic<int> opened{0};
  std::vector<std::thread> starts;
  std::vector<std::string> failures(kServers);
  for (int i = 0; i < kServers; ++i)
    starts.emplace_back([&, i] {
      try {
        PostgresStore store(url);
        ++opened;
      } catch (const std::exception& e) {
        failures[i] = e.what();
      }
    });
  for (auto& t : starts) t.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  EXPECT_EQ(opened, kServers);
  EXPECT_EQ(pg->Sql("zumi", "SELECT version, name FROM schema_migrations ORDER BY version"),
            "1|001_base.sql\n2|002_change_feed.sql\n");
  EXPECT_EQ(pg->Sql("zumi", "SELECT count(*) FROM changes"), "1\n");
}

TEST_F(PostgresStoreTest, ADatabaseOfANewerServerIsRefusedUntouched) {
  { PostgresStore store(url); }
  pg->Sql("zumi", "INSERT INTO schema_migrations VALUES (99, '099_future.sql', 0)");
  try {
    PostgresStore store(url);
    FAIL() << "opened";
  } catch (const server::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("newer zumi-server (schema 99, this one knows 2)"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(pg->Sql("zumi", "SELECT count(*) FROM schema_migrations"), "3\n");
}

TEST_F(PostgresStoreTest, AWrongPasswordOrAnAbsentServerSaysSoWithoutThePassword) {
  const std::string wrong =
      "postgresql://zumi:not-the-password-xyz@127.0.0.1:" + std::to_string(pg->Port()) + "/zumi";
  try {
    PostgresStore store(wrong);
    FAIL() << "connected";
  } catch (const server::StoreError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
    EXPECT_EQ(message.find("not-the-password-xyz"), std::string::npos) << message;
  }
  pg->Stop();
  try {
    PostgresStore store(url, {.poolSize = 1, .connectTimeoutMs = 2000});
    FAIL() << "connected";
  } catch (const server::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot connect to the database"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find(pg->Password()), std::string::npos) << e.what();
  }
}

TEST_F(PostgresStoreTest, CallsFailClearlyWhileTheDatabaseIsDownAndWorkAgainWhenItIsBack) {
  PostgresStore store(url, {.poolSize = 2});
  server::PlayerRecord p;
  p.guid = "before";
  store.InsertPlayer(p);

  pg->Stop(true);  // as after a crash of the database
  server::PlayerRecord during;
  during.guid = "during";
  EXPECT_THROW(store.InsertPlayer(during), server::StoreError);
  EXPECT_THROW(store.LoadPlayers(), server::StoreError);

  pg->Start();
  // Each connection of the pool that lost its server is opened again at its next use.
  std::vector<server::PlayerRecord> players;
  for (int i = 0; i < 3 && players.empty(); ++i) {
    try {
      players = store.LoadPlayers();
    } catch (const server::StoreError&) {}
  }
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].guid, "before");
  server::PlayerRecord after;
  after.guid = "after";
  store.InsertPlayer(after);
  EXPECT_EQ(store.LoadPlayers().size(), 2u);
}

// A batch far larger than one pipeline's chunk of statements: every write in, or none.
TEST_F(PostgresStoreTest, ALargeGroupCommitIsOneTransactionWhateverItsSize) {
  PostgresStore store(url, {.poolSize = 1});
  std::vector<server::StoreWrite> inserts;
  for (int i = 1; i <= 400; ++i) {
    server::PlayerRecord p;
    p.id = i;
    p.guid = "g" + std::to_string(i);
    p.credits = {{i, std::nullopt}, {i + 1, 5}};
    inserts.push_back(server::PlayerWrite{p, true});
  }
  store.Commit(inserts);
  std::vector<server::StoreWrite> updates;
  for (int i = 1; i <= 400; ++i) {
    server::PlayerRecord p;
    p.id = i;
    p.guid = "g" + std::to_string(i);
    p.score = 1000 + i;
    updates.push_back(server::PlayerWrite{p, false});
  }
  server::PlayerRecord clash;
  clash.id = 401;
  clash.guid = "g7";  // taken: fails after the first chunks have run
  updates.insert(updates.begin() + 350, server::PlayerWrite{clash, true});
  EXPECT_THROW(store.Commit(updates), server::StoreError);
  auto players = store.LoadPlayers();
  ASSERT_EQ(players.size(), 400u);
  for (const auto& p : players) {
    EXPECT_EQ(p.score, 0) << p.id;
    EXPECT_EQ(p.credits.size(), 2u) << p.id;
  }
  updates.erase(updates.begin() + 350);
  store.Commit(updates);
  players = store.LoadPlayers();
  for (const auto& p : players) {
    EXPECT_EQ(p.score, 1000 + p.id);
    EXPECT_TRUE(p.credits.empty());
  }
}

TEST_F(PostgresStoreTest, ManyThreadsShareThePoolWithoutLosingAWrite) {
  PostgresStore store(url, {.poolSize = 3});
  constexpr int kThreads = 8, kEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        server::PlayerRecord p;
        p.guid = "t" + std::to_string(t) + "-" + std::to_string(i);
        store.InsertPlayer(p);
        p.score = i;
        p.credits = {{i, std::nullopt}};
        store.UpdatePlayer(p);
      }
    });
  for (auto& t : threads) t.join();
  const auto players = store.LoadPlayers();
  ASSERT_EQ(players.size(), static_cast<std::size_t>(kThreads * kEach));
  int64_t total = 0;
  for (const auto& p : players) {
    total += p.score;
    EXPECT_EQ(p.credits.size(), 1u);
  }
  EXPECT_EQ(total, kThreads * (kEach * (kEach - 1) / 2));
  EXPECT_LE(std::stoi(pg->Sql(
                "zumi",
                "SELECT count(*) FROM pg_stat_activity WHERE datname = 'zumi' AND pid <> pg_backend_pid()")),
            3);
}

}  // namespace
