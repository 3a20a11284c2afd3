#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include "server/PlayerText.h"
#include "server/Settings.h"

namespace servertest {

// The payload key of the tests (not the development one: the tests must not depend on it).
inline constexpr const char* kTestKey = "0123456789abcdef0123456789abcdef";

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Settings for a server on a free loopback port with its database in `dir`.
server::Settings TestSettings(const TempDir& dir);

// The player record's JSON text as the game writes it.
std::string UserText(const std::string& guid, double score = 0.0);
server::PlayerText Player(const std::string& guid, double score = 0.0);
// The check value of a score: its decimal text under the test key.
std::string CheckValue(int64_t score, const std::string& key = kTestKey);

// The repository's own files.
std::filesystem::path SourceDir();
std::filesystem::path ServerBinary();

// A bare WebSocket client with real frames, for what a polite client never sends.
class RawSocket {
public:
    // Connects to ws://127.0.0.1:port<target> (target like "/hello" or "/hello?id=...").
    RawSocket(uint16_t port, const std::string& target);
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    void Send(const std::string& text);
    // One WebSocket message; nullopt when the connection has closed (or `limit` passed).
    std::optional<std::string> Read(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Reads until the connection closes; true when it did within `limit`.
    bool WaitClosed(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The close code the server sent, once closed.
    int CloseCode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Negotiates, connects and handshakes; then invokes like a client of the hub.
class HubTestClient {
public:
    explicit HubTestClient(uint16_t port);
    // The completion of one invocation (all other messages skipped).
    nlohmann::json Invoke(const std::string& method, const nlohmann::json& arguments);
    RawSocket& Socket() { return *socket_; }

private:
    std::unique_ptr<RawSocket> socket_;
    int nextId_ = 0;
};

// Plain HTTP to 127.0.0.1:port.
struct HttpResult {
    int status = 0;
    std::string body;
};
HttpResult HttpRequest(uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body = {}, const std::string& authorization = {});

// The zumi-server executable as a child process.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> arguments, std::vector<std::string> environment = {});
    ~ServerProcess();
    // The port from the "listening on http://HOST:PORT" line; 0 when the process ended first.
    uint16_t WaitListening(std::chrono::milliseconds limit = std::chrono::seconds(20));
    const std::string& ListeningLine() const { return line_; }
    void Signal(int signal);
    // The exit status as from waitpid, or nullopt when still running after `limit`.
    std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    std::string line_;
    bool reaped_ = false;
};

// Runs the executable to its end; returns the exit code and what it wrote to standard output.
struct RunResult {
    int exitCode = -1;
    std::string out;
};
RunResult RunServerCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});

}  // namespace servertest
