#pragma once

// librsvg and cairo, which draw an SVG stamp, loaded the first time one is drawn instead of at
// every start of the tool: with their own dependencies (GLib's object system, Pango, the X11
// client libraries, ICU, libxml2 ...) they are some thirty libraries that a text stamp never
// needs, and mapping, relocating and initialising them cost more than stamping a small file.
//
// The library file is librsvg's (cairo is found through it, as librsvg depends on it); the
// environment variable CPDF_SVG_LIBRARY names another file or path to load instead.

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

namespace cpdf {

// The functions an SVG stamp is drawn with, each with the type of its declaration.
struct SvgFunctions {
    decltype(&rsvg_handle_new_from_data) newHandleFromData;
    decltype(&rsvg_handle_set_dpi) setDpi;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSizeInPixels;
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions;
    decltype(&rsvg_handle_render_document) renderDocument;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_error_free) errorFree;
    decltype(&cairo_pdf_surface_create_for_stream) pdfSurfaceForStream;
    decltype(&cairo_create) createContext;
    decltype(&cairo_scale) scale;
    decltype(&cairo_destroy) destroyContext;
    decltype(&cairo_surface_finish) finishSurface;
    decltype(&cairo_surface_status) surfaceStatus;
    decltype(&cairo_surface_destroy) destroySurface;
    decltype(&cairo_status_to_string) statusText;
};

// The functions, loading the library at the first call (once per process; it stays loaded).
// Where it cannot be loaded, or lacks a function, returns nullptr and sets `why` to a reason
// naming the library, e.g. "the SVG library librsvg-2.so.2 cannot be loaded (...)".
const SvgFunctions* svgFunctions(std::string& why);

} // namespace cpdf
