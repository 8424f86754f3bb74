// The benchmarks' PostgreSQL cluster: a throwaway cluster started with
// scripts/pg-start.sh for the length of the program, unless TAVA_PG_STATE
// names the state file of one that runs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class TBenchCluster {
 public:
  TBenchCluster() {
    const char* given = std::getenv("TAVA_PG_STATE");
    if (given != nullptr && std::filesystem::exists(given)) return;
    state_ = BENCH_PG_STATE_FILE;
    const std::string start = "TAVA_SCHEMA='" + std::string(TAVA_SCHEMA_FILE) + "' '" + TAVA_SOURCE_DIR +
                              "/scripts/pg-start.sh' '" + state_ + "' >/dev/null";
    if (std::system(start.c_str()) != 0) throw std::runtime_error("cannot start the test cluster");
    setenv("TAVA_PG_STATE", state_.c_str(), 1);
  }
  ~TBenchCluster() {
    if (state_.empty()) return;
    const std::string stop = "'" + std::string(TAVA_SOURCE_DIR) + "/scripts/pg-stop.sh' '" + state_ + "' >/dev/null";
    if (std::system(stop.c_str()) != 0) std::fprintf(stderr, "could not stop the test cluster\n");
  }
  TBenchCluster(const TBenchCluster&) = delete;
  TBenchCluster& operator=(const TBenchCluster&) = delete;

 private:
  std::string state_;
};
