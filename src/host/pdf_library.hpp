#pragma once
// cairo and pango, loaded when a PDF document is drawn: the program starts without
// them, and only the report command pays for loading them.

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <string>

#include "host/loaded_library.hpp"

// The functions that the reports draw with.
// clang-format off
#define VITRINE_PDF_FUNCTIONS(X) \
  X(cairo_pdf_surface_create_for_stream) \
  X(cairo_pdf_surface_set_metadata) \
  X(cairo_surface_finish) \
  X(cairo_surface_status) \
  X(cairo_surface_destroy) \
  X(cairo_status_to_string) \
  X(cairo_create) \
  X(cairo_destroy) \
  X(cairo_set_source_rgb) \
  X(cairo_set_line_width) \
  X(cairo_move_to) \
  X(cairo_line_to) \
  X(cairo_stroke) \
  X(cairo_rectangle) \
  X(cairo_fill) \
  X(cairo_show_page) \
  X(pango_cairo_create_context) \
  X(pango_cairo_context_set_resolution) \
  X(pango_cairo_show_layout) \
  X(pango_layout_new) \
  X(pango_layout_set_attributes) \
  X(pango_layout_set_font_description) \
  X(pango_layout_set_text) \
  X(pango_layout_set_width) \
  X(pango_layout_set_wrap) \
  X(pango_layout_set_alignment) \
  X(pango_layout_get_size) \
  X(pango_layout_get_line_count) \
  X(pango_font_description_new) \
  X(pango_font_description_free) \
  X(pango_font_description_set_family) \
  X(pango_font_description_set_size) \
  X(pango_font_description_set_weight) \
  X(pango_attr_list_new) \
  X(pango_attr_list_unref) \
  X(pango_attr_list_insert) \
  X(pango_attr_insert_hyphens_new) \
  X(g_object_unref)
// clang-format on

namespace vitrine {

class PdfLibrary {
 public:
  /// Loads pangocairo with cairo, pango and gobject under it, and finds every function.
  PdfLibrary();

  /// Empty when the library is usable; otherwise why not.
  const std::string& problem() const { return library_.problem(); }

#define VITRINE_PDF_MEMBER(name) decltype(&::name) name = nullptr;
  VITRINE_PDF_FUNCTIONS(VITRINE_PDF_MEMBER)
#undef VITRINE_PDF_MEMBER

 private:
  LoadedLibrary library_;
};

}  // namespace vitrine
