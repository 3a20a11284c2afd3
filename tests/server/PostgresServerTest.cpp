// The tests' own PostgreSQL server (tests/support/PostgresServer): made, used, restarted, removed.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/PostgresServer.h"

namespace {

TEST(PostgresServerTest, StartsOnLoopbackKeepsDataOverARestartAndRemovesItsFolder) {
    ZUMI_SKIP_WITHOUT_POSTGRES();
    std::filesystem::path folder;
    {
        testsupport::PostgresServer pg;
        folder = pg.Folder();
        const std::string url = pg.CreateDatabase();
        EXPECT_EQ(url.rfind("postgresql://zumi:" + pg.Password() + "@127.0.0.1:" + std::to_string(pg.Port()) + "/zumi_1", 0), 0u)
            << url;
        pg.Sql("zumi_1", "CREATE TABLE t(v INTEGER); INSERT INTO t VALUES (41), (1)");
        EXPECT_EQ(pg.Sql("zumi_1", "SELECT sum(v) FROM t"), "42\n");

        pg.Stop(true);  // as after a crash
        EXPECT_FALSE(pg.Running());
        EXPECT_THROW(pg.Sql("zumi_1", "SELECT 1"), std::runtime_error);
        pg.Start();
        EXPECT_EQ(pg.Sql("zumi_1", "SELECT sum(v) FROM t"), "42\n");
        // An unknown database is an error, not an empty answer.
        EXPECT_THROW(pg.Sql("no_such_database", "SELECT 1"), std::runtime_error);
        EXPECT_TRUE(std::filesystem::exists(folder / "data"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
