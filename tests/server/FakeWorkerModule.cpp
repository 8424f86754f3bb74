// A web-service module with the real host and a fake worker, for the web
// server's tests. The worker answers by the request text:
//   "count"    the number of worker calls this module file has had;
//   "slow:MS"  "ok" after MS milliseconds;
//   "hold:PATH" makes PATH.in, then "ok" once PATH exists ("late" when it
//              does not within two minutes);
//   "throw"    raises;
//   otherwise  "len=<length> fnv=<FNV-1a of the text in hex>".
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "WorkerEntry.h"

namespace {

std::atomic<int> calls{0};

std::string Answer(std::string_view text, std::string_view /*contentType*/, std::string_view /*contentEncoding*/) {
  const int call = ++calls;
  if (text == "count") return std::to_string(call);
  if (text.rfind("slow:", 0) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(std::string(text.substr(5)))));
    return "ok";
  }
  if (text.rfind("hold:", 0) == 0) {
    const std::string path(text.substr(5));
    std::ofstream(path + ".in").close();
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!std::filesystem::exists(path)) {
      if (std::chrono::steady_clock::now() > end) return "late";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "ok";
  }
  if (text == "throw") throw std::runtime_error("fake worker failed");
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "len=" + std::to_string(text.size()) + " fnv=" + hex;
}

const bool installed = [] {
  SetWorkerFactory([] { return TWorkerEntry(&Answer); });
  return true;
}();

}  // namespace
