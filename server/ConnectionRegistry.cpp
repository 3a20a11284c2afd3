#include "server/ConnectionRegistry.h"

#include <array>
#include <stdexcept>

#include <openssl/rand.h>

namespace server {

ConnectionRegistry::ConnectionRegistry(std::chrono::milliseconds unusedLifetime) : unusedLifetime_(unusedLifetime) {}

std::string ConnectionRegistry::RandomId() {
    std::array<unsigned char, 16> bytes{};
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
    Negotiated result{RandomId(), RandomId()};
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(mutex_);
    ForgetStaleLocked(now);
    entries_[result.connectionToken] = Entry{result.connectionId, false, now};
    return result;
}

ConnectionRegistry::AttachResult ConnectionRegistry::Attach(const std::string& token) {
    const std::lock_guard lock(mutex_);
    ForgetStaleLocked(std::chrono::steady_clock::now());
    const auto it = entries_.find(token);
    if (it == entries_.end()) return AttachResult::Unknown;
    if (it->second.attached) return AttachResult::AlreadyAttached;
    it->second.attached = true;
    return AttachResult::Attached;
}

void ConnectionRegistry::Detach(const std::string& token) {
    const std::lock_guard lock(mutex_);
    entries_.erase(token);
}

std::size_t ConnectionRegistry::Size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

void ConnectionRegistry::ForgetStaleLocked(std::chrono::steady_clock::time_point now) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.attached && now - it->second.created > unusedLifetime_) it = entries_.erase(it);
        else ++it;
    }
}

}  // namespace server
