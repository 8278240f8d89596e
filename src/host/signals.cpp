#include "host/signals.hpp"

#include <signal.h>

namespace vitrine {

void ignoreWriteSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace vitrine
