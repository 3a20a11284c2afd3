/*
 * Checks that the SQLite store keeps what it is given, commits a batch as a whole, and notices
 * writes made through another connection. The first two tests write through one store, close it at
 * the end of an inner scope and read the file back through a second one, so the values checked
 * come from the file and not from memory. The last test keeps two stores open on one file at the
 * same time.
 */
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using server::PlayerRecord;
using server::SqliteStore;

// The numbers all differ, so two columns swapped on the way in or out would show up. The id and
// the credits keep their defaults.
PlayerRecord Sample(const std::string& guid, int64_t score) {
    PlayerRecord p;
    p.guid = guid;
    p.name = "Player";
    p.score = score;
    p.scoredAtMs = 11;
    p.attempts = 3;
    p.attemptsStampMs = 22;
    p.adAttempts = 2;
    p.adDay = 33;
    p.adCredits = 1;
    p.createdAtMs = 44;
    return p;
}

TEST(SqliteStoreTest, AReopenedFileHasEverythingThatWasWritten) {
    TempFolder dir;
    const auto file = dir / "rating.db";
    {
        SqliteStore store(file);
        // Text goes in as bound values, so quotes are only text.
        PlayerRecord tricky = Sample("x'); DROP TABLE players; --", 50);
        store.InsertPlayer(tricky);
        PlayerRecord plain = Sample("plain", 70);
        store.InsertPlayer(plain);
        // InsertPlayer takes the record by reference and leaves its id there; the winner below
        // needs that id.
        EXPECT_NE(tricky.id, plain.id);
        plain.score = 90;
        plain.adCredits = 0;
        // With the rollover's limit of 1600, the run at 1500 goes while 1600 and 1700 stay, which
        // shows that a run exactly at the limit is kept. The other player's runs at 1300 and 1400
        // are both older, so only 1400 stays, as the newest.
        plain.credits = {{1500, std::nullopt}, {1600, 77}, {1700, std::nullopt}};
        store.UpdatePlayer(plain);
        tricky.credits = {{1300, std::nullopt}, {1400, std::nullopt}};
        store.UpdatePlayer(tricky);

        server::WinnerRecord winner;
        winner.period = 1000;
        winner.playerId = plain.id;
        winner.guid = "plain";
        winner.score = 90;
        winner.decidedAtMs = 2000;
        // Runs started before 1600 are over, but for each player's newest (a phone asleep may hold it).
        store.Rollover("p:2000", winner, 2000, std::nullopt, 1600);
        // The result is the number of wins claimed. The second call finds none open and must leave
        // the first claim as it is, which the claim time of 3000 confirms after reopening.
        EXPECT_EQ(store.ClaimWins("plain", {"Иван", "Омск", "+7 900 000-00-00", 3000}), 1);
        EXPECT_EQ(store.ClaimWins("plain", {"Иван", "Омск", "+7", 3001}), 0);  // nothing left to claim

        store.PublishQuestions({1, "[1]", 10});
        store.PublishQuestions({2, "[2]", 20});
        store.SetMeta("ratingOpen", "0");
        store.SetMeta("gone", "x");
        store.DeleteMeta("gone");
    }
    SqliteStore store(file);
    const auto players = store.LoadPlayers();
    // The checks below go by index, so they also expect the players in the order of their
    // insertion.
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].guid, "x'); DROP TABLE players; --");
    EXPECT_EQ(players[0].score, 0);  // the rollover started the scores from zero
    EXPECT_EQ(players[0].scoredAtMs, 2000);
    EXPECT_EQ(players[1].guid, "plain");
    EXPECT_EQ(players[1].attempts, 3);
    EXPECT_EQ(players[1].attemptsStampMs, 22);
    EXPECT_EQ(players[1].adAttempts, 2);
    EXPECT_EQ(players[1].adDay, 33);
    EXPECT_EQ(players[1].adCredits, 0);
    EXPECT_EQ(players[1].createdAtMs, 44);
    EXPECT_EQ(players[0].credits, (std::vector<server::RunCredit>{{1400, std::nullopt}}));
    EXPECT_EQ(players[1].credits, (std::vector<server::RunCredit>{{1600, 77}, {1700, std::nullopt}}));

    const auto winners = store.Winners();
    ASSERT_EQ(winners.size(), 1u);
    // The winner's row keeps the 90 points although the rollover set the player's own score to
    // zero.
    EXPECT_EQ(winners[0].score, 90);
    ASSERT_TRUE(winners[0].claim.has_value());
    EXPECT_EQ(winners[0].claim->name, "Иван");
    EXPECT_EQ(winners[0].claim->number, "+7 900 000-00-00");
    EXPECT_EQ(winners[0].claim->claimedAtMs, 3000);

    ASSERT_TRUE(store.LatestQuestions().has_value());
    EXPECT_EQ(store.LatestQuestions()->version, 2);
    EXPECT_EQ(store.LatestQuestions()->plainJson, "[2]");
    EXPECT_EQ(store.GetMeta("period"), "p:2000");
    EXPECT_EQ(store.GetMeta("ratingOpen"), "0");
    EXPECT_FALSE(store.GetMeta("gone").has_value());
}

TEST(SqliteStoreTest, AGroupCommitStoresItsWritesInOrderAndAllOrNothing) {
    TempFolder dir;
    const auto file = dir / "rating.db";
    {
        SqliteStore store(file);
        PlayerRecord first = Sample("first", 10);
        first.id = 7;  // the rules give ids themselves
        PlayerRecord second = Sample("second", 20);
        second.id = 8;
        second.credits = {{1400, std::nullopt}, {1500, std::nullopt}};
        // Copied after the id is set, so that the later update finds the row with id 7.
        PlayerRecord firstLater = first;
        firstLater.score = 30;
        firstLater.scoredAtMs = 2500;
        // The flag in a PlayerWrite tells an insert (true) from an update (false). Order decides
        // the outcome: the rollover zeroes both scores, then the update gives the first player 30.
        // Were the update stored before the rollover, that score would be lost. A MetaWrite
        // without a value deletes the key set just before it.
        store.Commit({server::PlayerWrite{first, true}, server::PlayerWrite{second, true},
                      server::RolloverWrite{"p:2000", std::nullopt, 2000, std::nullopt, 1600},
                      server::PlayerWrite{firstLater, false}, server::MetaWrite{"ratingOpen", "0"},
                      server::MetaWrite{"ratingOpen", std::nullopt},
                      server::QuestionsWrite{{1, "[1]", 10}}});

        // A write that fails takes the whole batch with it.
        PlayerRecord clash = Sample("first", 99);  // the same guid again
        // The id is unused, so the repeated guid is the only thing that can clash. The meta write
        // stands first in the batch, and its absence after reopening shows that it was rolled
        // back.
        clash.id = 9;
        EXPECT_THROW(store.Commit({server::MetaWrite{"versionOfApp", "9"}, server::PlayerWrite{clash, true}}),
                     server::StoreError);
    }
    SqliteStore store(file);
    const auto players = store.LoadPlayers();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].id, 7);
    EXPECT_EQ(players[0].score, 30);  // written after the rollover
    EXPECT_EQ(players[0].scoredAtMs, 2500);
    EXPECT_EQ(players[1].id, 8);
    EXPECT_EQ(players[1].score, 0);
    // Started before 1600: gone, but for the player's newest run.
    EXPECT_EQ(players[1].credits, (std::vector<server::RunCredit>{{1500, std::nullopt}}));
    EXPECT_EQ(store.GetMeta("period"), "p:2000");
    EXPECT_FALSE(store.GetMeta("ratingOpen").has_value());
    EXPECT_FALSE(store.GetMeta("versionOfApp").has_value());
    ASSERT_TRUE(store.LatestQuestions().has_value());
    EXPECT_EQ(store.LatestQuestions()->plainJson, "[1]");
}

TEST(SqliteStoreTest, AnotherConnectionsWriteIsNoticed) {
    TempFolder dir;
    SqliteStore server(dir / "rating.db");
    SqliteStore admin(dir / "rating.db");
    // Opening the second store is not reported as a change.
    EXPECT_FALSE(server.ChangedElsewhere());
    server.SetMeta("own", "write");
    EXPECT_FALSE(server.ChangedElsewhere());  // its own writes are no news
    admin.SetMeta("ratingOpen", "0");
    EXPECT_TRUE(server.ChangedElsewhere());
    // Asking uses up the news: one write from elsewhere is reported once.
    EXPECT_FALSE(server.ChangedElsewhere());
}

}  // namespace
