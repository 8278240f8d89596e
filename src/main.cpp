// Placeholder until the host terminal and the shell land.
#include <cstdio>

int main() {
  std::puts("vitrine: not built yet");
  return 0;
}
