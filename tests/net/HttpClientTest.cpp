// HttpClient against a small HTTP server on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/HttpClient.h"
#include "tests/net/LoopbackPeer.h"
#include "tests/support/AwaitFuture.h"

namespace {

using namespace std::chrono_literals;
using nettest::LoopbackPeer;
using ::testing::HasSubstr;
using testsupport::AwaitFuture;

// Turns an asynchronous Get into a blocking one. If the wait fails or the future holds an error,
// the expectation is recorded and an empty response is returned, so callers can go on reading
// fields without touching a value that is not there.
net::HttpResponse Fetch(net::HttpGetter& client, const std::string& url) {
  auto future = client.Get(url);
  EXPECT_TRUE(AwaitFuture(future));
  EXPECT_FALSE(future.HasError()) << "the HTTP client never fails its future";
  return future.IsReady() && !future.HasError() ? future.Value() : net::HttpResponse{};
}

class HttpClientTest : public ::testing::Test {
 protected:
  // The dispatcher outlives each test, so leftovers of the previous one are dropped before this
  // test's client queues anything.
  void SetUp() override { engine::Dispatcher::Main().Clear(); }
  LoopbackPeer server;
};

TEST_F(HttpClientTest, StatusAndBodyOfAnswers) {
  struct Case {
    const char* path;
    unsigned status;
    std::string body;
  };
  const Case cases[] = {
      {"/weatherforecast/versionofquestions", 200, "3"},
      {"/weatherforecast", 200, std::string(100000, 'x')},
      {"/missing", 404, "not here"},
      {"/moved", 302, ""},  // redirects come back as they are
      {"/broken", 500, "{\"error\":\"boom\"}"},
  };
  net::HttpClient client;
  // All routes are in place before the first request goes out.
  for (const auto& c : cases) {
    server.Route(c.path, c.status, c.body);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto response = Fetch(client, server.BaseUrl() + c.path);
    // Any HTTP status, 404 and 500 included, is an ordinary answer; isNetworkError is kept for
    // requests that got no answer.
    EXPECT_FALSE(response.isNetworkError) << response.error;
    EXPECT_EQ(response.status, static_cast<long>(c.status));
    EXPECT_EQ(response.text, c.body);
  }
}

TEST_F(HttpClientTest, RequestsRunSideBySide) {
  net::HttpClient client;
  // This path never answers. The slow request goes out first, so the fast one can finish only if
  // requests do not queue behind each other.
  server.Silence("/slow");
  server.Route("/fast", 200, "ok");
  auto slow = client.Get(server.BaseUrl() + "/slow");
  const auto fast = Fetch(client, server.BaseUrl() + "/fast");
  EXPECT_EQ(fast.text, "ok");
  // The slow request is still open here. The client is a local and is destroyed before the
  // fixture's server, so it ends while the server still exists.
  EXPECT_FALSE(slow.IsReady());
}

TEST_F(HttpClientTest, RefusedConnectionIsANetworkError) {
  unsigned short closedPort = 0;
  {
    // Borrows a port that was just in use: once this peer is destroyed at the end of the block
    // nothing listens there, and a connection attempt is refused.
    LoopbackPeer gone;
    closedPort = gone.Port();
  }
  net::HttpClient client;
  const auto response = Fetch(client, "http://127.0.0.1:" + std::to_string(closedPort) + "/weatherforecast");
  EXPECT_TRUE(response.isNetworkError);
  EXPECT_THAT(response.error, HasSubstr("Connection refused"));
}

TEST_F(HttpClientTest, SilentServerTimesOut) {
  net::HttpClientOptions options;
  // Short, to keep the test quick; the server never answers, so the timeout is what ends the
  // request.
  options.timeout = 300ms;
  net::HttpClient client(options);
  server.Silence("/weatherforecast");
  const auto response = Fetch(client, server.BaseUrl() + "/weatherforecast");
  EXPECT_TRUE(response.isNetworkError);
  EXPECT_THAT(response.error, HasSubstr("timed out"));
}

TEST_F(HttpClientTest, InvalidAddressIsANetworkError) {
  net::HttpClient client;
  // With no scheme or host there is nothing to connect to. The error repeats the address as it was
  // given.
  const auto response = Fetch(client, "weatherforecast");
  EXPECT_TRUE(response.isNetworkError);
  EXPECT_EQ(response.error, "Invalid address: weatherforecast");
}

TEST_F(HttpClientTest, DestroyingTheClientCompletesWhatIsRunning) {
  server.Silence("/slow");
  // The lambda bounds the client's lifetime: the client is destroyed on return while the future
  // lives on outside. The request is still open at that moment, so destruction has to complete it,
  // and it does so with a network-error response instead of leaving the future pending.
  engine::Future<net::HttpResponse> slow = [&] {
    net::HttpClient client;
    auto future = client.Get(server.BaseUrl() + "/slow");
    // Let the request reach the server before the client goes away.
    testsupport::PumpUntil([&] { return server.Requests().size() == 1; });
    return future;
  }();
  ASSERT_TRUE(AwaitFuture(slow));
  EXPECT_TRUE(slow.Value().isNetworkError);
  EXPECT_EQ(slow.Value().error, "The request was canceled.");
}

TEST(HttpClientTlsTest, HttpsWithATrustedCertificateAndWithout) {
  const auto& certificate = nettest::TestCertificate();
  // Stops here if no certificate could be made, since the server below depends on it.
  ASSERT_FALSE(certificate.certFile.empty()) << "openssl could not make a test certificate";
  // This test has no fixture, so it clears the dispatcher itself.
  engine::Dispatcher::Main().Clear();
  LoopbackPeer server(certificate);
  server.Route("/weatherforecast/versionofapp", 200, "1.0.4");

  net::HttpClientOptions trusting;
  // The server's own certificate serves as the trusted authority, which lets verification succeed.
  trusting.caFile = certificate.certFile;
  net::HttpClient client(trusting);
  const auto response = Fetch(client, server.BaseUrl() + "/weatherforecast/versionofapp");
  EXPECT_FALSE(response.isNetworkError) << response.error;
  EXPECT_EQ(response.text, "1.0.4");

  // The same server by name: the certificate names localhost too.
  const auto byName =
      Fetch(client, "https://localhost:" + std::to_string(server.Port()) + "/weatherforecast/versionofapp");
  EXPECT_FALSE(byName.isNetworkError) << byName.error;

  // Default options name no CA file, so this client has no reason to accept the test certificate.
  // The failed handshake is reported as a network error.
  net::HttpClient strict;
  const auto refused = Fetch(strict, server.BaseUrl() + "/weatherforecast/versionofapp");
  EXPECT_TRUE(refused.isNetworkError);
  EXPECT_THAT(refused.error, HasSubstr("TLS handshake"));
}

}  // namespace
