#pragma once
// A shared library loaded while the program runs, for the documents that only some
// commands write: the program starts without it, and a missing library is a sentence,
// not a failed start.

#include <dlfcn.h>

#include <initializer_list>
#include <string>

namespace vitrine {

class LoadedLibrary {
 public:
  /// Loads the first of `names` that the system has; `package` names it in the problem.
  LoadedLibrary(std::initializer_list<const char*> names, const std::string& package) {
    for (const char* name : names) {
      // Kept once loaded: libraries such as glib cannot be unloaded safely.
      handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
      if (handle_) return;
    }
    const char* why = ::dlerror();
    problem_ = package + " cannot be loaded" + (why ? std::string(": ") + why : std::string());
  }
  ~LoadedLibrary() {
    if (handle_) ::dlclose(handle_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  /// Sets `function` to the library's function `name`; a missing one is the problem.
  template <typename Function>
  void find(Function*& function, const char* name) {
    if (handle_) function = reinterpret_cast<Function*>(::dlsym(handle_, name));
    if (!function && problem_.empty()) problem_ = std::string("the loaded library lacks ") + name;
  }

  /// Empty when every function asked for was found; otherwise why not.
  const std::string& problem() const { return problem_; }

 private:
  void* handle_ = nullptr;
  std::string problem_;
};

}  // namespace vitrine
