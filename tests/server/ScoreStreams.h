#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"

namespace clustertest {

// Streams of "SetScore" from one client a node, each total higher than the last; what each
// player's last acknowledged total was. Stream `n` plays players "nN-p0", "nN-p1", ... that it
// registers first.
class ScoreStreams {
 public:
  ScoreStreams(const std::vector<uint16_t>& ports, int playersEach);
  ~ScoreStreams() { Stop(); }

  void Stop();
  // Calls acknowledged (no error) and refused by stream `n` so far.
  int64_t Acked(std::size_t n) const { return streams_[n]->acks; }
  int64_t Refused(std::size_t n) const { return streams_[n]->refusals; }
  std::string LastRefusal(std::size_t n) const;
  bool Closed(std::size_t n) const { return streams_[n]->closed; }
  std::map<std::string, int64_t> AckedTotals() const;

 private:
  struct Stream {
    std::unique_ptr<servertest::BlockingHubClient> client;
    std::map<std::string, int64_t> acked;
    std::atomic<int64_t> acks{0}, refusals{0};
    std::atomic<bool> closed{false};
    std::string lastRefusal;
    mutable std::mutex mutex;
    std::thread thread;
  };

  void Run(Stream& s);

  std::vector<std::unique_ptr<Stream>> streams_;
  std::atomic<bool> stopping_{false};
};

}  // namespace clustertest
