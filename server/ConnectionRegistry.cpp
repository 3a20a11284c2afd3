/*
 * Redeems signed connection tokens for sockets and tracks which ids were used on this node. Create
 * signs a fresh random id and records nothing; Attach has the signer check the token and only then
 * enters its id in the redeemed map; Detach marks that entry ended. One mutex guards the signer,
 * clock, lifetime and map, and expired entries are swept during Attach.
 */
#include "server/ConnectionRegistry.h"

#include <array>
#include <stdexcept>

#include <openssl/rand.h>

namespace server {

ConnectionRegistry::ConnectionRegistry(std::string key, std::chrono::milliseconds lifetime,
                                       std::shared_ptr<const Clock> clock) {
  Configure(std::move(key), lifetime, std::move(clock));
}

void ConnectionRegistry::Configure(std::string key, std::chrono::milliseconds lifetime,
                                   std::shared_ptr<const Clock> clock) {
  // Built before the lock is taken: making a key or a signer can throw, and the previous
  // configuration then stays whole.
  auto signer =
      std::make_unique<ConnectionToken>(key.empty() ? ConnectionToken::RandomKey() : std::move(key));
  const std::lock_guard lock(mutex_);
  signer_ = std::move(signer);
  lifetime_ = lifetime;
  clock_ = std::move(clock);
  redeemed_.clear();
}

std::string ConnectionRegistry::RandomId() {
  std::array<unsigned char, 16> bytes{};
  // RAND_bytes reports success only with 1; going on after a failure would sign an id that is not
  // random.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("no random bytes for a connection id");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (const unsigned char b : bytes) {
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 15]);
  }
  return id;
}

ConnectionRegistry::Negotiated ConnectionRegistry::Create() {
  const std::string id = RandomId();
  const std::lock_guard lock(mutex_);
  // An unused token costs no memory here, since its expiry travels inside it: at 1,000,000 ms with
  // a 60 s lifetime it is 1,060,000.
  return Negotiated{id, signer_->Sign(id, clock_->NowMs() + lifetime_.count())};
}

ConnectionRegistry::AttachResult ConnectionRegistry::Attach(const std::string& token) {
  const std::lock_guard lock(mutex_);
  const int64_t now = clock_->NowMs();
  // The sweep and Check share one `now` and the same >= test, so a token whose entry is swept here
  // is then judged Expired and cannot be entered again.
  ForgetStaleLocked(now);
  const ConnectionToken::Checked checked = signer_->Check(token, now);
  switch (checked.verdict) {
    case ConnectionToken::Verdict::Malformed:
      return AttachResult::Unknown;
    case ConnectionToken::Verdict::Forged:
      return AttachResult::Forged;
    case ConnectionToken::Verdict::Expired:
      return AttachResult::Expired;
    case ConnectionToken::Verdict::Valid:
      break;
  }
  // try_emplace leaves an existing entry as it is, so a repeated token sees what became of the
  // first socket: still attached, or ended.
  const auto [it, inserted] = redeemed_.try_emplace(checked.connectionId, Entry{true, checked.expiresAtMs});
  if (inserted) return AttachResult::Attached;
  return it->second.attached ? AttachResult::AlreadyAttached : AttachResult::Ended;
}

void ConnectionRegistry::Detach(const std::string& token) {
  const std::lock_guard lock(mutex_);
  const auto it = redeemed_.find(token.substr(0, token.find('.')));
  if (it == redeemed_.end()) return;
  // Kept until it expires, so the token cannot open a second socket here meanwhile.
  it->second.attached = false;
  // Past its expiry the token is refused by Check anyway, so the entry has no more use.
  if (clock_->NowMs() >= it->second.expiresAtMs) redeemed_.erase(it);
}

std::size_t ConnectionRegistry::Size() const {
  const std::lock_guard lock(mutex_);
  return redeemed_.size();
}

void ConnectionRegistry::ForgetStaleLocked(int64_t nowMs) {
  // A sweep at most once a tenth of a lifetime: the map is not walked on every upgrade.
  const int64_t interval = std::max<int64_t>(1, lifetime_.count() / 10);
  // The second test handles a clock set back. With an interval of 6,000 and the next sweep at
  // 106,000, a call at 103,000 returns, but one at 50,000 is 56,000 away and sweeps.
  if (nowMs < nextSweepMs_ && nextSweepMs_ - nowMs <= interval) return;
  nextSweepMs_ = nowMs + interval;
  for (auto it = redeemed_.begin(); it != redeemed_.end();) {
    // A socket may outlive its token, so an attached entry stays until Detach.
    if (!it->second.attached && nowMs >= it->second.expiresAtMs)
      it = redeemed_.erase(it);
    else
      ++it;
  }
}

ConnectionRegistry::Refusal ConnectionRegistry::RefusalOf(AttachResult result) {
  switch (result) {
    case AttachResult::Forged:
      return {404, "This connection token was not issued by this service.\n"};
    case AttachResult::Expired:
      return {404, "This connection token has expired; negotiate again.\n"};
    case AttachResult::AlreadyAttached:
      return {409, "This connection already has a socket.\n"};
    case AttachResult::Ended:
      return {404, "This connection has ended; negotiate again.\n"};
    case AttachResult::Unknown:
    case AttachResult::Attached:
      break;
  }
  return {404, "No connection with this id.\n"};
}

}  // namespace server
