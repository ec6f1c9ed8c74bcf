// The page's program: the web host.
#include "host_web/web_host.h"

int main() { return web::run_web(PIXANE_PROGRAM_NAME); }
