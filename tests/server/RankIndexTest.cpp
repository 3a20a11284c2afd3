#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// A period's end: every player at 0 at once. The index must rank exactly as if each had been set
// to 0 one by one, through every mix of changes after it (and after another reset), including
// new players at the reset's very moment, ids that come out of order and a start-up's load of
// everything at once (most players at one reset's key: they go in the band, the rest in the tree).
TEST(RankIndexTest, AResetOfEveryPlayerRanksAsSettingEachToZeroDoes) {
  struct Key {
    int64_t score, at, id;
    bool operator<(const Key& o) const {
      if (score != o.score) return score > o.score;
      if (at != o.at) return at < o.at;
      return id < o.id;
    }
  };
  std::mt19937 random(20261225);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    RankIndex index;
    std::map<int64_t, Key> model;
    int64_t nextId = 1;
    int64_t clock = 1000;
    auto set = [&](int64_t id, int64_t score, int64_t at) {
      index.Set(id, score, at);
      model[id] = Key{score, at, id};
    };
    for (int step = 0; step < 400; ++step) {
      const int what = std::uniform_int_distribution<int>(0, 99)(random);
      clock += std::uniform_int_distribution<int>(0, 2)(random);
      if (what < 3) {
        auto garbage = index.ResetAll(clock);
        for (auto& [id, key] : model) key = Key{0, clock, id};
      } else if (what < 5) {
        // A start-up: everything loaded at once (most at one reset's key, as after an end).
        std::vector<RankIndex::Loaded> all;
        for (const auto& [id, key] : model) all.push_back({id, key.score, key.at});
        std::shuffle(all.begin(), all.end(), random);
        index.Load(all);
      } else if (what < 20 || model.empty()) {
        set(nextId++, 0, clock);  // a new player (sometimes at the reset's moment)
      } else if (what < 22) {
        // an id below the highest, as an import might give
        const int64_t id = -std::uniform_int_distribution<int64_t>(1, 1000)(random);
        if (!model.count(id)) set(id, std::uniform_int_distribution<int64_t>(0, 3)(random), clock);
      } else if (what < 25) {
        auto it =
            std::next(model.begin(), std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random));
        index.Remove(it->first);
        model.erase(it);
      } else {
        auto it =
            std::next(model.begin(), std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random));
        set(it->first, it->second.score + std::uniform_int_distribution<int64_t>(0, 3)(random), clock);
      }
      if (step % 20 != 0) continue;
      std::vector<Key> order;
      for (const auto& [id, key] : model) order.push_back(key);
      std::sort(order.begin(), order.end());
      ASSERT_EQ(index.Size(), order.size());
      for (std::size_t place = 1; place <= order.size(); ++place) {
        ASSERT_EQ(index.PlaceOf(order[place - 1].id), place);
        const auto at = index.AtPlace(place);
        ASSERT_TRUE(at.has_value());
        ASSERT_EQ(at->playerId, order[place - 1].id);
        ASSERT_EQ(at->score, order[place - 1].score);
      }
      EXPECT_FALSE(index.AtPlace(order.size() + 1).has_value());
      const auto top = index.Top(10);
      ASSERT_EQ(top.size(), std::min<std::size_t>(10, order.size()));
      for (std::size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i].playerId, order[i].id);
      EXPECT_FALSE(index.Contains(nextId));
    }
  }
}

}  // namespace
