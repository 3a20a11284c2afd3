#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace server {

// Players ordered by score, highest first; equal scores are ordered by who reached the score
// first, then by player id, so every place is distinct and the first place is one player.
// An order-statistics tree: a place and the player at a place each cost log(players).
//
// A period's end puts every player at score 0 at once (ResetAll). Those players are kept apart
// from the tree, as a band ordered by id (a Fenwick tree over the ids), so the reset costs a pass
// over a few bytes a player instead of a million tree insertions; a player leaves the band for
// the tree at the first change.
class RankIndex {
 public:
  RankIndex();
  ~RankIndex();
  RankIndex(RankIndex&&) noexcept;
  RankIndex& operator=(RankIndex&&) noexcept;

  // Adds the player, or moves it when already present.
  void Set(int64_t playerId, int64_t score, int64_t reachedAtMs);

  struct Loaded {
    int64_t playerId;
    int64_t score;
    int64_t reachedAtMs;
  };
  // Replaces the whole index with these players (ids distinct), as Set of each would, but
  // in the tree's order: a million players in a fraction of the time of one Set each.
  void Load(const std::vector<Loaded>& players);
  void Remove(int64_t playerId);
  void Clear();
  // Every player now has score 0, reached at `reachedAtMs`, as Set of each would. Returns the
  // old structures, to be freed where their cost (a pass over every node) stalls nobody.
  [[nodiscard]] std::shared_ptr<void> ResetAll(int64_t reachedAtMs);

  std::size_t Size() const;
  bool Contains(int64_t playerId) const;
  // 1-based place; nullopt for an unknown player.
  std::optional<std::size_t> PlaceOf(int64_t playerId) const;

  struct Entry {
    int64_t playerId;
    int64_t score;
  };
  // The player at a 1-based place; nullopt past the last place.
  std::optional<Entry> AtPlace(std::size_t place) const;
  // The first `count` places (fewer when there are fewer players).
  std::vector<Entry> Top(std::size_t count) const;

 private:
  struct Tree;
  struct Band;
  std::unique_ptr<Tree> tree_;
  std::unique_ptr<Band> band_;
};

}  // namespace server
