/* Stands in for resources/node. It appends "<pid> <CLOCK_REALTIME ns>" to the file named by
 * NODE_PROBE_RECORD the moment it starts, then becomes the runtime named by NODE_PROBE_TARGET
 * with the same arguments, so the server runs as usual (with the same process id). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  (void)argc;

  const char* record = getenv("NODE_PROBE_RECORD");
  if (record != NULL) {
    int fd = open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      dprintf(fd, "%d %lld\n", (int)getpid(), (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
      close(fd);
    }
  }

  const char* target = getenv("NODE_PROBE_TARGET");
  if (target == NULL) {
    fputs("node_probe: NODE_PROBE_TARGET is not set\n", stderr);
    return 127;
  }
  execv(target, argv);
  perror("node_probe: execv");
  return 127;
}
