// Each request keeps its own context.
#include "RequestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(RequestContext, EachRequestKeepsItsOwnModuleAndVersion) {
  const struct {
    int module, sub;
    const char* versie;
    const char* letter13;
  } requests[] = {{14, 0, "3.1.6", "V"}, {7, 2, "3.1.5", "F"}};
  std::string seen[2];
  std::thread threads[2];
  for (int r = 0; r < 2; ++r) {
    threads[r] = std::thread([&, r] {
      TRequestContext context;
      EXPECT_EQ(context.ToepOp.Module, 0);
      EXPECT_FALSE(context.BewaarBerichten);
      context.ToepOp.Module = requests[r].module;
      context.ToepOp.SubModule = requests[r].sub;
      context.Versie.Nummer = TVersion::VersieNummer(requests[r].versie);
      context.BewaarBerichten = r == 0;
      for (int i = 0; i < 1000; ++i) std::this_thread::yield();
      seen[r] = std::to_string(context.ToepOp.Module) + "/" + std::to_string(context.ToepOp.SubModule) + "/" +
                context.ToepOp.ModuleNaarLetter(13) + "/" + (context.BewaarBerichten ? "T" : "F");
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(seen[0], "14/0/V/T");
  EXPECT_EQ(seen[1], "7/2/F/F");
}

}  // namespace
