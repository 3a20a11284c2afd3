#include "server/RankIndex.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_map>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

namespace server {

namespace {
// (negated score, time reached, id): ascending order is the rating order.
using Key = std::tuple<int64_t, int64_t, int64_t>;
using OrderTree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;
}  // namespace

struct RankIndex::Tree {
    OrderTree ordered;
    std::unordered_map<int64_t, Key> keys;
};

RankIndex::RankIndex() : tree_(std::make_unique<Tree>()) {}
RankIndex::~RankIndex() = default;
RankIndex::RankIndex(RankIndex&&) noexcept = default;
RankIndex& RankIndex::operator=(RankIndex&&) noexcept = default;

void RankIndex::Set(int64_t playerId, int64_t score, int64_t reachedAtMs) {
    const Key key{-score, reachedAtMs, playerId};
    auto [it, inserted] = tree_->keys.try_emplace(playerId, key);
    if (!inserted) {
        if (it->second == key) return;
        tree_->ordered.erase(it->second);
        it->second = key;
    }
    tree_->ordered.insert(key);
}

void RankIndex::Load(std::vector<Loaded> players) {
    Clear();
    std::vector<Key> keys;
    keys.reserve(players.size());
    tree_->keys.reserve(players.size());
    for (const Loaded& p : players) {
        const Key key{-p.score, p.reachedAtMs, p.playerId};
        if (tree_->keys.try_emplace(p.playerId, key).second) keys.push_back(key);
    }
    // Inserting in order keeps the path the tree walks in the cache (random order misses it
    // at every level).
    std::sort(keys.begin(), keys.end());
    for (const Key& key : keys) tree_->ordered.insert(key);
}

void RankIndex::Remove(int64_t playerId) {
    const auto it = tree_->keys.find(playerId);
    if (it == tree_->keys.end()) return;
    tree_->ordered.erase(it->second);
    tree_->keys.erase(it);
}

void RankIndex::Clear() {
    tree_->ordered.clear();
    tree_->keys.clear();
}

std::size_t RankIndex::Size() const { return tree_->keys.size(); }

bool RankIndex::Contains(int64_t playerId) const { return tree_->keys.count(playerId) != 0; }

std::optional<std::size_t> RankIndex::PlaceOf(int64_t playerId) const {
    const auto it = tree_->keys.find(playerId);
    if (it == tree_->keys.end()) return std::nullopt;
    return tree_->ordered.order_of_key(it->second) + 1;
}

std::optional<RankIndex::Entry> RankIndex::AtPlace(std::size_t place) const {
    if (place == 0 || place > tree_->ordered.size()) return std::nullopt;
    const Key& key = *tree_->ordered.find_by_order(place - 1);
    return Entry{std::get<2>(key), -std::get<0>(key)};
}

std::vector<RankIndex::Entry> RankIndex::Top(std::size_t count) const {
    std::vector<Entry> top;
    for (auto it = tree_->ordered.begin(); it != tree_->ordered.end() && top.size() < count; ++it)
        top.push_back(Entry{std::get<2>(*it), -std::get<0>(*it)});
    return top;
}

}  // namespace server
