// dlopen and dlsym of the statically linked viewer: the linker routes the calls of Xlib and FLTK
// here (--wrap). A shared library of the system the viewer runs on would bring that system's C
// library into the process, beside the one linked in, and abort it; so none is ever loaded.
// The libraries Xlib and FLTK look for at start are answered with their copies linked in.
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace {
struct TSymbol {
  const char* Name;
  void* Address;
};
struct TLinkedLibrary {
  const char* Prefix;  // the file name up to its version: "libXrandr.so" for "libXrandr.so.2"
  const TSymbol* Symbols;
  size_t Count;
};

template <typename F>
void* Address(F* function) {
  return reinterpret_cast<void*>(function);
}

// Xlib: themed cursors for the core cursor calls.
const TSymbol kXcursor[] = {
    {"XcursorTryShapeCursor", Address(&XcursorTryShapeCursor)},
    {"XcursorNoticeCreateBitmap", Address(&XcursorNoticeCreateBitmap)},
    {"XcursorNoticePutBitmap", Address(&XcursorNoticePutBitmap)},
    {"XcursorTryShapeBitmapCursor", Address(&XcursorTryShapeBitmapCursor)},
};
// FLTK: screen sizes and their changes.
const TSymbol kXrandr[] = {
    {"XRRQueryExtension", Address(&XRRQueryExtension)},
    {"XRRSelectInput", Address(&XRRSelectInput)},
    {"XRRUpdateConfiguration", Address(&XRRUpdateConfiguration)},
    {"XRRSizes", Address(&XRRSizes)},
};
const TLinkedLibrary kLinkedLibraries[] = {
    {"libXcursor.so", kXcursor, sizeof kXcursor / sizeof *kXcursor},
    {"libXrandr.so", kXrandr, sizeof kXrandr / sizeof *kXrandr},
};
// dlopen(NULL): the program itself, which holds every linked library.
const TLinkedLibrary kProgram = {"", nullptr, 0};

const char* gLastError = nullptr;  // for dlerror, cleared when read

void* Lookup(const TLinkedLibrary& library, const char* name) {
  for (size_t i = 0; i < library.Count; ++i)
    if (std::strcmp(library.Symbols[i].Name, name) == 0) return library.Symbols[i].Address;
  return nullptr;
}
}  // namespace

extern "C" {
void* __wrap_dlopen(const char* file, int /*mode*/) {
  if (file == nullptr) return const_cast<TLinkedLibrary*>(&kProgram);
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;
  for (const TLinkedLibrary& library : kLinkedLibraries) {
    const size_t n = std::strlen(library.Prefix);
    if (std::strncmp(base, library.Prefix, n) == 0 && (base[n] == '\0' || base[n] == '.'))
      return const_cast<TLinkedLibrary*>(&library);
  }
  gLastError = "this program is linked statically and loads no shared library";
  return nullptr;
}

// Some callers look a symbol up with a leading underscore as well; both spellings are found.
void* __wrap_dlsym(void* handle, const char* name) {
  void* address = nullptr;
  if (name != nullptr) {
    if (*name == '_') ++name;
    if (handle == nullptr || handle == &kProgram) {
      for (const TLinkedLibrary& library : kLinkedLibraries)
        if ((address = Lookup(library, name)) != nullptr) break;
    } else {
      for (const TLinkedLibrary& library : kLinkedLibraries)
        if (handle == &library) address = Lookup(library, name);
    }
  }
  if (address == nullptr) gLastError = "symbol not found";
  return address;
}

int __wrap_dlclose(void* /*handle*/) { return 0; }

char* __wrap_dlerror() {
  const char* error = gLastError;
  gLastError = nullptr;
  return const_cast<char*>(error);
}
}
