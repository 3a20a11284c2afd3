// Several calls in flight on one connection: the server handles every record of a read before it
// writes, and sends the answers of one wake-up together. Each answer must still arrive as its own
// whole WebSocket message holding exactly one record, in the order of the calls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "RawTcp.h"
#include "ServerTestSupport.h"
#include "server/RatingServer.h"
#include "server/RatingService.h"

namespace {

using namespace servertest;
using namespace std::chrono_literals;
using nlohmann::json;

// One WebSocket frame as the server sent it (never masked), read off the raw bytes.
struct Frame {
  bool fin = false;
  int opcode = 0;
  std::string payload;
};

// Splits `bytes` into whole frames; an unfinished tail stays in `bytes`.
std::vector<Frame> TakeFrames(std::string& bytes) {
  std::vector<Frame> frames;
  std::size_t at = 0;
  while (bytes.size() - at >= 2) {
    const auto b0 = static_cast<uint8_t>(bytes[at]), b1 = static_cast<uint8_t>(bytes[at + 1]);
    EXPECT_EQ(b1 & 0x80, 0) << "a server frame is never masked";
    std::size_t header = 2;
    uint64_t length = b1 & 0x7f;
    if (length >= 126) {
      const std::size_t extra = length == 126 ? 2 : 8;
      if (bytes.size() - at < 2 + extra) break;
      length = 0;
      for (std::size_t i = 0; i < extra; ++i)
        length = (length << 8) | static_cast<uint8_t>(bytes[at + 2 + i]);
      header += extra;
    }
    if (bytes.size() - at < header + length) break;
    frames.push_back({(b0 & 0x80) != 0, b0 & 0x0f, bytes.substr(at + header, length)});
    at += header + length;
  }
  bytes.erase(0, at);
  return frames;
}

std::string Call(int id, const std::string& method, const json& arguments) {
  return json({{"type", 1},
               {"invocationId", std::to_string(id)},
               {"target", method},
               {"arguments", arguments}})
             .dump() +
         "\x1e";
}

class HubGatheredAnswersTest : public InProcessServerTest {
 protected:
  void SetUp() override {
    // Every connection on one thread: the most answers gathered at once.
    Start([](server::Settings& s) { s.ioThreads = 1; });
    hub->Rating().Registration(Player("gathered-player", 0));
  }

  // Reads frames until `count` text messages have come (or 10 s pass).
  static std::vector<Frame> ReadMessages(RawTcp& socket, std::size_t count) {
    std::vector<Frame> frames;
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (frames.size() < count && std::chrono::steady_clock::now() < deadline) {
      bytes += socket.ReadAll(50ms);
      for (auto& frame : TakeFrames(bytes)) frames.push_back(std::move(frame));
    }
    EXPECT_TRUE(bytes.empty()) << "bytes after the last whole frame";
    return frames;
  }

  // Every frame is a whole text message of exactly one record, answering the calls in order.
  static void ExpectOneRecordEach(const std::vector<Frame>& frames,
                                  const std::vector<std::string>& expected) {
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(frames[i].fin);
      EXPECT_EQ(frames[i].opcode, 1);  // text
      const std::string& p = frames[i].payload;
      ASSERT_FALSE(p.empty());
      EXPECT_EQ(p.find('\x1e'), p.size() - 1) << p;
      const json record = json::parse(p.substr(0, p.size() - 1));
      EXPECT_EQ(record["type"], 3);
      EXPECT_EQ(record["invocationId"], std::to_string(i));
      EXPECT_TRUE(record.contains(expected[i])) << record.dump();
    }
  }
};

// The calls of a mix, answered with a result or (the unknown method, the bad record) an error.
std::vector<std::pair<std::string, std::string>> Calls() {
  const std::string user = UserText("gathered-player");
  std::vector<std::pair<std::string, std::string>> calls;  // (record, "result" or "error")
  int id = 0;
  for (int round = 0; round < 6; ++round) {
    calls.emplace_back(Call(id++, "GetRating", json::array({user})), "result");
    calls.emplace_back(Call(id++, "CountUsers", json::array()), "result");
    calls.emplace_back(Call(id++, "NoSuchMethod", json::array()), "error");
    calls.emplace_back(Call(id++, "GetAttemps", json::array({"not a record"})), "error");
    calls.emplace_back(Call(id++, "GetTop10Scores", json::array()), "result");
  }
  return calls;
}

TEST_F(HubGatheredAnswersTest, ManyCallsInOneMessageGetOneWholeMessageEachInOrder) {
  RawTcp socket(port);
  ASSERT_TRUE(socket.OpenHub());
  std::string records;
  std::vector<std::string> expected;
  for (const auto& [record, kind] : Calls()) {
    records += record;
    expected.push_back(kind);
  }
  ASSERT_TRUE(socket.Send(RawTcp::Frame(records)));
  ExpectOneRecordEach(ReadMessages(socket, expected.size()), expected);
}

TEST_F(HubGatheredAnswersTest, ManyMessagesInOneWriteGetOneWholeMessageEachInOrder) {
  RawTcp socket(port);
  ASSERT_TRUE(socket.OpenHub());
  std::string frames;
  std::vector<std::string> expected;
  for (const auto& [record, kind] : Calls()) {
    frames += RawTcp::Frame(record);  // all the WebSocket messages in one TCP write
    expected.push_back(kind);
  }
  ASSERT_TRUE(socket.Send(frames));
  ExpectOneRecordEach(ReadMessages(socket, expected.size()), expected);
}

TEST_F(HubGatheredAnswersTest, ConnectionsSharingAThreadKeepTheirOwnAnswers) {
  std::vector<std::unique_ptr<RawTcp>> sockets;
  for (int i = 0; i < 4; ++i) {
    sockets.push_back(std::make_unique<RawTcp>(port));
    ASSERT_TRUE(sockets.back()->OpenHub());
  }
  std::string records;
  std::vector<std::string> expected;
  for (const auto& [record, kind] : Calls()) {
    records += record;
    expected.push_back(kind);
  }
  for (auto& socket : sockets) ASSERT_TRUE(socket->Send(RawTcp::Frame(records)));
  for (auto& socket : sockets) ExpectOneRecordEach(ReadMessages(*socket, expected.size()), expected);
}

// A record cut across two WebSocket messages, the second one also carrying whole calls.
TEST_F(HubGatheredAnswersTest, ARecordCutAcrossMessagesIsAnsweredBeforeTheCallsAfterIt) {
  RawTcp socket(port);
  ASSERT_TRUE(socket.OpenHub());
  const std::string first = Call(0, "CountUsers", json::array());
  const std::string rest = Call(1, "GetAccess", json::array()) + Call(2, "GetTime", json::array());
  ASSERT_TRUE(socket.Send(RawTcp::Frame(first.substr(0, 10)) + RawTcp::Frame(first.substr(10) + rest)));
  ExpectOneRecordEach(ReadMessages(socket, 3), {"result", "result", "result"});
}

}  // namespace
