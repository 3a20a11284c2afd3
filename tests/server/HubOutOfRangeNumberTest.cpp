// Numbers beyond the range of a double, anywhere in what a client sends, over real sockets to the
// real server process: the sender gets a handshake error, an error completion or a close, and the
// server goes on serving everyone else.
#include <gtest/gtest.h>

#include <fstream>

#include "ServerTestSupport.h"

namespace {

using namespace servertest;
using nlohmann::json;

// A 1 followed by 400 zeros, while the largest double is about 1.8e308. It has no exponent, so it
// covers the whole-number way of writing such a value, next to 1e400.
const std::string kHugeInteger = "1" + std::string(400, '0');

// A player record or winner form as a hub argument: JSON text holding `fields` as written.
std::string ArgumentWith(const std::string& fields) { return "{\"guid\":\"p-range\"," + fields + "}"; }

// The server runs as a process of its own, so if bad input ended it, the test would see that and
// report it instead of ending with it.
class HubOutOfRangeNumberTest : public ::testing::Test {
 protected:
  HubOutOfRangeNumberTest() {
    settingsFile = dir / "settings.json";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the process starts and reads it.
    std::ofstream(settingsFile) << json{{"payloadKey", kTestKey},
                                        {"questionsSeed",
                                         (SourceDir() / "config" / "questions_ru.json").string()}}
                                       .dump();
    // Port 0 lets the system pick a free port, and WaitListening gives the one chosen. Each test
    // first checks that it is not 0, since without a port there is nothing to connect to.
    process = std::make_unique<ServerProcess>(std::vector<std::string>{"--listen", "127.0.0.1:0", "--db",
                                                                       (dir / "rating.db").string(),
                                                                       "--settings", settingsFile.string()});
    port = process->WaitListening();
  }

  // The server process is alive and a player connected before the bad input is still served.
  void ExpectOthersServed(BlockingHubClient& bystander) {
    // A wait of 0 ms only looks: no value means the process has not ended. The two calls after it
    // cover a connection opened before the bad input and one opened after it.
    EXPECT_FALSE(process->Wait(std::chrono::milliseconds(0)).has_value()) << "the server process ended";
    const json answer = bystander.Invoke("GetAccess", json::array());
    EXPECT_EQ(answer.value("result", json()), true);
    BlockingHubClient newcomer(HubUrl(port));
    EXPECT_EQ(newcomer.Invoke("CountUsers", json::array()).count("result"), 1u);
  }

  // The process is declared after the folder and so is destroyed before it, while its database and
  // settings still exist.
  TempFolder dir;
  std::filesystem::path settingsFile;
  std::unique_ptr<ServerProcess> process;
  uint16_t port = 0;
};

// Three numbers in two places make six handshakes. One place is a field the handshake needs and
// the other an extra one, and both get the same error, because the whole text is refused as JSON.
TEST_F(HubOutOfRangeNumberTest, HandshakesWithHugeNumbersAreRefused) {
  ASSERT_NE(port, 0);
  BlockingHubClient bystander(HubUrl(port));
  for (const std::string& number : {std::string("1e400"), std::string("-1e400"), kHugeInteger}) {
    for (const std::string& request : {R"({"protocol":"json","version":)" + number + "}",
                                       R"({"protocol":"json","version":1,"extra":[)" + number + "]}"}) {
      SCOPED_TRACE(request);
      BlockingWebSocket socket(HubUrl(port));
      socket.Send(request + "\x1e");
      EXPECT_EQ(Record(socket.Read()), json({{"error", "The handshake request is not valid JSON."}}));
      EXPECT_TRUE(socket.WaitClosed());
      // Checked after each request rather than once at the end, so the trace names the input that
      // did the harm.
      ExpectOthersServed(bystander);
    }
  }
}

TEST_F(HubOutOfRangeNumberTest, MessagesWithHugeNumbersCloseOnlyTheirOwnConnection) {
  ASSERT_NE(port, 0);
  BlockingHubClient bystander(HubUrl(port));
  // The number sits in the message type, in an extra field and among the arguments, so it does not
  // matter whether the call would have used it.
  const std::string messages[] = {
      R"({"type":1e400})",
      R"({"type":)" + kHugeInteger + "}",
      R"({"type":1,"invocationId":"a","target":"GetAccess","arguments":[],"extra":-1e400})",
      R"({"type":1,"invocationId":"a","target":"CheckUser","arguments":[1e400]})",
      R"({"type":1,"invocationId":"a","target":"SetScore","arguments":["{}",)" + kHugeInteger + "]}",
  };
  for (const std::string& message : messages) {
    SCOPED_TRACE(message);
    // Each message needs a fresh connection, since the one before was closed. The handshake must
    // succeed first, or the error would come from there and not from the message.
    BlockingWebSocket socket(HubUrl(port));
    socket.Send(kHandshake);
    ASSERT_EQ(socket.Read(), std::string("{}\x1e"));
    socket.Send(message + "\x1e");
    EXPECT_EQ(
        Record(socket.Read()),
        json({{"type", 7},
              {"error",
               "Connection closed with an error. InvalidDataException: A message is not valid JSON."}}));
    EXPECT_TRUE(socket.WaitClosed());
    ExpectOthersServed(bystander);
  }
}

// Here the number is inside a string argument, so the message itself is valid JSON and only the
// record within it fails to parse. That costs the caller this one call and not the connection.
TEST_F(HubOutOfRangeNumberTest, RecordsWithHugeNumbersGetAnErrorCompletion) {
  ASSERT_NE(port, 0);
  BlockingHubClient bystander(HubUrl(port));
  struct Case {
    const char* method;
    std::string argument;
    const char* error;
  };
  const Case cases[] = {
      {"CheckUser", ArgumentWith(R"("Score":1e400)"), "The player record is not valid JSON."},
      {"Registration", ArgumentWith(R"("Score":)" + kHugeInteger), "The player record is not valid JSON."},
      {"GetRating", ArgumentWith(R"("Name":"x","extra":[-1e400])"), "The player record is not valid JSON."},
      {"SetWinner", ArgumentWith(R"("Name":"n","City":"c","Number":"1","extra":1e400)"),
       "The winner form is not valid JSON."},
  };
  // One caller makes all four calls, so each later case also shows that the error before it left
  // the connection open.
  BlockingHubClient caller(HubUrl(port));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const json completion = caller.Invoke(c.method, json::array({c.argument}));
    // The whole text is compared, including the method name and the kind of record: SetWinner
    // speaks of a winner form, the others of a player record.
    EXPECT_EQ(completion.value("error", ""), std::string("An unexpected error occurred invoking '") +
                                                 c.method + "' on the server. HubException: " + c.error);
    EXPECT_FALSE(completion.contains("result"));
    ExpectOthersServed(bystander);
  }
  EXPECT_EQ(caller.Invoke("GetAccess", json::array()).value("result", json()), true);  // still connected
}

}  // namespace
