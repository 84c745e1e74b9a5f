/* A program of a few lines, built twice (linked dynamically and statically) for the tests of
   the build's check of the viewer. */
#include <stdio.h>

int main(void) {
  puts("hello");
  return 0;
}
