#include "server/RankIndex.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

namespace server {

namespace {
// (negated score, time reached, id): ascending order is the rating order.
using Key = std::tuple<int64_t, int64_t, int64_t>;
using OrderTree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;
constexpr int64_t kLowestId = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighestId = std::numeric_limits<int64_t>::max();
}  // namespace

struct RankIndex::Tree {
  OrderTree ordered;
  std::unordered_map<int64_t, Key> keys;
};

// The players at (score 0, reached `at`) since the last ResetAll, ordered by id among themselves.
struct RankIndex::Band {
  std::vector<int64_t> ids;      // every id ever in the index, ascending
  std::vector<uint8_t> present;  // by position in `ids`: in the index (tree or band)
  std::vector<uint8_t> member;   // by position: in the band
  std::vector<int32_t> fenwick;  // members, 1-based over positions [0, covered)
  std::size_t covered = 0;       // positions the band spans (the ids at the last reset)
  std::size_t count = 0;
  int64_t at = 0;

  std::optional<std::size_t> PositionOf(int64_t id) const {
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id) return std::nullopt;
    return static_cast<std::size_t>(it - ids.begin());
  }
  bool Holds(int64_t id) const {
    const auto pos = PositionOf(id);
    return pos && member[*pos];
  }
  // Members with an id below `id`.
  std::size_t CountBelow(int64_t id) const {
    std::size_t pos = static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
    std::size_t sum = 0;
    for (pos = std::min(pos, covered); pos > 0; pos &= pos - 1) sum += static_cast<std::size_t>(fenwick[pos]);
    return sum;
  }
  // Band members with a key before `key`.
  std::size_t CountBefore(const Key& key) const {
    const auto band = std::pair<int64_t, int64_t>(0, at);
    const auto of = std::pair(std::get<0>(key), std::get<1>(key));
    if (of < band) return 0;
    if (band < of) return count;
    return CountBelow(std::get<2>(key));
  }
  void Take(std::size_t pos) {
    member[pos] = 0;
    for (std::size_t i = pos + 1; i <= covered; i += i & (~i + 1)) --fenwick[i];
    --count;
  }
  // The id of the k-th member (1-based) in id order.
  int64_t Kth(std::size_t k) const {
    std::size_t pos = 0;
    for (std::size_t step = std::bit_floor(covered); step > 0; step >>= 1) {
      if (pos + step <= covered && static_cast<std::size_t>(fenwick[pos + step]) < k) {
        pos += step;
        k -= static_cast<std::size_t>(fenwick[pos]);
      }
    }
    return ids[pos];
  }
  // The band becomes `members` (by position), all at (0, reachedAt).
  void Reset(int64_t reachedAt, std::vector<uint8_t> members) {
    at = reachedAt;
    covered = ids.size();
    member = std::move(members);
    fenwick.assign(covered + 1, 0);
    count = 0;
    // The linear build: each node adds itself to its parent.
    for (std::size_t i = 1; i <= covered; ++i) {
      fenwick[i] += member[i - 1];
      count += member[i - 1];
      if (const std::size_t parent = i + (i & (~i + 1)); parent <= covered) fenwick[parent] += fenwick[i];
    }
  }
};

RankIndex::RankIndex() : tree_(std::make_unique<Tree>()), band_(std::make_unique<Band>()) {}
RankIndex::~RankIndex() = default;
RankIndex::RankIndex(RankIndex&&) noexcept = default;
RankIndex& RankIndex::operator=(RankIndex&&) noexcept = default;

void RankIndex::Set(int64_t playerId, int64_t score, int64_t reachedAtMs) {
  Band& band = *band_;
  std::optional<std::size_t> pos = band.PositionOf(playerId);
  if (!pos) {
    if (!band.ids.empty() && playerId < band.ids.back() && band.count > 0) {
      // An id below the highest one (never from the rules, which count ids up): the band's
      // positions would move, so its members go into the tree first.
      for (std::size_t i = 0; i < band.covered; ++i) {
        if (!band.member[i]) continue;
        const Key key{0, band.at, band.ids[i]};
        tree_->keys.emplace(band.ids[i], key);
        tree_->ordered.insert(key);
      }
      std::fill(band.member.begin(), band.member.end(), 0);
      band.fenwick.assign(1, 0);
      band.covered = band.count = 0;
    }
    const auto at = std::lower_bound(band.ids.begin(), band.ids.end(), playerId);
    pos = static_cast<std::size_t>(at - band.ids.begin());
    band.ids.insert(at, playerId);
    band.present.insert(band.present.begin() + static_cast<std::ptrdiff_t>(*pos), 0);
    band.member.insert(band.member.begin() + static_cast<std::ptrdiff_t>(*pos), 0);
  }
  band.present[*pos] = 1;
  if (band.member[*pos]) {
    if (score == 0 && reachedAtMs == band.at) return;
    band.Take(*pos);
  }
  const Key key{-score, reachedAtMs, playerId};
  auto [it, inserted] = tree_->keys.try_emplace(playerId, key);
  if (!inserted) {
    if (it->second == key) return;
    tree_->ordered.erase(it->second);
    it->second = key;
  }
  tree_->ordered.insert(key);
}

void RankIndex::Load(const std::vector<Loaded>& players) {
  Clear();
  // After a period's end most players share one key, (0, the end's time): they go in the band,
  // not the tree, so a start-up then builds a small tree.
  std::unordered_map<int64_t, std::size_t> zeroAt;
  for (const Loaded& p : players)
    if (p.score == 0) ++zeroAt[p.reachedAtMs];
  int64_t bandAt = 0;
  std::size_t most = 0;
  for (const auto& [at, count] : zeroAt)
    if (count > most || (count == most && at < bandAt)) {
      most = count;
      bandAt = at;
    }
  const bool banded = most >= 2;

  std::vector<Key> keys;
  keys.reserve(players.size());
  std::vector<int64_t> bandIds;
  Band& band = *band_;
  band.ids.reserve(players.size());
  for (const Loaded& p : players) {
    const Key key{-p.score, p.reachedAtMs, p.playerId};
    if (banded && p.score == 0 && p.reachedAtMs == bandAt) {
      bandIds.push_back(p.playerId);
    } else if (tree_->keys.try_emplace(p.playerId, key).second) {
      keys.push_back(key);
    } else {
      continue;
    }
    band.ids.push_back(p.playerId);
  }
  std::sort(band.ids.begin(), band.ids.end());
  // Ids are distinct: a repeated one keeps its first entry.
  band.ids.erase(std::unique(band.ids.begin(), band.ids.end()), band.ids.end());
  band.present.assign(band.ids.size(), 1);
  band.member.assign(band.ids.size(), 0);
  if (banded) {
    std::sort(bandIds.begin(), bandIds.end());
    std::vector<uint8_t> members(band.ids.size(), 0);
    std::size_t pos = 0;
    for (const int64_t id : bandIds) {
      while (band.ids[pos] != id) ++pos;
      if (!tree_->keys.count(id)) members[pos] = 1;
    }
    band.Reset(bandAt, std::move(members));
  }
  // Inserting in order keeps the path the tree walks in the cache (random order misses it
  // at every level).
  std::sort(keys.begin(), keys.end());
  for (const Key& key : keys) tree_->ordered.insert(key);
}

void RankIndex::Remove(int64_t playerId) {
  Band& band = *band_;
  const auto pos = band.PositionOf(playerId);
  if (!pos || !band.present[*pos]) return;
  band.present[*pos] = 0;  // the id keeps its place in `ids`, so no position moves
  if (band.member[*pos]) return band.Take(*pos);
  const auto it = tree_->keys.find(playerId);
  tree_->ordered.erase(it->second);
  tree_->keys.erase(it);
}

void RankIndex::Clear() {
  tree_ = std::make_unique<Tree>();
  band_ = std::make_unique<Band>();
}

std::shared_ptr<void> RankIndex::ResetAll(int64_t reachedAtMs) {
  std::shared_ptr<Tree> old = std::move(tree_);
  tree_ = std::make_unique<Tree>();
  band_->Reset(reachedAtMs, band_->present);
  return old;
}

std::size_t RankIndex::Size() const { return tree_->keys.size() + band_->count; }

bool RankIndex::Contains(int64_t playerId) const {
  return tree_->keys.count(playerId) != 0 || band_->Holds(playerId);
}

std::optional<std::size_t> RankIndex::PlaceOf(int64_t playerId) const {
  const Band& band = *band_;
  if (const auto it = tree_->keys.find(playerId); it != tree_->keys.end())
    return tree_->ordered.order_of_key(it->second) + (band.count ? band.CountBefore(it->second) : 0) + 1;
  if (!band.Holds(playerId)) return std::nullopt;
  return tree_->ordered.order_of_key(Key{0, band.at, playerId}) + band.CountBelow(playerId) + 1;
}

std::optional<RankIndex::Entry> RankIndex::AtPlace(std::size_t place) const {
  if (place == 0 || place > Size()) return std::nullopt;
  const OrderTree& tree = tree_->ordered;
  auto fromTree = [&](std::size_t index) {
    const Key& key = *tree.find_by_order(index);
    return Entry{std::get<2>(key), -std::get<0>(key)};
  };
  const Band& band = *band_;
  if (band.count == 0) return fromTree(place - 1);
  const std::size_t above = tree.order_of_key(Key{0, band.at, kLowestId});
  if (place <= above) return fromTree(place - 1);
  const std::size_t inRange = tree.order_of_key(Key{0, band.at, kHighestId}) - above;
  if (place > above + inRange + band.count) return fromTree(place - band.count - 1);
  // Among the band and the few tree entries with the band's key, by id.
  std::size_t rank = place - above;
  auto it = tree.find_by_order(above);
  for (std::size_t j = 0; j < inRange; ++j, ++it) {
    const int64_t treeId = std::get<2>(*it);
    const std::size_t before = band.CountBelow(treeId) + j;
    if (rank <= before) return Entry{band.Kth(rank - j), 0};
    if (rank == before + 1) return Entry{treeId, 0};
  }
  return Entry{band.Kth(rank - inRange), 0};
}

std::vector<RankIndex::Entry> RankIndex::Top(std::size_t count) const {
  std::vector<Entry> top;
  if (band_->count > 0) {
    for (std::size_t place = 1; place <= std::min(count, Size()); ++place) top.push_back(*AtPlace(place));
    return top;
  }
  for (auto it = tree_->ordered.begin(); it != tree_->ordered.end() && top.size() < count; ++it)
    top.push_back(Entry{std::get<2>(*it), -std::get<0>(*it)});
  return top;
}

}  // namespace server
