/* Preload for benchmarks only: a build of the program with every sync left
 * out, without building it again. Loaded with LD_PRELOAD, it makes fsync,
 * fdatasync and the write-back start sync_file_range return at once with
 * success, so files reach the disk when the system writes them back on its
 * own. sync() is left alone: the benchmarks call it to start a timing with
 * nothing pending.
 *
 *   LD_PRELOAD=build/bin/bench_nosync.so build/bin/bench_opseq sequence ...
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <unistd.h>

int fsync(int fd) {
  (void)fd;
  return 0;
}

int fdatasync(int fd) {
  (void)fd;
  return 0;
}

int sync_file_range(int fd, off_t offset, off_t nbytes, unsigned int flags) {
  (void)fd, (void)offset, (void)nbytes, (void)flags;
  return 0;
}
