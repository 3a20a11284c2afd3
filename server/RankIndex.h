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
    void Load(std::vector<Loaded> players);
    void Remove(int64_t playerId);
    void Clear();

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
    std::unique_ptr<Tree> tree_;
};

}  // namespace server
