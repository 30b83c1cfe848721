#include "SvgLibrary.h"

#include <cstdlib>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace cpdf {
namespace {

#ifdef _WIN32
constexpr const char* kDefaultLibrary = "librsvg-2-2.dll";
#else
constexpr const char* kDefaultLibrary = "librsvg-2.so.2";
#endif
constexpr const char* kLibraryVariable = "CPDF_SVG_LIBRARY";

std::string libraryName() {
    const char* named = std::getenv(kLibraryVariable);
    return named && *named ? named : kDefaultLibrary;
}

// An opened library: its functions and those of the libraries it depends on are found through
// it. Never closed: the functions stay in use until the process ends.
class OpenedLibrary {
public:
    // Where the library cannot be opened, the returned object is empty and `why` says so.
    static std::optional<OpenedLibrary> open(const std::string& name, std::string& why) {
#ifdef _WIN32
        HMODULE module = LoadLibraryA(name.c_str());
        if (!module) {
            why = "error " + std::to_string(GetLastError());
            return std::nullopt;
        }
        return OpenedLibrary(module);
#else
        void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            why = error ? error : "unknown error";
            return std::nullopt;
        }
        return OpenedLibrary(handle);
#endif
    }

    // Sets `function` to the named function; false where no library has it.
    template <typename Function> bool find(Function& function, const char* name) const {
#ifdef _WIN32
        // GetProcAddress looks in one module only: cairo and GLib are their own DLLs.
        FARPROC found = GetProcAddress(handle_, name);
        for (const char* other : {"libcairo-2.dll", "libgobject-2.0-0.dll", "libglib-2.0-0.dll"}) {
            if (!found) {
                if (HMODULE module = GetModuleHandleA(other)) {
                    found = GetProcAddress(module, name);
                }
            }
        }
        function = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
#else
        function = reinterpret_cast<Function>(dlsym(handle_, name));
#endif
        return function != nullptr;
    }

private:
#ifdef _WIN32
    explicit OpenedLibrary(HMODULE handle) : handle_(handle) {}
    HMODULE handle_;
#else
    explicit OpenedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
#endif
};

// The missing function's name, or nullptr where the library has all of them.
const char* findAll(const OpenedLibrary& library, SvgFunctions& f) {
    const char* missing = nullptr;
    auto need = [&](auto& function, const char* name) {
        if (!missing && !library.find(function, name)) {
            missing = name;
        }
    };
    need(f.newHandleFromData, "rsvg_handle_new_from_data");
    need(f.setDpi, "rsvg_handle_set_dpi");
    need(f.intrinsicSizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
    need(f.intrinsicDimensions, "rsvg_handle_get_intrinsic_dimensions");
    need(f.renderDocument, "rsvg_handle_render_document");
    need(f.objectUnref, "g_object_unref");
    need(f.errorFree, "g_error_free");
    need(f.pdfSurfaceForStream, "cairo_pdf_surface_create_for_stream");
    need(f.createContext, "cairo_create");
    need(f.scale, "cairo_scale");
    need(f.destroyContext, "cairo_destroy");
    need(f.finishSurface, "cairo_surface_finish");
    need(f.surfaceStatus, "cairo_surface_status");
    need(f.destroySurface, "cairo_surface_destroy");
    need(f.statusText, "cairo_status_to_string");
    return missing;
}

struct LoadedFunctions {
    SvgFunctions functions{};
    bool loaded = false;
    std::string why; // where not loaded
};

LoadedFunctions load() {
    LoadedFunctions result;
    const std::string name = libraryName();
    std::string error;
    std::optional<OpenedLibrary> library = OpenedLibrary::open(name, error);
    if (!library) {
        result.why = "the SVG library " + name + " cannot be loaded (" + error + ")";
        return result;
    }
    if (const char* missing = findAll(*library, result.functions)) {
        result.why = "the SVG library " + name + " lacks the function " + missing +
                     " (librsvg 2.52 or later, with cairo, is needed)";
        return result;
    }
    result.loaded = true;
    return result;
}

} // namespace

const SvgFunctions* svgFunctions(std::string& why) {
    static const LoadedFunctions loaded = load();
    if (!loaded.loaded) {
        why = loaded.why;
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace cpdf
