// insns CASE N: runs one case's loop N times; insns --list names every case.
#include "insns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace insns {
namespace {
// Holds the linked list of registered cases and runs the one named on the command line. The null
// start value is set before any constructor runs, so registrars in other files can link themselves
// in any order.
const Case *g_cases = nullptr;
}  // namespace

// Pushes onto the front, so --list prints the latest registration first. The list points into the
// Registrar itself, which must therefore be static and never copied.
Registrar::Registrar(const char *name, Body body) : entry{name, body, g_cases} {
  g_cases = &entry;
}

}  // namespace insns

INSNS_CASE("empty") {
  for (long i = 0; i < n; ++i) insns::Keep(i);
}

int main(int argc, char **argv) {
  if (argc == 2 && strcmp(argv[1], "--list") == 0) {
    for (const insns::Case *c = insns::g_cases; c != nullptr; c = c->next) puts(c->name);
    return 0;
  }
  if (argc != 3) {
    fprintf(stderr, "usage: %s CASE N | --list\n", argv[0]);
    return 2;
  }
  for (const insns::Case *c = insns::g_cases; c != nullptr; c = c->next) {
    if (strcmp(c->name, argv[1]) == 0) {
      c->body(strtol(argv[2], nullptr, 10));
      return 0;
    }
  }
  fprintf(stderr, "no case %s\n", argv[1]);
  return 2;
}
