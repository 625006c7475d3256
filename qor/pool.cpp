// Worker threads of qor (see pool.h), on the platform layer's threads. The
// workers are started once, when a stage first asks for them, and
// then wait for the next stage: a run starts a few stages per calculation
// (both states, the transitions) and a fit many calculations.
#include "qor/pool.h"

#include <unistd.h>

#include <atomic>

#include "platform/thread.h"

namespace {

int g_threads = 0;

struct Batch {
    std::atomic<LONG> next{0};
    LONG count = 0;
    QORJOBPROC job = nullptr;
    void *ctx = nullptr;
};

void RunJobs(Batch *b, int worker)
{
    for (;;) {
        LONG i = b->next.fetch_add(1);
        if (i >= b->count) return;
        b->job(i, worker, b->ctx);
    }
}

// Worker i (1 ..) sleeps until its generation counter moves, works on the
// batch and counts itself out; the last one out wakes the caller. The waits
// are those of the standard atomics (a futex each): the platform's events
// share one condition variable among all waiters of the process, which a
// pool that wakes every worker a few times per calculation would keep busy.
constexpr int kMaxWorkers = 256;

struct Pool {
    std::atomic<unsigned> generation[kMaxWorkers] = {};
    std::atomic<int> remaining{0};
    Batch *batch = nullptr;
    int started = 0; // workers 1 .. started exist
};

Pool g_pool;

DWORD WorkerMain(LPVOID param)
{
    const int index = (int)(intptr_t)param;
    unsigned seen = 0;
    for (;;) {
        g_pool.generation[index].wait(seen);
        seen = g_pool.generation[index].load();
        RunJobs(g_pool.batch, index);
        if (g_pool.remaining.fetch_sub(1) == 1) g_pool.remaining.notify_one();
    }
    return 0;
}

// Starts workers up to index `want` - 1; the number of workers that exist
// afterwards (the calling thread included).
int StartWorkers(int want)
{
    if (want > kMaxWorkers) want = kMaxWorkers;
    while (g_pool.started + 1 < want) {
        const int index = g_pool.started + 1;
        HANDLE h = CreateThread(nullptr, 0, WorkerMain, (LPVOID)(intptr_t)index, 0, nullptr);
        if (!h) break;
        CloseHandle(h); // the worker lives on, waiting for batches
        g_pool.started = index;
    }
    return g_pool.started + 1;
}

} // namespace

void QorSetThreads(int count)
{
    g_threads = count > 0 ? count : 0;
}

int QorThreads(void)
{
    if (g_threads > 0) return g_threads;
    return PlatformProcessorCount();
}

void QorParallel(LONG count, int workers, QORJOBPROC job, void *ctx)
{
    Batch batch;
    batch.count = count;
    batch.job = job;
    batch.ctx = ctx;
    if (workers > count) workers = (int)count;
    if (workers > 1) {
        const int exist = StartWorkers(workers);
        if (exist < workers) workers = exist;
    }
    if (workers <= 1) {
        RunJobs(&batch, 0);
        return;
    }
    g_pool.batch = &batch;
    g_pool.remaining = workers - 1;
    for (int i = 1; i < workers; ++i) {
        g_pool.generation[i].fetch_add(1);
        g_pool.generation[i].notify_one();
    }
    RunJobs(&batch, 0);
    for (int left = g_pool.remaining.load(); left != 0; left = g_pool.remaining.load()) g_pool.remaining.wait(left);
    g_pool.batch = nullptr;
}
