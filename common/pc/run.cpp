/*
 * Installs the machine before the program starts, then silences the speaker and uninstalls it on
 * every way out, whether the program returns, exits or fails.
 */
#include "dos.h"
#include "pc/machine.h"

namespace pc {

int run_program(Machine& m, OnFault on_fault) {
    install_machine(&m);
    int status = 0;
    bool by_host = false;
    try {
        status = dos::program_main();
    } catch (const ProgramExit& e) {
        status = e.status;
        by_host = e.by_host;
    } catch (...) {
        // This comes before the uninstall, so the handler can still reach the machine.
        if (on_fault == OnFault::stop_handler) m.run_stop_handler();
        m.speaker(0);
        install_machine(nullptr);
        throw;
    }
    m.speaker(0);
    if (!by_host && status != 0 && m.video().mode() == VideoMode::graphics320x200 &&
        !m.last_graphics_output().empty()) {
        std::fputs(m.last_graphics_output().c_str(), m.terminal_out);
        std::fflush(m.terminal_out);
    }
    install_machine(nullptr);
    return status;
}

}  // namespace pc
