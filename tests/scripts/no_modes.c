/* Preload for the kill checks only: a file system that keeps no per-file
 * modes (a FAT or exFAT stick, an SMB share mounted with fixed modes), where
 * a change of a file's permission bits succeeds and changes nothing. Loaded
 * with LD_PRELOAD (and a umask of 022), it makes chmod, fchmod, fchmodat and
 * lchmod return success without touching the file.
 *
 *   LD_PRELOAD=build/bin/no_modes.so build/bin/qor Example.in
 */
#define _GNU_SOURCE
#include <sys/stat.h>
#include <sys/types.h>

int chmod(const char *path, mode_t mode) {
  (void)path, (void)mode;
  return 0;
}

int fchmod(int fd, mode_t mode) {
  (void)fd, (void)mode;
  return 0;
}

int fchmodat(int dir, const char *path, mode_t mode, int flags) {
  (void)dir, (void)path, (void)mode, (void)flags;
  return 0;
}

int lchmod(const char *path, mode_t mode) {
  (void)path, (void)mode;
  return 0;
}
