#pragma once
// What the PDF documents share of cairo and pango: their objects released by RAII, the
// document's bytes gathered in memory, and the family its text is set in.

#include <cairo.h>

#include <memory>
#include <string>

namespace vitrine {

/// The family of every text of the PDF documents (fonts-dejavu-core).
inline constexpr const char* DocumentFontFamily = "DejaVu Sans";

/// Releases a cairo or pango object through its library's function for it.
template <typename T, typename Arg = T*>
struct Release {
  void (*function)(Arg) = nullptr;
  void operator()(T* object) const { function(object); }
};
template <typename T, typename Arg = T*>
using Owned = std::unique_ptr<T, Release<T, Arg>>;

/// cairo's write function for a PDF surface that appends to the std::string `closure`.
inline cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace vitrine
