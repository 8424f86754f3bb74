// The web-service modules of the server: every "*.so" of the web-services
// folder, loaded side by side, each reached under "/NAME" where NAME is its
// file name without the extension.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ExtensionControlBlock.h"

// A loaded module. How many of its requests may run at once is the module's
// own rule: the server hands it every request and sends what it answers.
class TWebServiceModule {
 public:
  // Loads the file; throws std::runtime_error when it cannot be loaded, lacks
  // an entry point or refuses GetExtensionVersion.
  explicit TWebServiceModule(const std::string& path);
  // Calls TerminateExtension and unloads the file.
  ~TWebServiceModule();
  TWebServiceModule(const TWebServiceModule&) = delete;
  TWebServiceModule& operator=(const TWebServiceModule&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  const std::string& Description() const { return description_; }

  uint32_t HttpExtensionProc(TavaExtensionControlBlock& ecb) const { return proc_(&ecb); }

 private:
  std::string path_;
  std::string name_;
  std::string description_;
  void* handle_ = nullptr;
  THttpExtensionProc proc_ = nullptr;
  TTerminateExtension terminate_ = nullptr;
};

class TWebServiceModules {
 public:
  // Loads every "*.so" of folder in name order. A file that cannot be loaded
  // is reported in errors and left out.
  void LoadFolder(const std::string& folder, std::vector<std::string>& errors);

  // The module of a name, compared without regard to case; null when none.
  TWebServiceModule* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<TWebServiceModule>>& All() const { return modules_; }
  // Unloads all modules, the last loaded first.
  void Clear();
  ~TWebServiceModules() { Clear(); }

 private:
  std::vector<std::unique_ptr<TWebServiceModule>> modules_;
};
