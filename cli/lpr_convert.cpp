// lpr-convert: converts a plate template into the access system's CSV.
#include <cstdio>

int main() {
  std::fputs("uso: lpr-convert [-o SALIDA] [--json] ENTRADA\n", stderr);
  return 2;
}
