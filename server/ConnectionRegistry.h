#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

// Connection tokens handed out by negotiate and redeemed by the WebSocket upgrade.
class ConnectionRegistry {
public:
    struct Negotiated {
        std::string connectionId;
        std::string connectionToken;
    };
    enum class AttachResult { Attached, Unknown, AlreadyAttached };

    // A token unused this long is forgotten.
    explicit ConnectionRegistry(std::chrono::milliseconds unusedLifetime = std::chrono::seconds(60));

    Negotiated Create();
    AttachResult Attach(const std::string& token);
    void Detach(const std::string& token);
    std::size_t Size() const;

    // 16 random bytes as 32 lowercase hex digits: safe in a URL as it is.
    static std::string RandomId();

private:
    struct Entry {
        std::string connectionId;
        bool attached = false;
        std::chrono::steady_clock::time_point created;
    };
    void ForgetStaleLocked(std::chrono::steady_clock::time_point now);

    std::chrono::milliseconds unusedLifetime_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace server
