// Preloaded into the desktop program by the window tests (LD_PRELOAD): the
// first LPR_REFUSE_CORE_LOADS requests for the core's .wasm are answered
// with a load error instead of the file, as a load that fails would be;
// every other answer goes out as the program made it. WebKit's and GLib's
// functions are looked up when first needed, so the library also loads into
// the tools the tests run beside the program.
#include <webkit2/webkit2.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function* lookUp(const char* name, void* where = RTLD_DEFAULT) {
  return reinterpret_cast<Function*>(dlsym(where, name));
}

int refused = 0;

bool isCoreRequest(WebKitURISchemeRequest* request) {
  const char* path =
      lookUp<decltype(webkit_uri_scheme_request_get_path)>("webkit_uri_scheme_request_get_path")(request);
  const std::size_t length = path != nullptr ? std::strlen(path) : 0;
  return length >= 5 && std::strcmp(path + length - 5, ".wasm") == 0;
}

}  // namespace

extern "C" void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request,
                                                               WebKitURISchemeResponse* response) {
  const char* limit = std::getenv("LPR_REFUSE_CORE_LOADS");
  if (limit != nullptr && refused < std::atoi(limit) && isCoreRequest(request)) {
    ++refused;
    // The caller still holds the response, and drops it.
    GQuark domain = lookUp<decltype(g_io_error_quark)>("g_io_error_quark")();
    GError* error =
        lookUp<decltype(g_error_new_literal)>("g_error_new_literal")(domain, G_IO_ERROR_FAILED, "refused by the test");
    lookUp<decltype(webkit_uri_scheme_request_finish_error)>("webkit_uri_scheme_request_finish_error")(request, error);
    lookUp<decltype(g_error_free)>("g_error_free")(error);
    return;
  }
  lookUp<decltype(webkit_uri_scheme_request_finish_with_response)>("webkit_uri_scheme_request_finish_with_response",
                                                                   RTLD_NEXT)(request, response);
}
