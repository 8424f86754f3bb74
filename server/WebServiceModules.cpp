/*
 * Loads shared libraries as web-service modules, finds them by name and unloads them in reverse
 * order. A module is opened, its three entry points are looked up and its version call must
 * succeed before it joins the list. One that fails leaves an error text and loading goes on with
 * the next file.
 */
#include "WebServiceModules.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "ModulePath.h"
#include "Rtl.h"

TWebServiceModule::TWebServiceModule(const std::string& path)
    : path_(path), name_(FileNameWithoutExtension(ExtractFileName(path))) {
  // RTLD_LOCAL: the copies of one module under other names keep their own
  // symbols and state.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* error = dlerror();
    throw std::runtime_error(error != nullptr ? error : "cannot load " + path);
  }
  auto version = reinterpret_cast<TGetExtensionVersion>(dlsym(handle_, "GetExtensionVersion"));
  proc_ = reinterpret_cast<THttpExtensionProc>(dlsym(handle_, "HttpExtensionProc"));
  terminate_ = reinterpret_cast<TTerminateExtension>(dlsym(handle_, "TerminateExtension"));
  TavaExtensionVersion info{};
  std::string problem;
  if (version == nullptr || proc_ == nullptr || terminate_ == nullptr) {
    problem = "is not a web-service module (an entry point is missing)";
  } else if (version(&info) == 0) {
    problem = "refused GetExtensionVersion";
  }
  // The destructor does not run for a constructor that throws, so the library is closed here.
  if (!problem.empty()) {
    dlclose(handle_);
    throw std::runtime_error(path + " " + problem);
  }
  // Ends the text even if the module filled the whole field.
  info.lpszExtensionDesc[TAVA_EXTENSION_DESC_LEN - 1] = '\0';
  description_ = info.lpszExtensionDesc;
}

TWebServiceModule::~TWebServiceModule() {
  // The function lies in the library, so it must run before dlclose.
  terminate_(0);
  dlclose(handle_);
}

void TWebServiceModules::LoadFolder(const std::string& folder, std::vector<std::string>& errors) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".so" && entry.is_regular_file(ec)) files.push_back(entry.path().string());
  }
  if (ec) errors.push_back("cannot read web-services folder " + folder + ": " + ec.message());
  // Directory order is unspecified; sorting fixes which of two names that differ only in case is
  // loaded: A.so comes before a.so.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const std::string name = FileNameWithoutExtension(ExtractFileName(file));
    if (Find(name) != nullptr) {
      errors.push_back(file + " left out: a module named " + name + " is already loaded");
      continue;
    }
    try {
      modules_.push_back(std::make_unique<TWebServiceModule>(file));
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  }
}

// The pointer stays good while the list grows, since the list owns the modules through unique_ptr,
// but not after Clear.
TWebServiceModule* TWebServiceModules::Find(std::string_view name) const {
  for (const auto& module : modules_) {
    if (AnsiSameText(module->Name(), name)) return module.get();
  }
  return nullptr;
}

void TWebServiceModules::Clear() {
  while (!modules_.empty()) modules_.pop_back();
}
