#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "server/RankIndex.h"

namespace {

using server::RankIndex;

TEST(RankIndexTest, PlacesAreOneBasedHighestFirstAndTiesGoToTheEarlierScore) {
    RankIndex index;
    index.Set(1, 100, 5000);
    index.Set(2, 300, 9000);
    index.Set(3, 100, 1000);  // reached 100 before player 1
    index.Set(4, 100, 1000);  // same score, same moment: the lower id first
    EXPECT_EQ(index.PlaceOf(2), 1u);
    EXPECT_EQ(index.PlaceOf(3), 2u);
    EXPECT_EQ(index.PlaceOf(4), 3u);
    EXPECT_EQ(index.PlaceOf(1), 4u);
    EXPECT_FALSE(index.PlaceOf(99).has_value());
    ASSERT_TRUE(index.AtPlace(1).has_value());
    EXPECT_EQ(index.AtPlace(1)->playerId, 2);
    EXPECT_EQ(index.AtPlace(4)->score, 100);
    EXPECT_FALSE(index.AtPlace(0).has_value());
    EXPECT_FALSE(index.AtPlace(5).has_value());
}

TEST(RankIndexTest, MovingAndRemovingPlayersKeepsTheOrder) {
    RankIndex index;
    for (int64_t id = 1; id <= 20; ++id) index.Set(id, id * 10, 0);
    index.Set(1, 1000, 1);  // from last to first
    EXPECT_EQ(index.PlaceOf(1), 1u);
    EXPECT_EQ(index.PlaceOf(20), 2u);
    index.Remove(20);
    index.Remove(20);  // twice is harmless
    EXPECT_EQ(index.Size(), 19u);
    EXPECT_EQ(index.PlaceOf(19), 2u);
    const auto top = index.Top(3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].playerId, 1);
    EXPECT_EQ(top[2].playerId, 18);
    EXPECT_EQ(index.Top(100).size(), 19u);
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_TRUE(index.Top(10).empty());
}

TEST(RankIndexTest, LoadingAllPlayersAtOnceRanksThemAsSettingEachDoes) {
    std::mt19937 random(7);
    std::vector<RankIndex::Loaded> players;
    RankIndex oneByOne;
    for (int64_t id = 1; id <= 2000; ++id) {
        // Few distinct scores and moments: many ties, broken by time and then id.
        const int64_t score = random() % 20, at = random() % 5;
        players.push_back({id, score, at});
        oneByOne.Set(id, score, at);
    }
    std::shuffle(players.begin(), players.end(), random);
    RankIndex loaded;
    loaded.Set(9999, 1'000'000, 0);  // what was there before goes
    loaded.Load(players);
    ASSERT_EQ(loaded.Size(), oneByOne.Size());
    EXPECT_FALSE(loaded.Contains(9999));
    for (int64_t id = 1; id <= 2000; ++id) EXPECT_EQ(loaded.PlaceOf(id), oneByOne.PlaceOf(id)) << id;
    loaded.Set(5, 50, 0);  // and it moves players like any other index
    oneByOne.Set(5, 50, 0);
    EXPECT_EQ(loaded.PlaceOf(5), 1u);
    EXPECT_EQ(loaded.AtPlace(2)->playerId, oneByOne.AtPlace(2)->playerId);
}

}  // namespace
