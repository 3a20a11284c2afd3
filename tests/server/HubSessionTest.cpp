/*
 * Feeds text straight to a hub session and checks the frames and close flag it returns, with no
 * socket involved. The fixture stacks a store, a rating service, the hub methods and a session
 * limited to 1024 bytes. Invocation tests send the handshake first, since the session answers
 * calls after it. Records end with the byte 0x1e, and one message may carry several records or a
 * part of one.
 */
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "server/HubMethods.h"
#include "server/HubSession.h"
#include "server/RatingService.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using nlohmann::json;

class HubSessionTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared below, and each step uses an earlier one: the
  // folder gives the settings, the settings give the database path, and so on up to the session.
  // Reordering the fields would hand a constructor an object that does not exist yet.
  HubSessionTest()
      : settings(TestSettings(dir)),
        rating(settings, std::make_unique<server::SqliteStore>(settings.databasePath),
               std::make_shared<server::SystemClock>()),
        methods(rating),
        session(methods, 1024) {}

  TempFolder dir;
  server::Settings settings;
  server::RatingService rating;
  server::HubMethods methods;
  server::HubSession session;
};

TEST_F(HubSessionTest, HandshakeThenInvocationsInTheSameMessage) {
  const auto reply = session.OnMessage(std::string(kHandshake) +
                                       R"({"arguments":[],"invocationId":"0","target":"CountUsers","type":1})"
                                       "\x1e"
                                       R"({"type":6})"
                                       "\x1e");
  // Three records went in and two frames come out: the handshake's empty answer and the completion
  // for invocation 0. The type 6 record gets no reply.
  ASSERT_EQ(reply.frames.size(), 2u);
  EXPECT_EQ(reply.frames[0], "{}\x1e");
  EXPECT_EQ(Record(reply.frames[1]), json::parse(R"({"type":3,"invocationId":"0","result":0.0})"));
  EXPECT_FALSE(reply.close);
}

TEST_F(HubSessionTest, ARecordSplitAcrossMessagesIsJoined) {
  session.OnMessage(kHandshake);
  // The cut falls inside the key "target" and no separator has arrived, so the session has to hold
  // the text and answer nothing yet.
  EXPECT_TRUE(session.OnMessage(R"({"type":1,"invocationId":"7","tar)").frames.empty());
  const auto reply = session.OnMessage(R"(get":"GetAccess","arguments":[]})"
                                       "\x1e");
  ASSERT_EQ(reply.frames.size(), 1u);
  EXPECT_EQ(Record(reply.frames[0]), json::parse(R"({"type":3,"invocationId":"7","result":true})"));
}

TEST_F(HubSessionTest, HandshakeRefusals) {
  struct Case {
    const char* request;
    const char* error;
  };
  // The last case is well-formed by JSON's grammar, but 1e400 overflows a double and the parser
  // rejects it, so it gets the same answer as plain garbage.
  const Case cases[] = {
      {R"({"protocol":"messagepack","version":1})", "The protocol 'messagepack' is not supported."},
      {R"({"protocol":"json","version":2})", "The server does not support version 2 of the 'json' protocol."},
      {R"({"protocol":"json"})", "The handshake request has no version."},
      {R"(not json)", "The handshake request is not valid JSON."},
      {R"({"protocol":"json","version":1e400})", "The handshake request is not valid JSON."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // A refusal ends the session, so every case needs a new one.
    server::HubSession fresh(methods, 1024);
    const auto reply = fresh.OnMessage(std::string(c.request) + "\x1e");
    ASSERT_EQ(reply.frames.size(), 1u);
    EXPECT_EQ(Record(reply.frames[0]), json({{"error", c.error}}));
    EXPECT_TRUE(reply.close);
    EXPECT_FALSE(fresh.HandshakeDone());
  }
}

TEST_F(HubSessionTest, CallsWithoutAnIdGetNothingBackNotEvenErrors) {
  session.OnMessage(kHandshake);
  const auto reply =
      session.OnMessage(R"({"type":1,"target":"NoSuchMethod","arguments":[]})"
                        "\x1e"
                        R"({"type":1,"target":"Registration","arguments":["{\"guid\":\"quiet\"}"]})"
                        "\x1e");
  EXPECT_TRUE(reply.frames.empty());
  EXPECT_FALSE(reply.close);
  EXPECT_FLOAT_EQ(rating.CountUsers(), 1.0f);  // the call itself did run
}

TEST_F(HubSessionTest, BrokenMessagesCloseWithAnErrorButBadInvocationsDoNot) {
  session.OnMessage(kHandshake);
  // The record is valid JSON with an id but no target, so the error can go back to that invocation
  // and the connection goes on.
  const auto bad = session.OnMessage(R"({"type":1,"invocationId":"1","arguments":[]})"
                                     "\x1e");
  ASSERT_EQ(bad.frames.size(), 1u);
  EXPECT_TRUE(Record(bad.frames[0]).contains("error"));
  EXPECT_FALSE(bad.close);

  const auto ignored = session.OnMessage(R"({"type":42})"
                                         "\x1e"
                                         R"({"type":5,"invocationId":"1"})"
                                         "\x1e");
  EXPECT_TRUE(ignored.frames.empty());
  EXPECT_FALSE(ignored.close);

  const auto broken = session.OnMessage("{this is not json}\x1e");
  ASSERT_EQ(broken.frames.size(), 1u);
  const json close = Record(broken.frames[0]);
  EXPECT_EQ(close["type"], 7);
  EXPECT_NE(close["error"].get<std::string>().find("Connection closed with an error."), std::string::npos);
  EXPECT_TRUE(broken.close);
}

TEST_F(HubSessionTest, AMessageOverTheLimitClosesTheConnection) {
  session.OnMessage(kHandshake);
  // 2000 spaces hold no separator, so the limit has to apply to text still waiting for the end of
  // its record.
  const auto reply = session.OnMessage(std::string(2000, ' '));
  ASSERT_EQ(reply.frames.size(), 1u);
  EXPECT_EQ(Record(reply.frames[0])["type"], 7);
  EXPECT_TRUE(reply.close);
  EXPECT_TRUE(reply.tooBig);
  EXPECT_TRUE(session
                  .OnMessage(R"({"type":6})"
                             "\x1e")
                  .frames.empty());  // closed for good
}

TEST_F(HubSessionTest, TheClientsCloseEndsTheSession) {
  session.OnMessage(kHandshake);
  const auto reply = session.OnMessage(R"({"type":7})"
                                       "\x1e");
  EXPECT_TRUE(reply.frames.empty());
  EXPECT_TRUE(reply.close);
}

}  // namespace
