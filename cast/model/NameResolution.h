// One host name looked up on a worker thread, so that a name service that does not
// answer never holds the UI thread. The owner polls; a lookup that has not answered
// within 3 s of its start (on the owner's clock) counts as failed, and its late answer
// is dropped. Owner's thread for every operation; the worker touches only the shared
// state under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Clock.h"

namespace quillora::cast {

class NameResolution {
 public:
  static constexpr uint32_t kLimitMs = 3000;
  // Worker thread: the host-order IPv4 address of host, false when it has none.
  using Resolve = std::function<bool(const std::string& host, uint32_t* address)>;
  enum class State { kIdle, kPending, kResolved, kFailed };

  NameResolution(Resolve resolve, net::Clock& clock);
  // A worker still waiting for the name service is left to finish alone.
  ~NameResolution();
  NameResolution(const NameResolution&) = delete;
  NameResolution& operator=(const NameResolution&) = delete;

  // Starts a lookup; false when one is pending or no worker could be started (the
  // state is then kFailed).
  bool start(const std::string& host);
  // The state now; kResolved sets *address. A finished lookup (resolved or failed) is
  // reported once, then the state is kIdle again.
  State poll(uint32_t* address);
  bool pending() const { return pending_; }
  // Lookups given up on whose workers were not yet joined (each is, at a poll or start
  // after it answers).
  size_t abandoned() const;

 private:
  struct Shared;
  class Worker;
  struct Abandoned;

  // Joins the abandoned workers that have answered since.
  void joinAnswered();

  Resolve resolve_;
  net::Clock& clock_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<Worker> worker_;
  // Lookups given up on at their limit, joined once they answer.
  std::vector<Abandoned> abandoned_;
  uint32_t startedAt_ = 0;
  bool pending_ = false;
  bool failedToStart_ = false;
};

}  // namespace quillora::cast
