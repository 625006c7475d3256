// Pauses, the abort request of a sequence run and the fixed noise seed.
#include "vexa/opseq/ops_control.h"

#include <atomic>

#include "platform/thread.h"

namespace {

std::atomic<bool> g_pauses{true};
std::atomic<bool> g_abort{false};
thread_local bool t_bound = false;
std::atomic<bool> g_seed_fixed{false};
std::atomic<unsigned int> g_seed{0};

} // namespace

void OpsPause(DWORD ms) {
  if (!g_pauses.load()) return;
  // Sleep in short steps so that a stop request ends the wait soon.
  while (ms > 0 && !OpsAbortPending()) {
    DWORD step = ms > 50 ? 50 : ms;
    Sleep(step);
    ms -= step;
  }
}

void OpsSetPauses(BOOL on) { g_pauses.store(on != 0); }

void OpsAbortRequest(BOOL on) { g_abort.store(on != 0); }

void OpsAbortBind(BOOL on) { t_bound = on != 0; }

BOOL OpsAbortPending(void) { return t_bound && g_abort.load() ? TRUE : FALSE; }

void OpsSetNoiseSeed(BOOL fixed, unsigned int seed) {
  g_seed.store(seed);
  g_seed_fixed.store(fixed != 0);
}

BOOL OpsNoiseSeed(unsigned int *seed) {
  if (!g_seed_fixed.load()) return FALSE;
  if (seed) *seed = g_seed.load();
  return TRUE;
}
