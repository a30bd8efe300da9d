#pragma once
// A system library opened at run time, so that nothing about it is needed at build time.

#include <dlfcn.h>

#include <string>

namespace kalbosh {

class RuntimeLibrary {
 public:
  // Never closed: plugins the library loads may leave exit handlers behind.
  bool open(const char* soname, std::string& error) {
    name_ = soname;
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error = name_ + " does not load";
    return handle_ != nullptr;
  }

  // Looks the function up into fn; says which one is missing when it is.
  template <class Function>
  bool bind(Function& fn, const char* symbol, std::string& error) {
    fn = reinterpret_cast<Function>(dlsym(handle_, symbol));
    if (!fn) error = name_ + " lacks " + symbol;
    return fn != nullptr;
  }

 private:
  void* handle_ = nullptr;
  std::string name_;
};

}  // namespace kalbosh
