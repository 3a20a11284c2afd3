/*
 * Keeps one client and one thread per node sending ever higher scores, and records the last total
 * each player had acknowledged. The constructor connects and registers everyone before a thread
 * starts; a stream then ends on Stop, at its call limit or on an exception from its client. Each
 * stream's mutex guards its totals and its last refusal, which callers may read while the threads
 * run.
 */
#include "ScoreStreams.h"

#include <iterator>

namespace clustertest {

using namespace servertest;
using nlohmann::json;

ScoreStreams::ScoreStreams(const std::vector<uint16_t>& ports, int playersEach) {
  for (std::size_t n = 0; n < ports.size(); ++n) {
    auto stream = std::make_unique<Stream>();
    stream->client = std::make_unique<BlockingHubClient>(HubUrl(ports[n]));
    for (int p = 0; p < playersEach; ++p) {
      const std::string guid = "n" + std::to_string(n) + "-p" + std::to_string(p);
      stream->client->Invoke("Registration", json::array({UserText(guid)}));
      stream->acked[guid] = 0;
    }
    streams_.push_back(std::move(stream));
  }
  // Started only now, so an exception while connecting or registering leaves no running thread
  // behind. The raw pointer stays good because the Stream itself is on the heap.
  for (auto& stream : streams_) stream->thread = std::thread([this, s = stream.get()] { Run(*s); });
}

void ScoreStreams::Stop() {
  stopping_ = true;
  for (auto& stream : streams_)
    if (stream->thread.joinable()) stream->thread.join();
}

std::string ScoreStreams::LastRefusal(std::size_t n) const {
  const std::lock_guard lock(streams_[n]->mutex);
  return streams_[n]->lastRefusal;
}

std::map<std::string, int64_t> ScoreStreams::AckedTotals() const {
  std::map<std::string, int64_t> all;
  for (const auto& stream : streams_) {
    const std::lock_guard lock(stream->mutex);
    all.insert(stream->acked.begin(), stream->acked.end());
  }
  return all;
}

void ScoreStreams::Run(Stream& s) {
  // Bounded: at most this many calls, whatever happens to the nodes.
  for (int call = 0; call < 20000 && !stopping_; ++call) {
    // Players take turns in map order: with two of them, p0 gets 10, p1 gets 20, p0 gets 30.
    const std::string guid = std::next(s.acked.begin(), call % static_cast<int>(s.acked.size()))->first;
    const int64_t total = 10 * (call + 1);
    try {
      const json done = s.client->Invoke(
          "SetScore", json::array({UserText(guid, static_cast<double>(total)), CheckValue(total)}));
      if (done.contains("error")) {
        ++s.refusals;
        const std::lock_guard lock(s.mutex);
        s.lastRefusal = done["error"].get<std::string>();
        continue;
      }
      const std::lock_guard lock(s.mutex);
      s.acked[guid] = total;
      ++s.acks;
    } catch (const std::exception&) {
      s.closed = true;  // its node is gone
      return;
    }
  }
}

}  // namespace clustertest
