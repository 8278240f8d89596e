#include "host/pdf_library.hpp"

#include <dlfcn.h>

namespace vitrine {

PdfLibrary::PdfLibrary() {
  // Kept loaded once loaded: glib's types cannot be unloaded safely.
  for (const char* name : {"libpangocairo-1.0.so.0", "libpangocairo-1.0.so"}) {
    handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_) break;
  }
  if (!handle_) {
    const char* why = ::dlerror();
    problem_ = "cairo and pango (packages libcairo2 and libpangocairo-1.0-0) cannot be loaded" +
               (why ? std::string(": ") + why : std::string());
    return;
  }
  // The handle finds the functions of the libraries pangocairo loaded with it.
  const auto find = [this](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle_, name));
    if (!function && problem_.empty()) problem_ = std::string("the loaded pango lacks ") + name;
  };
#define VITRINE_PDF_FIND(name) find(name, #name);
  VITRINE_PDF_FUNCTIONS(VITRINE_PDF_FIND)
#undef VITRINE_PDF_FIND
}

PdfLibrary::~PdfLibrary() {
  if (handle_) ::dlclose(handle_);
}

}  // namespace vitrine
