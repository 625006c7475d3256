// Worker threads of qor (see pool.h), on the platform layer's threads.
#include "qor/pool.h"

#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/thread.h"

namespace {

int g_threads = 0;

struct Batch {
    std::atomic<LONG> next;
    LONG count;
    QORJOBPROC job;
    void *ctx;
};

struct Worker {
    Batch *batch;
    int index;
};

void RunJobs(Batch *b, int worker)
{
    for (;;) {
        LONG i = b->next.fetch_add(1);
        if (i >= b->count) return;
        b->job(i, worker, b->ctx);
    }
}

DWORD WorkerMain(LPVOID param)
{
    Worker *w = (Worker *)param;
    RunJobs(w->batch, w->index);
    return 0;
}

} // namespace

void QorSetThreads(int count)
{
    g_threads = count > 0 ? count : 0;
}

int QorThreads(void)
{
    if (g_threads > 0) return g_threads;
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
}

void QorParallel(LONG count, int workers, QORJOBPROC job, void *ctx)
{
    Batch batch;
    batch.next = 0;
    batch.count = count;
    batch.job = job;
    batch.ctx = ctx;
    if (workers > count) workers = (int)count;
    std::vector<Worker> info(workers > 1 ? (size_t)workers : 1);
    std::vector<HANDLE> started;
    for (int i = 1; i < workers; ++i) {
        info[i] = {&batch, i};
        HANDLE h = CreateThread(nullptr, 0, WorkerMain, &info[i], 0, nullptr);
        if (h) started.push_back(h);
    }
    RunJobs(&batch, 0);
    for (HANDLE h : started) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
}
