// The same program for node: the headless host, on node's own file system (for the scripts that
// draw the samples, and for checking the browser build against the native one).
#include "host_headless/headless_host.h"

int main() { return headless::run_headless(); }
