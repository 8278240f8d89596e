/*
 * Collects a PDF document in memory: cairo hands its output piece by piece to a callback that
 * appends it to the caller's string, so that string must outlive the object. Surface, drawing
 * context, pango context and layout are each made from the one before, in the order the header
 * declares them. The document is complete only after finish().
 */
#include "drawing/pdf_pages.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstdio>

namespace vitrine {

namespace {

/// The family of every text of the documents (fonts-dejavu-core).
constexpr const char* Family = "DejaVu Sans";

/// cairo's write function for a surface that appends to the std::string `closure`.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfPages::PdfPages(std::string& bytes, double width, double height)
    : surface_(cairo_pdf_surface_create_for_stream(appendBytes, &bytes, width, height),
               {cairo_surface_destroy}),
      cr_(cairo_create(surface_.get()), {cairo_destroy}),
      context_(pango_cairo_create_context(cr_.get()), {g_object_unref}),
      layout_(pango_layout_new(context_.get()), {g_object_unref}),
      font_(pango_font_description_new(), {pango_font_description_free}) {
  pango_cairo_context_set_resolution(context_.get(), 72);
  pango_font_description_set_family(font_.get(), Family);
}

void PdfPages::setMetadata(const std::string& title, const Date& created) {
  cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "vitrine");
  char date[32];
  // The time is fixed at midnight UTC, so 5 March 2024 gives 2024-03-05T00:00:00Z.
  std::snprintf(date, sizeof date, "%04d-%02d-%02dT00:00:00Z", created.year, created.month, created.day);
  cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATE_DATE, date);
}

std::string PdfPages::finish() {
  // After this layout() gives null, so no text can be drawn any more.
  layout_.reset();
  context_.reset();
  cairo_surface_finish(surface_.get());
  // Read only after finishing, since that call writes the document's end and can itself fail.
  const cairo_status_t status = cairo_surface_status(surface_.get());
  return status == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(status);
}

}  // namespace vitrine
