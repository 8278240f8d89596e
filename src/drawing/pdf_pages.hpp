#pragma once
// A PDF document drawn page by page with cairo into memory, in points, with one pango
// layout in DejaVu Sans for its text: what the report and the label sheets draw on.

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>

#include "console/ports.hpp"

namespace vitrine {

/// Releases a cairo or pango object through its library's function for it.
template <typename T, typename Arg = T*>
struct Release {
  void (*function)(Arg) = nullptr;
  void operator()(T* object) const { function(object); }
};
template <typename T, typename Arg = T*>
using Owned = std::unique_ptr<T, Release<T, Arg>>;

class PdfPages {
 public:
  /// Pages of `width` x `height` points, whose document is appended to `bytes`.
  PdfPages(std::string& bytes, double width, double height);

  /// The document's title, vitrine as its creator, and `created` as the date it states
  /// it was made, so that the same contents on the same date give the same bytes.
  void setMetadata(const std::string& title, const Date& created);

  cairo_t* cr() const { return cr_.get(); }
  /// The layout of every text, at 72 dpi so that its sizes are points.
  PangoLayout* layout() const { return layout_.get(); }
  /// The font of the layout's texts: DejaVu Sans, at the size and weight last set.
  PangoFontDescription* font() const { return font_.get(); }

  void endPage() { cairo_show_page(cr_.get()); }

  /// Finishes the document; empty, or what cairo reports.
  std::string finish();

 private:
  Owned<cairo_surface_t> surface_;
  Owned<cairo_t> cr_;
  Owned<PangoContext, gpointer> context_;
  Owned<PangoLayout, gpointer> layout_;
  Owned<PangoFontDescription> font_;
};

}  // namespace vitrine
