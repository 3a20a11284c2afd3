// The answers a hub client reads before its first call: each way negotiate or the handshake can
// go wrong is refused with the request's name in the message.
#include <gtest/gtest.h>

#include <string>

#include "wire/HubHandshake.h"
#include "wire/WebSocketChannel.h"

namespace {

using wire::transport::TransportError;

// The caller's name for the request; each refusal of negotiate must begin with it.
constexpr const char* kWhere = "Negotiate with http://127.0.0.1:5000/hello/negotiate";
// A fragment without the outer braces: the cases put their own fields before it and close the
// object after it.
constexpr const char* kWebSockets =
    R"("availableTransports":[{"transport":"WebSockets","transferFormats":["Text"]}])";

// The message of what `step` throws; "" when it throws nothing.
template <class F>
std::string Refusal(F&& step) {
  // Only TransportError is turned into text; an exception of another type leaves the helper and
  // fails the test.
  try {
    step();
  } catch (const TransportError& error) {
    return error.what();
  }
  return "";
}

// With negotiateVersion 1 the connectionToken wins although a connectionId is there too; without a
// version the connectionId itself serves as the token.
TEST(HubHandshakeTest, TheTokenComesByNegotiateVersion) {
  EXPECT_EQ(wire::ConnectionTokenOf(
                200,
                std::string(R"({"negotiateVersion":1,"connectionId":"id","connectionToken":"tok",)") +
                    kWebSockets + "}",
                kWhere),
            "tok");
  EXPECT_EQ(wire::ConnectionTokenOf(200, std::string(R"({"connectionId":"id",)") + kWebSockets + "}", kWhere),
            "id");
}

// The 404 case shows that the status is judged before the body, which isn't JSON either. The cases
// about a token do offer WebSockets, so only the token can be at fault: an empty string or a
// number counts as missing, just like an absent field.
TEST(HubHandshakeTest, EveryAnswerThatIsNotAHubsIsRefusedSayingWhy) {
  const struct {
    unsigned status;
    std::string body;
    std::string says;
  } cases[] = {
      {404, "No hub here", "answered 404: No hub here"},
      {200, "<html>", "gave no JSON object."},
      {200, R"({"error":"Negotiate is closed."})", "refused: Negotiate is closed."},
      {200,
       R"({"negotiateVersion":1,"connectionToken":"t","availableTransports":[{"transport":"LongPolling"}]})",
       "offers no WebSockets."},
      {200, std::string(R"({"negotiateVersion":1,"connectionId":"id",)") + kWebSockets + "}",
       "gave no connectionToken."},
      {200, std::string(R"({"negotiateVersion":1,"connectionToken":"",)") + kWebSockets + "}",
       "gave no connectionToken."},
      {200, std::string(R"({"connectionId":7,)") + kWebSockets + "}", "gave no connectionId."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The inner parentheses make a std::string first; two plain character pointers could not be
    // added.
    EXPECT_EQ(Refusal([&] { wire::ConnectionTokenOf(c.status, c.body, kWhere); }), kWhere + (" " + c.says));
  }
}

// Being valid JSON isn't enough: an object with a type is turned down with the same message as
// text that can't be parsed, while an error field has its text passed on.
TEST(HubHandshakeTest, OnlyAnEmptyAnswerOpensTheHub) {
  EXPECT_EQ(Refusal([] { wire::CheckHandshakeAnswer("{}", "http://h/hello"); }), "");
  EXPECT_EQ(Refusal([] { wire::CheckHandshakeAnswer(R"({"type":6})", "http://h/hello"); }),
            "The hub at http://h/hello gave no handshake answer.");
  EXPECT_EQ(Refusal([] { wire::CheckHandshakeAnswer("not json", "http://h/hello"); }),
            "The hub at http://h/hello gave no handshake answer.");
  EXPECT_EQ(Refusal([] {
              wire::CheckHandshakeAnswer(R"({"error":"The protocol 'x' is not supported."})",
                                         "http://h/hello");
            }),
            "The hub at http://h/hello refused the handshake: The protocol 'x' is not supported.");
}

}  // namespace
