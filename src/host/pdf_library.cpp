#include "host/pdf_library.hpp"

namespace vitrine {

PdfLibrary::PdfLibrary()
    : library_({"libpangocairo-1.0.so.0", "libpangocairo-1.0.so"},
               "cairo and pango (packages libcairo2 and libpangocairo-1.0-0)") {
  // The pangocairo handle finds the functions of the libraries loaded with it.
#define VITRINE_PDF_FIND(name) library_.find(name, #name);
  VITRINE_PDF_FUNCTIONS(VITRINE_PDF_FIND)
#undef VITRINE_PDF_FIND
}

}  // namespace vitrine
