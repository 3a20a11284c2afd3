/*
 * Parses hub addresses into their parts, refuses malformed ones, and derives from a parsed address
 * the ones for negotiate and for the WebSocket.
 */
#include <gtest/gtest.h>

#include "wire/Url.h"

namespace {

TEST(UrlTest, ParsesWhatAHubAddressMayLookLike) {
  struct Case {
    const char* text;
    bool secure;
    const char* host;
    const char* port;
    const char* target;
  };
  // The scheme's case doesn't matter, a missing port becomes 443 or 80, the fragment is dropped,
  // IPv6 brackets are taken off the host, and an empty path becomes "/".
  const Case cases[] = {
      {"http://127.0.0.1:5000/hello", false, "127.0.0.1", "5000", "/hello"},
      {"HTTPS://rating.example/hello?x=1#top", true, "rating.example", "443", "/hello?x=1"},
      {"ws://localhost", false, "localhost", "80", "/"},
      {"wss://[::1]:8443/hub", true, "::1", "8443", "/hub"},
      {"http://h?x=1", false, "h", "80", "/?x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = wire::ParseUrl(c.text);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->secure, c.secure);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->Target(), c.target);
  }
}

TEST(UrlTest, RejectsWhatIsNotAnHttpAddress) {
  // Includes a port above 65535, a user name, and IPv6 without its closing bracket or without
  // both.
  for (const char* text : {"", "hello", "ftp://h/x", "http://", "http://user@h/", "http://h:99999/",
                           "http://h:x/", "http://[::1/", "http://::1/"}) {
    EXPECT_FALSE(wire::ParseUrl(text).has_value()) << text;
  }
}

TEST(UrlTest, NegotiateAndSocketAddresses) {
  const auto hub = *wire::ParseUrl("https://h/hub?x=1");
  EXPECT_EQ(wire::NegotiateUrl(hub).ToString(), "https://h/hub/negotiate?x=1&negotiateVersion=1");
  EXPECT_EQ(wire::NegotiateUrl(*wire::ParseUrl("http://h:81/hello/")).ToString(),
            "http://h:81/hello/negotiate?negotiateVersion=1");
  // A negotiateVersion already in the query isn't added a second time.
  EXPECT_EQ(wire::NegotiateUrl(*wire::ParseUrl("http://h/hub?negotiateVersion=1")).Target(),
            "/hub/negotiate?negotiateVersion=1");
  // The token is percent-encoded, as a bare "+" or "=" could be misread in a query.
  EXPECT_EQ(wire::WebSocketUrl(hub, "t+/=").Target(), "/hub?x=1&id=t%2B%2F%3D");
  EXPECT_EQ(wire::WebSocketUrl(*wire::ParseUrl("http://h/hub"), "abc", "tok en").Target(),
            "/hub?id=abc&access_token=tok%20en");
  // The brackets return in the header, and the default port is left out.
  EXPECT_EQ(wire::ParseUrl("http://[::1]:80/x")->HostHeader(), "[::1]");
}

}  // namespace
