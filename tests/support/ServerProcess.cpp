#include "ServerProcess.h"

#include <cstdlib>

// Installs the build into folder; throws when the install fails.
void InstallInto(const std::string& folder) {
  const std::string command = std::string(CMAKE_COMMAND_PATH) + " --install " + BUILD_DIR + " --prefix " + folder +
                              " > " + folder + "install.out 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("install failed: " + ReadFile(folder + "install.out"));
}

void TInstalledServer::Start(const std::vector<std::string>& folders,
                             const std::function<void(const std::string& dir)>& prepare) {
  folder_ = std::make_unique<TempFolder>();
  const std::string& dir = folder_->Path();
  InstallInto(dir);
  for (const std::string& folder : folders) folder_->MakeFolder(folder);
  prepare(dir);
  process_ = std::make_unique<ServerProcess>(dir);
}

void TInstalledServer::Stop() {
  process_.reset();
  folder_.reset();
}
