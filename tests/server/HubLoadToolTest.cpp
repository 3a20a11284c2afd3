// The load tool, run as the operator runs it, against the real server in this process: every
// invocation it sends must come back as a well-formed completion, refusals must show in its
// report, and it keeps to this machine.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ServerTestSupport.h"
#include "server/RatingServer.h"
#include "server/RatingService.h"

// POSIX leaves it to the program to declare this variable. The child's environment is built from
// it below.
extern char** environ;

namespace {

using nlohmann::json;
using servertest::TempFolder;
using servertest::TestSettings;
using testing::HasSubstr;

// The path lies in the build tree, so the tool must have been built before these tests run. The
// tests check that it exists first, because a failed exec would only show up as exit code 127.
std::filesystem::path ToolBinary() {
  return std::filesystem::path(ZUMI_BINARY_DIR) / "tools" / "hubload" / "hubload";
}

// The tool as a child process, its two output streams read as they come.
class HubloadProcess {
 public:
  // A guard, not a timing check: a tool that never ends fails the test instead of hanging it.
  static constexpr auto kGuard = std::chrono::seconds(120);

  // Starts the tool at once, with `arguments` after the program name and `environment` added to
  // this process's own variables. The guard's time begins here and covers the whole life of the
  // child, not each wait.
  HubloadProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    const std::string binary = ToolBinary().string();
    // Everything the child needs is made before fork: the server's threads run meanwhile.
    std::vector<std::string> env;
    // A key inherited from the shell is dropped, so the tool sees only the key a test passes in
    // `environment`. Every other variable goes through unchanged.
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("ZUMI_PAYLOAD_KEY=", 0) != 0) env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    // These pointers, like those in argv below, point into the strings of the vector, so it must
    // not grow or change from here until execve. The closing null pointer is how execve finds the
    // end of the list.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    // Close-on-exec keeps these four descriptors out of the tool. The copies dup2 makes do not
    // carry the flag, so the child keeps just its standard output and standard error.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // A child forked from a threaded process may only make async-signal-safe calls before exec, so
    // nothing here allocates or throws. If execve returns, it has failed, and _exit(127) ends the
    // child without running this process's exit handlers.
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      ::execve(binary.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent has closed its write ends by now. Had it kept them, the reads would never see the
    // end of the streams, even after the tool exits.
    outFd_ = out[0];
    errFd_ = err[0];
    deadline_ = std::chrono::steady_clock::now() + kGuard;
  }

  // A test that stops early on a failed ASSERT still leaves no child behind: it is killed and then
  // waited for, so no zombie remains. After Finish this is skipped, since the system may have
  // given the process id to another process.
  ~HubloadProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
  }

  // Reads until standard error holds `text`; false when the tool ended (or the guard ran out) first.
  bool WaitForError(const std::string& text) {
    // The text is looked for before each read, so output that has already arrived counts. Nothing
    // is taken out of err_, and Err() still shows it all afterwards.
    while (err_.find(text) == std::string::npos)
      if (!ReadSome()) return false;
    return true;
  }

  // Reads both streams to their end and returns the exit code (-1 when killed by the guard).
  int Finish() {
    // Both streams are drained before the wait. A tool with more to say than a pipe holds would
    // block on its write, and waiting for it first would hang both sides.
    while (ReadSome()) {}
    // Past the deadline the child may still be running, and the kill lets waitpid return. A child
    // ended by a signal has no exit code, hence -1.
    if (std::chrono::steady_clock::now() >= deadline_) ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  // False once both streams are at their end or the guard ran out.
  bool ReadSome() {
    // The list is built anew on each call, so a stream that has ended (descriptor -1) is no longer
    // polled while the other one is still read.
    std::vector<pollfd> fds;
    if (outFd_ >= 0) fds.push_back({outFd_, POLLIN, 0});
    if (errFd_ >= 0) fds.push_back({errFd_, POLLIN, 0});
    if (fds.empty()) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A timeout or an interrupted poll is not the end of the streams. Returning true sends the
    // caller round again, and the next call checks the deadline.
    if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) <= 0) return true;
    for (const auto& p : fds) {
      // A pipe whose writer is gone may report POLLHUP without POLLIN. It has to be read all the
      // same, because the read that returns 0 is what marks the stream as ended.
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[4096];
      const ssize_t n = ::read(p.fd, chunk, sizeof chunk);
      // A reference, so that setting it to -1 below changes the member itself. The destructor then
      // does not close the descriptor a second time.
      int& fd = p.fd == outFd_ ? outFd_ : errFd_;
      if (n <= 0) {
        ::close(fd);
        fd = -1;
      } else {
        (p.fd == outFd_ ? out_ : err_).append(chunk, static_cast<std::size_t>(n));
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  // Set once Finish has collected the exit status, after which pid_ must not be signalled or
  // waited for again.
  bool reaped_ = false;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  std::chrono::steady_clock::time_point deadline_;
};

// The methods the tool is expected to call when no --mix is given. The first test adds up their
// counts, so a call to any method outside this list would show as a missing part of the total.
const std::vector<std::string> kMixMethods = {"GetRating", "GetAttemps",     "CountUsers",
                                              "TOPScore",  "GetTop10Scores", "SetScore"};
const std::string kKeyVariable = std::string("ZUMI_PAYLOAD_KEY=") + servertest::kTestKey;

class HubLoadToolTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(ToolBinary()))
        << ToolBinary() << " is missing: build the hubload target";
  }

  // The server lives in the fixture, so it goes on serving after this returns and until the test
  // ends or stops it.
  uint16_t StartServer(server::Settings settings) {
    server_ = std::make_unique<server::RatingServer>(std::move(settings));
    return server_->Start();
  }

  // Runs the tool to its end with a JSON report.
  json RunTool(std::vector<std::string> arguments, int expectedExit) {
    arguments.push_back("--json");
    HubloadProcess tool(arguments, {kKeyVariable});
    const int exitCode = tool.Finish();
    EXPECT_EQ(exitCode, expectedExit) << tool.Err() << tool.Out();
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object. The
    // test then fails with the tool's output in the message instead of a parse exception.
    json report = json::parse(tool.Out(), nullptr, false);
    EXPECT_TRUE(report.is_object()) << tool.Out();
    return report;
  }

  // Members are destroyed in reverse order, so the server is gone before the folder holding its
  // files.
  TempFolder dir_;
  std::unique_ptr<server::RatingServer> server_;
};

// The run is bounded by its 300 requests; the 60 s is only an upper limit. Every request must be
// sent, completed and ok, which is what exit code 0 and "wellFormed" stand for here.
TEST_F(HubLoadToolTest, EveryInvocationOfTheMixGetsAWellFormedCompletion) {
  const uint16_t port = StartServer(TestSettings(dir_));
  const json report =
      RunTool({"--connections", "8", "--players", "16", "--requests", "300", "--duration", "60", "--pipeline",
               "2", "--threads", "2", "http://127.0.0.1:" + std::to_string(port) + "/hello"},
              0);
  ASSERT_TRUE(report.is_object());
  EXPECT_TRUE(report["wellFormed"]);
  EXPECT_EQ(report["setup"]["connectionsReady"], 8);
  EXPECT_EQ(report["setup"]["playersReady"], 16);
  const json& run = report["run"];
  EXPECT_EQ(run["sent"], 300);
  EXPECT_EQ(run["completed"], 300);
  EXPECT_EQ(run["ok"], 300);
  for (const char* none : {"errors", "malformed", "unanswered", "strays", "connectionsLost"})
    EXPECT_EQ(run[none], 0) << none;

  // The per-method counts must add up to the same 300 as the totals, so no call is lost or counted
  // under another name.
  int64_t sent = 0;
  for (const auto& method : kMixMethods) {
    const json& m = report["methods"][method];
    ASSERT_TRUE(m.is_object()) << method << " was never invoked";
    EXPECT_GT(m["sent"].get<int64_t>(), 0) << method;
    EXPECT_EQ(m["ok"], m["sent"]) << method;
    sent += m["sent"].get<int64_t>();
  }
  EXPECT_EQ(sent, 300);

  // The server saw the same: the players, and the scores that came with a valid check value.
  EXPECT_EQ(server_->Rating().PlayerCount(), 16u);
  // A top score above zero can only come from a SetScore the server accepted.
  EXPECT_GT(server_->Rating().GetTop10Scores().front(), 0.0f);
}

// A refusal is still a completion, so all 200 calls count as completed while the run fails with
// exit code 1. GetRating shares the mix to show that the errors are booked to SetScore alone.
TEST_F(HubLoadToolTest, RefusalsAreCountedAsErrorsAndFailTheRun) {
  server::Settings settings = TestSettings(dir_);
  settings.ratingOpen = false;  // every SetScore is refused
  const uint16_t port = StartServer(settings);
  const json report = RunTool({"--connections", "4", "--requests", "200", "--mix", "GetRating=1,SetScore=1",
                               "http://localhost:" + std::to_string(port) + "/hello"},
                              1);
  ASSERT_TRUE(report.is_object());
  EXPECT_FALSE(report["wellFormed"]);
  EXPECT_EQ(report["run"]["completed"], 200);
  const json& setScore = report["methods"]["SetScore"];
  EXPECT_GT(setScore["sent"].get<int64_t>(), 0);
  EXPECT_EQ(setScore["errors"], setScore["sent"]);
  EXPECT_EQ(report["methods"]["GetRating"]["ok"], report["methods"]["GetRating"]["sent"]);
  EXPECT_THAT(report["problems"].dump(), HasSubstr("The rating is closed."));
}

// Ten million requests and 600 s are far more than the run can use up, so the stop lands in the
// middle of it. Waiting for "players ready" makes sure that setup is over by then. Each call sent
// must end up either completed or unanswered, and all 6 connections must be counted as lost.
TEST_F(HubLoadToolTest, AServerThatStopsMidRunEndsTheRunWithLostConnections) {
  const uint16_t port = StartServer(TestSettings(dir_));
  HubloadProcess tool({"--connections", "6", "--requests", "10000000", "--duration", "600", "--json",
                       "http://127.0.0.1:" + std::to_string(port) + "/hello"},
                      {kKeyVariable});
  ASSERT_TRUE(tool.WaitForError("players ready")) << tool.Err();
  server_->Stop();
  EXPECT_EQ(tool.Finish(), 1) << tool.Err();
  const json report = json::parse(tool.Out(), nullptr, false);
  ASSERT_TRUE(report.is_object()) << tool.Out();
  EXPECT_FALSE(report["wellFormed"]);
  EXPECT_EQ(report["run"]["connectionsLost"], 6);
  EXPECT_EQ(report["run"]["completed"].get<int64_t>() + report["run"]["unanswered"].get<int64_t>(),
            report["run"]["sent"].get<int64_t>());
}

// A target to refuse and a piece of the message the tool must print on standard error for it.
struct Refused {
  const char* target;
  const char* says;
};

class HubLoadToolTargetTest : public testing::TestWithParam<Refused> {};

// No server is started. Exit code 2 sets a refused target apart from a run that failed (1), and
// standard output stays empty.
TEST_P(HubLoadToolTargetTest, TargetsOffThisMachineAreRefusedBeforeAnyConnection) {
  ASSERT_TRUE(std::filesystem::exists(ToolBinary()))
      << ToolBinary() << " is missing: build the hubload target";
  HubloadProcess tool({"--requests", "10", GetParam().target}, {kKeyVariable});
  EXPECT_EQ(tool.Finish(), 2);
  EXPECT_THAT(tool.Err(), HasSubstr(GetParam().says));
  EXPECT_EQ(tool.Out(), "");
}

// The last two rows are refused for their scheme although the host is loopback. The user part is
// refused in front of a loopback host too, and the IPv6 row wraps an outside IPv4 address.
INSTANTIATE_TEST_SUITE_P(Targets, HubLoadToolTargetTest,
                         testing::Values(Refused{"http://192.0.2.7:5000/hello", "refusing '192.0.2.7'"},
                                         Refused{"http://example.com:5000/hello", "refusing 'example.com'"},
                                         Refused{"http://0.0.0.0:5000/hello", "refusing '0.0.0.0'"},
                                         Refused{"http://[::ffff:192.0.2.7]:5000/hello", "refusing"},
                                         Refused{"http://user@127.0.0.1:5000/hello", "refusing"},
                                         Refused{"https://127.0.0.1:5000/hello", "must be an http:// URL"},
                                         Refused{"ws://127.0.0.1:5000/hello", "must be an http:// URL"}));

}  // namespace
